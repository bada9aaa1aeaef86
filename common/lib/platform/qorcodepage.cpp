// The code page of the text files the Windows programs share with us, and UTF-8 recognised where a
// file is in it. Windows-1252 is built in: it is the Windows programs' code page, and Qt offers it
// only where it was built with ICU.
#include "qormachine.h"
#include "qorplatform.h"
#include "qorplatformfiles.h"

#include <QFile>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>

namespace QorLib::Platform {

// Defined in the OS source: the locale's 8-bit codec.
QByteArray localeToBytes(const QString &text);
QString localeFromBytes(const QByteArray &bytes);

namespace {

constexpr int WindowsWestern = 1252;
constexpr int Utf8Page = 65001;
constexpr int LocalePage = 0;

// 0x80 to 0x9F of Windows-1252; the five bytes it leaves undefined map to the control character of
// the same code, as Windows itself maps them, so every byte reads back as it was.
constexpr char16_t Windows1252High[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020,
    0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019,
    0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E,
    0x0178 };

QString from1252(const QByteArray &bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    QChar *out = text.data();
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        *out++ = QChar(b >= 0x80 && b < 0xA0 ? Windows1252High[b - 0x80] : char16_t(b));
    }
    return text;
}

char to1252(char16_t u)
{
    if (u < 0x80 || (u >= 0xA0 && u < 0x100))
        return char(u);
    for (int i = 0; i < 32; ++i) {
        if (Windows1252High[i] == u)
            return char(0x80 + i);
    }
    return '?';
}

QByteArray to1252(const QString &text)
{
    QByteArray bytes;
    bytes.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // One question mark for a character outside the page, even when it takes two units.
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        bytes += to1252(c.unicode());
    }
    return bytes;
}

// A plain scan for the one ASCII key: the ini reader itself decodes through the code page.
int readCodePage(const QString &file)
{
    QFile ini(file);
    if (!ini.open(QIODevice::ReadOnly))
        return WindowsWestern;
    bool inSection = false;
    for (QByteArray line : ini.readAll().replace('\r', '\n').split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[') && line.contains(']')) {
            inSection = line.mid(1, line.indexOf(']') - 1).trimmed().toLower()
                == QByteArray(Machine::CodePage.section).toLower();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || equals < 0 || line.left(equals).trimmed().toLower() != QByteArray(Machine::CodePage.key).toLower())
            continue;
        bool ok = false;
        const int page = line.mid(equals + 1).trimmed().toInt(&ok);
        return ok && page >= 0 ? page : WindowsWestern;
    }
    return WindowsWestern;
}

// A page Qt knows by name; only ICU builds know the Windows pages other than 1252.
QByteArray codecName(int page)
{
    return QByteArrayLiteral("windows-") + QByteArray::number(page);
}

} // namespace

int fileCodePage()
{
    static QMutex mutex;
    static QString readFrom;
    static int page = WindowsWestern;
    const QMutexLocker lock(&mutex);
    const QString file = Machine::file(Machine::CodePage);
    if (file != readFrom) {
        page = readCodePage(file);
        readFrom = file;
    }
    return page;
}

QByteArray toSystem8Bit(const QString &text)
{
    const int page = fileCodePage();
    if (page == WindowsWestern)
        return to1252(text);
    if (page == Utf8Page)
        return text.toUtf8();
    if (page != LocalePage) {
        QStringEncoder encoder(codecName(page).constData());
        if (encoder.isValid())
            return encoder.encode(text);
    }
    return localeToBytes(text);
}

QString fromSystem8Bit(const QByteArray &bytes)
{
    const int page = fileCodePage();
    if (page == WindowsWestern)
        return from1252(bytes);
    if (page == Utf8Page)
        return QString::fromUtf8(bytes);
    if (page != LocalePage) {
        QStringDecoder decoder(codecName(page).constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    return localeFromBytes(bytes);
}

TextEncoding detectTextEncoding(QByteArrayView bytes, bool prefix)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return TextEncoding::Utf8;
    bool beyondAscii = false;
    qsizetype i = 0;
    while (i < bytes.size()) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        beyondAscii = true;
        const int length = b >= 0xC2 && b < 0xE0 ? 2 : b >= 0xE0 && b < 0xF0 ? 3 : b >= 0xF0 && b < 0xF5 ? 4 : 0;
        if (length == 0)
            return TextEncoding::CodePage;
        if (i + length > bytes.size())
            return prefix ? TextEncoding::Utf8 : TextEncoding::CodePage;
        for (int k = 1; k < length; ++k) {
            if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80)
                return TextEncoding::CodePage;
        }
        i += length;
    }
    return beyondAscii ? TextEncoding::Utf8 : TextEncoding::CodePage;
}

QString decodeText(const QByteArray &bytes, TextEncoding encoding)
{
    if (encoding == TextEncoding::CodePage)
        return fromSystem8Bit(bytes);
    // Keep a byte-order mark: callers that look for one must see it.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

QByteArray encodeText(const QString &text, TextEncoding encoding)
{
    return encoding == TextEncoding::Utf8 ? text.toUtf8() : toSystem8Bit(text);
}

} // namespace QorLib::Platform
