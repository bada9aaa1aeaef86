// The language file on disk and in memory: reading, looking up, writing records and saving.
#include "qorlang.h"

#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qormessagehook.h"
#include "common/lib/qortext.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <utility>

QString currentlangcode;

QStringList &langaliases()
{
    static QStringList aliases;
    return aliases;
}

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

QString keyof(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? line : line.left(equals);
}

QString foldedkey(const QString &key)
{
    return key.toCaseFolded();
}

QString recordkey(const QString &componenttype, const QString &name)
{
    return componenttype + QLatin1Char('_') + name;
}

QByteArrayView withoutbom(const QByteArray &bytes)
{
    QByteArrayView body(bytes);
    return body.startsWith(kBom) ? body.sliced(kBom.size()) : body;
}

// Only the file's own mark is dropped (above): a second one is a character of the first line.
QString fromutf8(QByteArrayView bytes, bool &valid)
{
    // Stateless: a sequence cut off at the end counts as an error, not as text still to come.
    QStringDecoder decoder(QStringDecoder::Utf8,
        QStringDecoder::Flag::ConvertInitialBom | QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(bytes);
    valid = !decoder.hasError();
    return text;
}

// A damaged file's lines: each one as UTF-8 where it is valid UTF-8, else in the 8-bit code page
// of the files shared with the Windows programs.
QStringList mixedlines(const QByteArray &bytes)
{
    QByteArray body = withoutbom(bytes).toByteArray();
    body.replace("\r\n", "\n");
    body.replace('\r', '\n');
    QList<QByteArray> raw = body.split('\n');
    if (!raw.isEmpty() && raw.constLast().isEmpty())
        raw.removeLast();
    QStringList lines;
    for (const QByteArray &line : raw) {
        bool valid = false;
        const QString text = fromutf8(line, valid);
        lines << (valid ? text : QorLib::Platform::fromSystem8Bit(line));
    }
    return lines;
}

} // namespace

QString langmessagekey(const QString &s)
{
    QString key = s.trimmed();
    key.remove(QLatin1Char('&'));
    static const QString replaced = QStringLiteral(" =:\"'\\/");
    for (QChar &c : key) {
        if (replaced.contains(c))
            c = QLatin1Char('_');
    }
    return key;
}

QString langfilenamein(
    const QString &langfoldername, const QString &screenname, const QString &langcode)
{
    const QString code = langcode.isEmpty() ? QStringLiteral("Default") : langcode;
    const QString folder = QorLib::addtrailing(langfoldername);
    const QString rest = QLatin1Char('_') + screenname + QStringLiteral(".lang");
    const QString exact = folder + code + rest;
    if (QFileInfo::exists(exact))
        return exact;
    // Codes ignore letter case, and the Windows programs' file names do too.
    const QStringList files = QDir(folder).entryList(
        { QStringLiteral("*.lang") }, QDir::Files | QDir::CaseSensitive, QDir::Name);
    for (const QString &file : files) {
        if (file.size() == code.size() + rest.size() && file.endsWith(rest)
            && file.startsWith(code, Qt::CaseInsensitive))
            return folder + file;
    }
    return exact;
}

void langrecordlist::clear()
{
    pLines.clear();
    pIndex.clear();
}

void langrecordlist::setlines(const QStringList &lines)
{
    clear();
    QSet<QString> seen;
    for (const QString &line : lines) {
        // Blank lines are no records; identical lines count once.
        if (line.trimmed().isEmpty() || seen.contains(line))
            continue;
        seen.insert(line);
        pLines.append(line);
    }
    reindex();
}

int langrecordlist::indexofkey(const QString &key) const
{
    return pIndex.value(foldedkey(key), -1);
}

QString langrecordlist::textat(int row) const
{
    if (row < 0 || row >= pLines.size())
        return QString();
    const QString &line = pLines.at(row);
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    return equals < 0 ? QString() : line.mid(equals + 1).trimmed();
}

void langrecordlist::put(const QString &key, const QString &line)
{
    const int row = indexofkey(key);
    if (row >= 0) {
        pLines[row] = line;
        return;
    }
    pLines.append(line);
    pIndex.insert(foldedkey(key), int(pLines.size()) - 1);
}

void langrecordlist::remove(int row)
{
    if (row < 0 || row >= pLines.size())
        return;
    pLines.removeAt(row);
    reindex();
}

void langrecordlist::sort()
{
    QorLib::sortstringlist(pLines);
    reindex();
}

void langrecordlist::reindex()
{
    pIndex.clear();
    // The first of several lines with one key is the one found, as in a file read top down.
    for (int row = int(pLines.size()) - 1; row >= 0; --row)
        pIndex.insert(foldedkey(keyof(pLines.at(row))), row);
}

void langfiledefn::init(const QString &foldername)
{
    langrecords.clear();
    langfilename.clear();
    langreaderror = 0;
    pReadErrorShown = false;
    langfoldername = QorLib::addtrailing(foldername) + QStringLiteral("lang_files");
    if (!foldername.isEmpty() && !QFileInfo::exists(langfoldername))
        QDir().mkpath(langfoldername);
}

void langfiledefn::done()
{
    langrecords.clear();
}

QStringList langfiledefn::langlinesfrom(const QByteArray &bytes, bool *validutf8)
{
    bool valid = false;
    QString text = fromutf8(withoutbom(bytes), valid);
    if (validutf8)
        *validutf8 = valid;
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QByteArray langfiledefn::langbytesfrom(const QStringList &lines)
{
    QByteArray bytes = kBom;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

int langfiledefn::readlanglines(const QString &filename, QStringList &lines)
{
    lines.clear();
    QByteArray bytes;
    const int error = QorLib::Platform::readWholeFile(filename, bytes);
    // Only a missing file is empty: one that is locked or unreadable still holds translations.
    if (error == QorLib::Platform::ErrFileNotFound || error == QorLib::Platform::ErrPathNotFound)
        return 0;
    if (error != 0)
        return error;
    bool valid = false;
    lines = langlinesfrom(bytes, &valid);
    if (!valid) {
        // The file is converted once, so that every later run reads it as UTF-8.
        lines = mixedlines(bytes);
        QorLib::Platform::rewriteFile(filename, langbytesfrom(lines));
    }
    return 0;
}

bool langfiledefn::readlangfile(const QString &pscreenname, const QString &plangcode)
{
    langfilename = langfilenamein(langfoldername, pscreenname, plangcode);
    langrecords.clear();
    QStringList lines;
    langreaderror = readlanglines(langfilename, lines);
    pReadErrorShown = false;
    if (langreaderror != 0)
        return false;
    langrecords.setlines(lines);
    return true;
}

bool langfiledefn::readrecord(
    const QString &componenttype, const QString &name, QString &textstr) const
{
    const int row = langrecords.indexofkey(recordkey(componenttype, name));
    if (row < 0)
        return false;
    textstr = langrecords.textat(row);
    return true;
}

void langfiledefn::writerecord(
    const QString &componenttype, const QString &name, const QString &textstr)
{
    // "{...}" captions are placeholders filled at run time.
    if (textstr.isEmpty() || textstr.startsWith(QLatin1Char('{')))
        return;
    const QString key = recordkey(componenttype, name);
    langrecords.put(key, key + QLatin1Char('=') + textstr);
}

bool langfiledefn::savefile()
{
    langrecords.sort();
    if (langfilename.isEmpty())
        return false;
    if (langreaderror != 0) {
        // The records in memory lack the file's own: saving them would lose its translations.
        if (std::exchange(pReadErrorShown, true))
            return false;
        QorLib::libraryShowMessage(QStringLiteral("The language file %1 cannot be read (%2); it is "
                                                  "left as it is.")
                                       .arg(QDir::toNativeSeparators(langfilename),
                                           QorLib::Platform::errorDescription(langreaderror)),
            1, QString());
        return false;
    }
    return QorLib::Platform::rewriteFile(langfilename, langbytesfrom(langrecords.lines())) == 0;
}

void langfiledefn::findlangfiles(QStringList *t, const QString &foldername)
{
    if (!t)
        return;
    QorLib::findfilesbymask(foldername, QStringLiteral("*.lang"), t, nullptr, nullptr);
}
