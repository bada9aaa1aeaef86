// Finding files by name masks, and the size and time of one file.
#include "qorfiles.h"

#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "qortext.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace QorLib {

namespace {

// The attribute bit that lets a search list folders as well as ordinary files.
constexpr int kFolderAttribute = 0x10;
// The system's last code of a search that found entries ("no more files").
constexpr int kNoMoreFiles = 18;

bool hasWildcards(const QString &mask)
{
    return mask.contains(QLatin1Char('*')) || mask.contains(QLatin1Char('?'));
}

bool isHidden(const QString &name)
{
    return name.startsWith(QLatin1Char('.'));
}

bool sameLetter(QChar a, QChar b)
{
    return a.toCaseFolded() == b.toCaseFolded();
}

// Windows masks: "*" any run of characters, "?" one character, everything else literal and
// compared ignoring letter case, since the programs folders come from Windows file servers.
bool matchesMask(const QString &name, const QString &mask)
{
    if (mask == QLatin1String("*.*"))
        return true;
    qsizetype n = 0;
    qsizetype m = 0;
    qsizetype starMask = -1;
    qsizetype starName = 0;
    while (n < name.size()) {
        if (m < mask.size() && mask.at(m) == QLatin1Char('*')) {
            starMask = m++;
            starName = n;
        } else if (m < mask.size()
            && (mask.at(m) == QLatin1Char('?') || sameLetter(mask.at(m), name.at(n)))) {
            ++m;
            ++n;
        } else if (starMask >= 0) {
            m = starMask + 1;
            n = ++starName;
        } else {
            return false;
        }
    }
    while (m < mask.size() && mask.at(m) == QLatin1Char('*'))
        ++m;
    return m == mask.size();
}

bool byName(const QFileInfo &a, const QFileInfo &b)
{
    const int folded = a.fileName().compare(b.fileName(), Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.fileName() < b.fileName();
}

// The ordinary files of `folder`, and its folders when asked, in no order. On a file server a
// listing is several round trips: read it once for every mask.
QFileInfoList listEntries(const QString &folder, bool withFolders)
{
    QDir::Filters filters = QDir::Files;
    if (withFolders)
        filters |= QDir::Dirs | QDir::NoDotAndDotDot;
    return QDir(folder).entryInfoList(filters, QDir::NoSort);
}

// The entries matching `mask`, in name order.
QFileInfoList matching(const QFileInfoList &entries, const QString &mask)
{
    QFileInfoList found;
    for (const QFileInfo &entry : entries) {
        if (!isHidden(entry.fileName()) && matchesMask(entry.fileName(), mask))
            found.append(entry);
    }
    std::sort(found.begin(), found.end(), byName);
    return found;
}

// The path of the ordinary file `filename` names, the first in name order for a mask.
QString resolveFile(const QString &filename)
{
    const qsizetype slash = filename.lastIndexOf(QLatin1Char('/'));
    const QString name = filename.mid(slash + 1);
    if (isHidden(name))
        return QString();
    if (!hasWildcards(name))
        return filename;
    const QString folder = slash < 0 ? QStringLiteral(".") : filename.left(slash + 1);
    const QFileInfoList found = matching(listEntries(folder, false), name);
    return found.isEmpty() ? QString() : found.first().filePath();
}

int searchResult(const QString &folder, bool found)
{
    if (found)
        return kNoMoreFiles;
    return QFileInfo(folder).isDir() ? int(Platform::ErrFileNotFound)
                                     : int(Platform::ErrPathNotFound);
}

} // namespace

int findfilesizetime(const QString &filename, qint64 &fsize, QDateTime &ftime)
{
    fsize = 0;
    ftime = QDateTime();
    const QString path = resolveFile(filename);
    Platform::FileStatus status;
    if (path.isEmpty() || Platform::fileStatus(path, status) != 0 || !status.isRegularFile)
        return Platform::ErrFileNotFound;
    fsize = status.size;
    ftime = status.modified;
    return Platform::ErrSuccess;
}

int findfilesizetime(const QString &filename, qint64 &fsize, QString &ftime)
{
    QDateTime time;
    const int result = findfilesizetime(filename, fsize, time);
    ftime = result == 0 ? DateTimeToStr(time) : QString();
    return result;
}

int findfilesbymask(const QString &folder, const QString &masks, QStringList *names,
    QStringList *sizes, QStringList *times, int attributes, bool fullpaths)
{
    if (!names)
        return -1;
    const QString base = addtrailing(folder);
    names->clear();
    if (sizes)
        sizes->clear();
    if (times)
        times->clear();
    QStringList maskList;
    splitcsv(masks, &maskList, QLatin1Char(';'));
    const bool withFolders = (attributes & kFolderAttribute) != 0;
    const QFileInfoList entries = listEntries(base, withFolders);
    int result = 1;
    for (const QString &mask : std::as_const(maskList)) {
        const QFileInfoList found = matching(entries, trimmed(mask));
        for (const QFileInfo &entry : found) {
            names->append(fullpaths ? base + entry.fileName() : entry.fileName());
            if (sizes)
                sizes->append(QString::number(entry.isDir() ? 0 : entry.size()));
            if (times)
                times->append(DateTimeToStr(entry.lastModified()));
        }
        result = names->isEmpty() ? 1 : 0;
        QorLibiostatus = searchResult(base, !found.isEmpty());
    }
    return result;
}

QList<TFoundFile> findfileentries(const QString &folder, const QString &masks)
{
    QStringList maskList;
    splitcsv(masks, &maskList, QLatin1Char(';'));
    const QFileInfoList entries = listEntries(addtrailing(folder), false);
    QList<TFoundFile> found;
    for (const QString &mask : std::as_const(maskList)) {
        for (const QFileInfo &entry : matching(entries, trimmed(mask)))
            found.append({ entry.fileName(), entry.lastModified() });
    }
    return found;
}

int findfilesbymask(const QString &folder, const QString &masks, QStringList *names,
    QStringList *sizes, QStringList *times)
{
    return findfilesbymask(folder, masks, names, sizes, times, 0, false);
}

} // namespace QorLib
