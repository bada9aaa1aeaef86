// Loading and saving whole line lists, with the safe replace of large CSV files.
#include "qorfiles.h"

#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "qormessagehook.h"
#include "qortext.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringDecoder>
#include <QThread>

#include <optional>

namespace QorLib {

namespace {

constexpr int kAttempts = 4;
constexpr int kLoadError = -4;
constexpr qsizetype kSafeReplaceLines = 10000;

bool isWebAddress(const QString &name)
{
    return partmatchstr(name, QStringLiteral("http"));
}

bool isExistingFile(const QString &name)
{
    Platform::FileStatus status;
    return Platform::fileStatus(name, status) == 0 && status.isRegularFile;
}

// The extension of a file name: from the last "." of the name on, empty when there is none.
QString extensionOf(const QString &fileName)
{
    const qsizetype delimiter
        = qMax(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot > delimiter ? fileName.mid(dot) : QString();
}

bool sameText(const QString &a, const char *b)
{
    return a.compare(QLatin1String(b), Qt::CaseInsensitive) == 0;
}

std::optional<QStringConverter::Encoding> byteOrderMark(const QByteArray &bytes, int &length)
{
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        length = 3;
        return QStringConverter::Utf8;
    }
    length = 2;
    if (bytes.startsWith("\xFF\xFE"))
        return QStringConverter::Utf16LE;
    if (bytes.startsWith("\xFE\xFF"))
        return QStringConverter::Utf16BE;
    length = 0;
    return std::nullopt;
}

QString decodeText(const QByteArray &bytes)
{
    int markLength = 0;
    const auto encoding = byteOrderMark(bytes, markLength);
    if (!encoding)
        return Platform::decodeText(bytes, Platform::detectTextEncoding(bytes));
    QStringDecoder decoder(*encoding, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(QByteArrayView(bytes).sliced(markLength));
}

// Lines end at CR LF, LF or a lone CR; a final line end adds no empty line.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r'))
            continue;
        lines.append(text.mid(start, i - start));
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

void removeByteOrderMark(QStringList &lines)
{
    if (lines.isEmpty())
        return;
    QString &first = lines.first();
    static const QString markAsAnsi = QStringLiteral("\u00EF\u00BB\u00BF");
    if (first.startsWith(markAsAnsi))
        first.remove(0, markAsAnsi.size());
    else if (first.startsWith(QChar(QChar::ByteOrderMark)))
        first.remove(0, 1);
}

bool readLinesOnce(QStringList &t, const QString &fileName)
{
    TextFile f;
    if (!opentextfileforread(f, fileName))
        return false;
    QString line;
    while (f.readLine(line))
        t.append(line);
    closetextfile(f);
    return true;
}

bool exists(const QString &name)
{
    return QFileInfo::exists(name);
}

void noteFailure(int error)
{
    if (error != 0)
        QorLibiostatus = error;
}

// Puts the freshly written `written` in the place of `target`, keeping the old file as
// `target`.$save until the new one is in place.
void replaceSafely(const QString &written, const QString &target)
{
    // A new file that was not written completely must never take the old one's place.
    if (QorLibiostatus != 0) {
        deletefile(written);
        return;
    }
    const QString backup = target + QStringLiteral(".$save");
    if (exists(backup))
        deletefile(backup);
    if (exists(backup)) {
        noteFailure(movefilebycopy(written, target));
        return;
    }
    if (!exists(target)) {
        noteFailure(renamefile(written, target));
        return;
    }
    renamefile(target, backup);
    if (!exists(backup)) {
        noteFailure(renamefile(written, target));
        return;
    }
    const int error = renamefile(written, target);
    if (!exists(target)) {
        // Bring the old file back rather than leave no file under the name at all.
        renamefile(backup, target);
        noteFailure(error ? error : int(Platform::ErrFileNotFound));
        return;
    }
    if (exists(written))
        deletefile(written);
    deletefile(backup);
}

bool writtenInUtf8(const QString &fileName)
{
    constexpr qint64 Sniffed = 64 * 1024;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray start = file.read(Sniffed);
    return Platform::detectTextEncoding(start, !file.atEnd()) == Platform::TextEncoding::Utf8;
}

WebFileFetcher &webfetcher()
{
    static WebFileFetcher fetcher;
    return fetcher;
}

void failload(const QString &message)
{
    QorCopyfileerrormess = message;
    QorLibiostatus = kLoadError;
}

// Downloads a web address into a fresh file of the downloads folder; its name, or empty after a
// failure (status and message set). A failed download leaves no file behind.
QString fetchfromweb(const QString &urladdress, QProgressBar *bar)
{
    if (!webfetcher()) {
        failload(QStringLiteral("Cannot load from a web address in this program: ") + urladdress);
        return QString();
    }
    const QString folder = MyDocumentsPath() + QStringLiteral("downloads");
    const QString target = addtrailing(folder) + QStringLiteral("__TMP") + nowyymmdd()
        + NowHhMmSs(false) + QStringLiteral(".txt");
    QDir().mkpath(folder);
    if (exists(target))
        deletefile(target);
    QString error;
    if (!webfetcher()(urladdress, target, bar, error)) {
        deletefile(target);
        failload(QStringLiteral("Cannot download ") + shownaddress(urladdress) + QStringLiteral(": ") + error);
        return QString();
    }
    return target;
}

} // namespace

void setwebfilefetcher(WebFileFetcher aFetcher)
{
    webfetcher() = std::move(aFetcher);
}

void loadlinesfromweb(QStringList &t, const QString &urladdress)
{
    loadlinesfromweb(t, urladdress, nullptr);
}

void loadlinesfromweb(QStringList &t, const QString &urladdress, QProgressBar *Progressbar1)
{
    t.clear();
    const QString downloaded = fetchfromweb(urladdress, Progressbar1);
    if (downloaded.isEmpty())
        return;
    LoadLinesFromFile(t, downloaded);
    deletefile(downloaded);
}

void LoadLinesFromFile(QStringList &t, const QString &FileName)
{
    QorLibiostatus = 0;
    t.clear();
    if (isWebAddress(FileName)) {
        loadlinesfromweb(t, FileName);
        return;
    }
    if (!isExistingFile(FileName))
        return;
    QByteArray bytes;
    if (const int error = Platform::readWholeFile(FileName, bytes)) {
        QorCopyfileerrormess = QStringLiteral("Cannot read file ") + FileName
            + QStringLiteral(" (error ") + QString::number(error) + QLatin1Char(')');
        QorLibiostatus = kLoadError;
        return;
    }
    t = splitLines(decodeText(bytes));
}

void LoadLinesIntoStrings(QStringList *t, const QString &FileName)
{
    if (!t)
        return;
    t->clear();
    if (isWebAddress(FileName)) {
        const QString downloaded = fetchfromweb(FileName, nullptr);
        if (!downloaded.isEmpty()) {
            LoadLinesIntoStrings(t, downloaded);
            deletefile(downloaded);
        }
        return;
    }
    if (!isExistingFile(FileName))
        return;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            QThread::msleep(QRandomGenerator::global()->bounded(1000));
        if (readLinesOnce(*t, FileName))
            break;
    }
    removeByteOrderMark(*t);
}

void SaveLinesToFile(const QStringList &t, const QString &FileName)
{
    const QString ext = extensionOf(FileName);
    const bool safeReplace = t.size() > kSafeReplaceLines && sameText(ext, ".csv");
    const QString written = safeReplace ? FileName + QStringLiteral(".$$$") : FileName;
    const bool checkOma = sameText(ext, ".oma") || sameText(ext, ".iso");

    clearioresult();
    QorLibiostatus = 0;
    // A file the Windows programs share keeps its encoding; a new one is written in the code page.
    // Text the code page cannot hold would come back as "?": such lines make the file UTF-8,
    // which every reader recognises.
    const bool utf8 = writtenInUtf8(FileName) || !codepagecarries(t);
    TextFile f;
    if (!opentextfileforwrite(f, written, false))
        return;
    f.setWriteUtf8(utf8);
    bool omaLines = false;
    for (const QString &line : t) {
        noteFailure(f.writeLine(line));
        if (checkOma && line.startsWith(QLatin1String("R=")))
            omaLines = true;
    }
    closetextfile(f);
    if (safeReplace)
        replaceSafely(written, FileName);
    if (omaLines)
        libraryShowMessage(QStringLiteral("Saving OMA file as a text file"), 1, QString());
}

bool AppendLinesToFile(const QStringList &t, const QString &FileName)
{
    if (t.isEmpty())
        return true;
    QorLibiostatus = 0;
    TextFile f;
    if (!opentextfileforwrite(f, FileName, true))
        return false;
    for (const QString &line : t)
        noteFailure(f.writeLine(line));
    closetextfile(f);
    return QorLibiostatus == 0;
}

} // namespace QorLib
