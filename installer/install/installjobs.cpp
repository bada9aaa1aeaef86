/*
 * Runs the three windowless jobs on a local folder: putting a numbered backup back, ending a hold,
 * and putting a files folder first in the redirection file. Each job checks its folder first, then
 * its names or numbers, and only then does anything that changes files. The work is done by
 * restoreprogram, clearheld and the QorLib line loader and saver. This code maps their results
 * onto the installer's exit codes and writes the text for the TJobOutcome. The reasons for a
 * failed read or write come from the status that the preceding QorLib load or save left behind.
 */
#include "installjobs.h"

#include "common/hold/programhold.h"
#include "programinstall.h"

#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qortext.h"

#include <QDir>
#include <QFileInfo>

namespace Kelmora {

namespace {

TJobOutcome refused(const QString &message)
{
    return { ExitRefused, message };
}

QString notplain(const QString &name)
{
    return QStringLiteral("Not a program file name: \"") + name + QLatin1Char('"');
}

QString missinglocal(const QString &localFolder)
{
    return QStringLiteral("Missing local folder ") + localFolder;
}

// Why the file could not be read: the loader keeps only that it failed.
QString readreason(const QString &fileName)
{
    QByteArray ignored;
    // The loader keeps no code, so the file is read again only to get one. When that second read
    // reports 0, the reason falls back to QorLibIOError.
    const int code = QorLib::Platform::readWholeFile(fileName, ignored);
    return QorLib::Platform::errorDescription(code != 0 ? code : QorLib::QorLibIOError);
}

// A failed line keeps its code in the status, a failed open or close in the error.
QString writereason()
{
    // A positive line status wins over the open/close error. When both are 0, the save reported no
    // failure but the file is absent, and a sentence of its own says so.
    const int code = QorLib::QorLibiostatus > 0 ? QorLib::QorLibiostatus : QorLib::QorLibIOError;
    return code != 0 ? QorLib::Platform::errorDescription(code) : QStringLiteral("the file is missing after the write");
}

// True when the name is held or when the hold file cannot be read. In both cases unholdjob goes on
// to clearheld.
bool isheld(const QString &localFolder, const QString &name)
{
    QList<THold> holds;
    QString damage;
    // A damaged file holds nothing, but clearing it is what puts it right.
    return !readholds(localFolder, holds, damage) || heldfrom(holds, name).isValid();
}

} // namespace

bool isholdjob(const QStringList &words)
{
    // paramvalue trims the value, so "RESTORE=" with nothing after it does not make a hold job.
    return !paramvalue(words, QStringLiteral("RESTORE")).isEmpty()
        || !paramvalue(words, QStringLiteral("UNHOLD")).isEmpty();
}

TJobOutcome restorejob(const QString &localFolder, const QString &name, const QString &backup)
{
    // The folder is checked before the number, so a missing folder gives ExitFolderMissing even
    // when BACKUP= is also bad.
    if (!QFileInfo(localFolder).isDir())
        return { ExitFolderMissing, missinglocal(localFolder) };
    // Anything outside 1..10 gives 0 from backupnumberfrom. For example, "11" or "x" is refused
    // here before the folder is touched.
    const int number = backup.isEmpty() ? 1 : backupnumberfrom(backup);
    if (number == 0)
        return refused(QStringLiteral("Not a backup number: \"") + backup + QStringLiteral("\" (01 to 10)"));
    QString message;
    const TRestoreResult result = restoreprogram(localFolder, name, number, message);
    // Indexed by the position in TRestoreResult, so this array must follow the enum's order:
    // Restored, Refused, NoBackup, Failed.
    const TInstallerExit codes[] = { ExitDone, ExitRefused, ExitFailed, ExitFailed };
    // The default note is used only when restoreprogram left no message of its own. The number is
    // printed with tostr2, the same two-digit form that backup names use.
    if (result == TRestoreResult::Restored && message.isEmpty())
        message = QStringLiteral("Restored backup %1 of %2 in %3; held until the server has a newer build")
                      .arg(QorLib::tostr2(number), name, QorLib::addtrailing(localFolder));
    return { codes[int(result)], message };
}

TJobOutcome unholdjob(const QString &localFolder, const QString &name)
{
    if (!QFileInfo(localFolder).isDir())
        return { ExitFolderMissing, missinglocal(localFolder) };
    if (!isplainfilename(name))
        return refused(notplain(name));
    const QString local = QorLib::addtrailing(localFolder);
    // A name that is not held is a success when the program exists and ExitFailed when it does
    // not, so a mistyped name still ends with a failing code.
    if (!isheld(local, name)) {
        if (!QFileInfo::exists(local + name))
            return { ExitFailed, QStringLiteral("No program ") + name + QStringLiteral(" in ") + local
                    + QStringLiteral(", and none is held: nothing changed") };
        return { ExitDone, name + QStringLiteral(" was not held: nothing changed") };
    }
    QString message;
    if (!clearheld(local, name, message))
        return { ExitFailed, message };
    return { ExitDone, name + QStringLiteral(" is no longer held: the launcher installs the server's build again") };
}

TJobOutcome redirectionjob(const QString &contents, const QString &fileName)
{
    if (!QFileInfo(contents).isDir())
        return { ExitFolderMissing, QStringLiteral("Missing files folder ") + contents };
    if (fileName.isEmpty() || !isredirectionfile(fileName))
        return refused(fileName.isEmpty()
                ? QStringLiteral("No redirection file named: FILESDIRNAME= is missing or empty")
                : QStringLiteral("Not a redirection file: \"") + fileName + QLatin1Char('"'));
    QStringList lines;
    QorLib::LoadLinesFromFile(lines, fileName);
    // A file that exists but cannot be read would lose its other lines if written now.
    if (QorLib::QorLibiostatus != 0)
        return { ExitFailed, QStringLiteral("Cannot read ") + fileName + QStringLiteral(": ") + readreason(fileName) };
    // The comparison ignores letter case, so the same folder written in another case causes no
    // write.
    if (lines.value(0).compare(contents, Qt::CaseInsensitive) == 0)
        return { ExitDone, fileName + QStringLiteral(" already names ") + contents + QStringLiteral(": nothing changed") };
    // The old first line is kept as the second line rather than replaced, so every other line of
    // the file survives.
    lines.prepend(contents);
    // A new workstation has no local "files" folder yet; without it the redirection could never be
    // written. Only that last folder is made, never a whole path.
    QDir().mkdir(QFileInfo(fileName).absolutePath());
    QorLib::SaveLinesToFile(lines, fileName);
    // The existence check catches a save that reported no error yet left no file; writereason then
    // gives its own sentence.
    if (QorLib::QorLibiostatus != 0 || !QFileInfo::exists(fileName))
        return { ExitFailed, QStringLiteral("Cannot write ") + fileName + QStringLiteral(": ") + writereason() };
    return { ExitDone, QStringLiteral("Wrote ") + contents + QStringLiteral(" as the files folder into ") + fileName };
}

} // namespace Kelmora
