/*
 * Turns passwords into their stored hex form and back. encrypt maps each character to one byte,
 * runs the Hurricane cipher keyed by a fresh THBox, and writes two hex digits per byte. decrypt
 * reads the digits back, deciphers them and takes each byte as a Latin-1 character. Each call
 * builds and frees its own cipher, so calls share no state.
 */
#include "qorscramble.h"

#include "common/lib/qormessagehook.h"
#include "common/lib/qortext.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>
#include <memory>

namespace QorLib {

namespace {

constexpr quint16 ScrambleKeySize = 32;

// A new object every time: the key expansion reads the table, which is all zeros only on a new
// object, and stored values depend on that.
std::unique_ptr<THBox> newCipher(const QString &key)
{
    QCoreApplication *app = QCoreApplication::instance();
    // A QObject parent must live in the same thread, so the application owns the box only when
    // called from its thread; the unique_ptr frees it either way.
    QObject *owner = app && app->thread() == QThread::currentThread() ? app : nullptr;
    auto box = std::make_unique<THBox>(owner);
    if (!box->Init(false, false, strtoidbytes(key), ScrambleKeySize))
        return nullptr;
    return box;
}

bool fitsInByte(const QString &s)
{
    for (const QChar ch : s) {
        if (ch.unicode() > 0xFF)
            return false;
    }
    return true;
}

} // namespace

// Taking the low 8 bits would store a different password than the one typed.
QString encrypt(const QString &s, const QString &key)
{
    // This is checked before the key, so such a password gives the marker even with a usable key.
    if (!fitsInByte(s))
        return ScrambleFailedMarker;
    const auto box = newCipher(key);
    if (!box)
        return ScrambleFailedMarker;
    TIdBytes result;
    box->Encrypt(strtoidbytes(s), result);
    return tohex(idbytestostr(result));
}

QString decrypt(const QString &s, const QString &key, bool *ok)
{
    if (ok)
        *ok = true;
    // Empty input returns at once with *ok true, without keying a cipher.
    if (s.isEmpty())
        return QString();
    const auto box = newCipher(key);
    if (!box) {
        if (ok)
            *ok = false;
        return QString();
    }
    TIdBytes result;
    box->Decrypt(strtoidbytes(fromhex(s)), result);
    return idbytestostr(result);
}

TIdBytes strtoidbytes(const QString &s)
{
    TIdBytes b(s.size(), '\0');
    for (qsizetype i = 0; i < s.size(); ++i)
        b[i] = char(s.at(i).unicode() & 0xFF);
    return b;
}

QString idbytestostr(const TIdBytes &b)
{
    return QString::fromLatin1(b);
}

QChar hexchar(int v)
{
    if (v >= 0 && v <= 9)
        return QLatin1Char(char('0' + v));
    if (v >= 10 && v <= 15)
        return QLatin1Char(char('A' + v - 10));
    libraryShowMessage(QStringLiteral("hex char error"), 0, QString());
    return QLatin1Char('0');
}

QString tohex(const QString &s)
{
    QString hex;
    hex.reserve(s.size() * 2);
    for (const QChar ch : s) {
        // 'é' (0xE9) gives "E9".
        const int code = ch.unicode() & 0xFF;
        hex += hexchar(code >> 4);
        hex += hexchar(code & 0x0F);
    }
    return hex;
}

int hexval(QChar c)
{
    // A negative hexdigit result counts as 0.
    return std::max(0, hexdigit(c));
}

QString fromhex(const QString &s)
{
    QString text;
    text.reserve(s.size() / 2);
    // Stops at the last full pair: "4A5" gives a single character, 0x4A.
    for (qsizetype i = 0; i + 1 < s.size(); i += 2)
        text += QChar(char16_t(16 * hexval(s.at(i)) + hexval(s.at(i + 1))));
    return text;
}

} // namespace QorLib
