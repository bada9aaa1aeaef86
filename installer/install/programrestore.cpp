// Rolling a program back to one of its backups. Kept apart from the install so that each stays
// short; both share the lock, the checked copy and the swap through programinstall_p.h.
#include "programinstall.h"
#include "programinstall_p.h"

#include "common/hold/programhold.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qortext.h"

#include <QFile>
#include <QFileInfo>

namespace Kelmora {

namespace {

// Backups are numbered 1 to 10; listing, parsing and restoring all keep to this range.
const int BackupCount = 10;

QString restoreError(const QString &name, int number, const QString &local, const QString &reason)
{
    return QStringLiteral("Could not restore backup ") + QorLib::tostr2(number)
        + QStringLiteral(" of ") + name + QStringLiteral(" in ") + local + QStringLiteral(": ")
        + reason;
}

// Without a live build there is nothing to roll back from; the restored build itself is then
// the mark.
QDateTime replacedtime(const QString &live, const QString &backup)
{
    const QFileInfo info(live);
    return info.isFile() ? info.lastModified() : QFileInfo(backup).lastModified();
}

} // namespace

// Only backups present as files are listed, in ascending number. A name that is not a plain file
// name gives an empty list.
QList<TBackup> listbackups(const QString &localFolder, const QString &name)
{
    QList<TBackup> backups;
    if (!isplainfilename(name))
        return backups;
    const QString local = QorLib::addtrailing(localFolder);
    for (int k = 1; k <= BackupCount; ++k) {
        const QFileInfo info(backupname(local, name, k));
        if (info.isFile())
            backups.append(TBackup { k, info.lastModified(), info.size() });
    }
    return backups;
}

// Returns 0 for anything that is not a backup number. For example, " 03 " gives 3, but "010" gives
// 0 because its trimmed text is three characters long, even though it parses as 10; "0" and "11"
// give 0 as well.
int backupnumberfrom(const QString &text)
{
    bool ok = false;
    const int number = text.trimmed().toInt(&ok, 10);
    if (!ok || number < 1 || number > BackupCount || text.trimmed().size() > 2)
        return 0;
    return number;
}

TRestoreResult restoreprogram(
    const QString &localFolder, const QString &name, int number, QString &message)
{
    message.clear();
    if (!isplainfilename(name)) {
        message = QStringLiteral("Not a program file name: \"") + name + QLatin1Char('"');
        return TRestoreResult::Refused;
    }
    if (number < 1 || number > BackupCount) {
        message = QStringLiteral("Not a backup number: ") + QString::number(number)
            + QStringLiteral(" (01 to 10)");
        return TRestoreResult::Refused;
    }
    const QString local = QorLib::addtrailing(localFolder);
    if (!QFileInfo(local).isDir()) {
        message = restoreError(name, number, local, QStringLiteral("the local folder is missing"));
        return TRestoreResult::Failed;
    }
    // Code 0 means the system gave no error code, so the reason is passed on as it is; any other
    // code gets the restore's message prefix.
    const auto lock = lockinstallfolder(local, message, [&](int code, const QString &reason) {
        return code != 0 ? restoreError(name, number, local, reason) : reason;
    });
    if (!lock)
        return TRestoreResult::Failed;
    // The backup is checked only once the lock is held, so no other install in the folder can
    // shift the backups between this check and the copy.
    const QString backup = backupname(local, name, number);
    if (!QFileInfo(backup).isFile()) {
        message = QStringLiteral("No backup ") + QorLib::tostr2(number) + QStringLiteral(" of ")
            + name + QStringLiteral(" in ") + local + QStringLiteral(": nothing was restored");
        return TRestoreResult::NoBackup;
    }
    const QString copy = stagedcopyname(local, name);
    const int code = QorLib::copyfilereplace(backup, copy, QorLib::CopyRights::Program);
    // A failed or partial copy is removed before returning, so the staged name never holds half a
    // build; no backup has moved yet.
    if (code != 0 || !copyiswhole(backup, copy)) {
        QFile::remove(copy);
        message = restoreError(name, number, local, QStringLiteral("the copy of the backup failed"));
        return TRestoreResult::Failed;
    }
    // This is read before the swap, while the live build is still the one being replaced.
    const QDateTime from = replacedtime(local + name, backup);
    // Backups before `number` move up one: the slot of `number` is free once its copy is staged.
    TBackupShift shift(local, name);
    shift.shift(number);
    // On failure the backups move back and the staged copy goes; the live build is already back in
    // its place.
    if (const int code = swapincopy(local, name, copy)) {
        shift.undo();
        QFile::remove(copy);
        message = restoreError(name, number, local,
            QStringLiteral("the live build could not be replaced (")
                + QorLib::Platform::errorDescription(code)
                + QStringLiteral("); the backups are as they were"));
        return TRestoreResult::Failed;
    }
    // This deletes the backup that was set aside, since its copy is now the live build.
    shift.commit();
    QString holdError;
    // A failed hold does not undo the restore: the result is still Restored, with the message as a
    // warning.
    if (!setheld(local, name, from, holdError))
        message = name + QStringLiteral(" was restored, but the launcher may replace it: ") + holdError;
    return TRestoreResult::Restored;
}

} // namespace Kelmora
