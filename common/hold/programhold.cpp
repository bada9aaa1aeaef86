/*
 * Reads, parses, writes and edits the hold file. Each change rereads the whole file through
 * readholds, drops any entry for the name without regard to letter case, and writes the full list
 * back through writeholds, which deletes the file when the list is empty and otherwise replaces it
 * through QSaveFile. Parsing is all or nothing: one bad line discards every entry.
 */
#include "programhold.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace Kelmora {

namespace {

// A real hold file holds a few lines; anything bigger is not one.
constexpr qint64 MaxHoldFileSize = 64 * 1024;

bool isholdname(const QString &name)
{
    // The name is the text before the '=', so an '=' inside it could not be read back; separators,
    // '..' and control characters are refused as well.
    if (name.isEmpty() || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('=')
            || c.unicode() < 32)
            return false;
    }
    return true;
}

bool parseline(const QString &line, THold &hold)
{
    const qsizetype cut = line.indexOf(QLatin1Char('='));
    // A missing '=' gives -1 and a leading one gives 0; both leave no name.
    if (cut <= 0)
        return false;
    hold.name = line.left(cut).trimmed();
    const QString time = line.mid(cut + 1).trimmed();
    // Only UTC times, ending in Z as formatholds writes them, are accepted.
    if (!time.endsWith(QLatin1Char('Z')))
        return false;
    hold.heldFrom = QDateTime::fromString(time, Qt::ISODateWithMs);
    return isholdname(hold.name) && hold.heldFrom.isValid();
}

QList<THold> without(const QList<THold> &holds, const QString &name)
{
    QList<THold> kept;
    for (const THold &hold : holds) {
        if (hold.name.compare(name, Qt::CaseInsensitive) != 0)
            kept.append(hold);
    }
    return kept;
}

bool writeholds(const QString &localFolder, const QList<THold> &holds, QString &error)
{
    const QString fileName = holdfilename(localFolder);
    if (holds.isEmpty()) {
        if (!QFileInfo::exists(fileName) || QFile::remove(fileName))
            return true;
        error = QStringLiteral("Could not remove ") + fileName;
        return false;
    }
    QSaveFile file(fileName);
    // QSaveFile writes to a temporary file and replaces the real one only on commit, so a failed
    // write leaves the old holds in place.
    if (file.open(QIODevice::WriteOnly) && file.write(formatholds(holds)) >= 0 && file.commit())
        return true;
    error = QStringLiteral("Could not write ") + fileName + QStringLiteral(": ") + file.errorString();
    return false;
}

// A damaged file counts as empty here: rewriting it is how it gets repaired.
QList<THold> currentholds(const QString &localFolder)
{
    QList<THold> holds;
    QString ignored;
    if (!readholds(localFolder, holds, ignored))
        holds.clear();
    return holds;
}

} // namespace

QString holdfilename(const QString &localFolder)
{
    QString folder = localFolder;
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')) && !folder.endsWith(QLatin1Char('\\')))
        folder += QDir::separator();
    return folder + QStringLiteral("KelmoraHold.txt");
}

bool parseholds(const QByteArray &text, QList<THold> &holds, QString &error)
{
    holds.clear();
    if (text.size() > MaxHoldFileSize) {
        error = QStringLiteral("larger than a hold file can be");
        return false;
    }
    const QString decoded = QString::fromUtf8(text);
    // Invalid UTF-8 decodes with replacement characters, so a round trip that changes the bytes
    // shows the text was not UTF-8.
    if (decoded.toUtf8() != text) {
        error = QStringLiteral("not UTF-8 text");
        return false;
    }
    const QStringList lines = decoded.split(QLatin1Char('\n'));
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        THold hold;
        if (!parseline(line, hold)) {
            holds.clear();
            // Line numbers count from 1 and include blank and comment lines, so they match the
            // file as a text editor shows it.
            error = QStringLiteral("line ") + QString::number(i + 1)
                + QStringLiteral(" is not a program name, \"=\" and a UTC time");
            return false;
        }
        holds.append(hold);
    }
    return true;
}

QByteArray formatholds(const QList<THold> &holds)
{
    QByteArray text("# Programs held at a restored build (KelmoraInstaller RESTORE=): the launcher\n"
                    "# installs each again once the server has a build newer than the time given.\n");
    for (const THold &hold : holds) {
        text += hold.name.toUtf8() + '='
            + hold.heldFrom.toUTC().toString(Qt::ISODateWithMs).toUtf8() + '\n';
    }
    return text;
}

bool readholds(const QString &localFolder, QList<THold> &holds, QString &error)
{
    holds.clear();
    const QString fileName = holdfilename(localFolder);
    QFile file(fileName);
    if (!file.exists())
        return true;
    if (!file.open(QIODevice::ReadOnly)) {
        error = fileName + QStringLiteral(": ") + file.errorString();
        return false;
    }
    // Reading one byte past the limit lets parseholds tell a file of exactly the limit from a
    // larger one.
    if (parseholds(file.read(MaxHoldFileSize + 1), holds, error))
        return true;
    error = fileName + QStringLiteral(": ") + error;
    return false;
}

QDateTime heldfrom(const QList<THold> &holds, const QString &name)
{
    for (const THold &hold : holds) {
        if (hold.name.compare(name, Qt::CaseInsensitive) == 0)
            return hold.heldFrom;
    }
    return QDateTime();
}

bool setheld(const QString &localFolder, const QString &name, const QDateTime &from, QString &error)
{
    if (!isholdname(name) || !from.isValid()) {
        error = QStringLiteral("Cannot hold \"") + name + QLatin1Char('"');
        return false;
    }
    // Rewriting without the old entry keeps one line per program; a damaged file reads as empty
    // and is overwritten with just this hold.
    QList<THold> holds = without(currentholds(localFolder), name);
    holds.append(THold { name, from.toUTC() });
    return writeholds(localFolder, holds, error);
}

bool clearheld(const QString &localFolder, const QString &name, QString &error)
{
    QList<THold> holds;
    QString damage;
    // A damaged file is removed outright, since it has no entry to keep.
    if (!readholds(localFolder, holds, damage))
        return writeholds(localFolder, {}, error);
    const QList<THold> kept = without(holds, name);
    // Nothing held under that name: the file is left untouched.
    if (kept.size() == holds.size())
        return true;
    return writeholds(localFolder, kept, error);
}

} // namespace Kelmora
