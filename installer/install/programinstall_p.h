#pragma once
// The steps installs and restores share: one installer at a time per folder, a copy that counts
// only when whole, and the swap that never leaves the folder without its live build.

#include <QList>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <utility>

namespace Kelmora {

// How long an install waits for another one in the same folder.
inline constexpr int LockWaitMs = 10 * 60 * 1000;

// Null, with the message, when the folder cannot be locked or stays locked too long. `failure`
// makes the message from an error code (0 where the system gave none) and the reason in words.
std::unique_ptr<QLockFile> lockinstallfolder(const QString &localFolder, QString &message,
    const std::function<QString(int, const QString &)> &failure = {}, int waitMs = LockWaitMs);

// The install's lock: its failures read as the install's other errors do, the Part's first line
// ("Install error code:N" or "Could not install N") and the detail on the second.
std::unique_ptr<QLockFile> lockforinstall(const QString &serverFolder, const QString &localFolder,
    const QString &name, QString &message, int waitMs = LockWaitMs);

// A fixed hidden name beside the live build; only restores use it, under the folder's lock.
QString stagedcopyname(const QString &localFolder, const QString &name);
bool copyiswhole(const QString &source, const QString &copy);
// 0, or the error code of the step that failed; the live build is then back in its place.
int swapincopy(const QString &localFolder, const QString &name, const QString &copy);

// The backups' moves before a swap, kept so that a failed swap can put every one back: the
// backup that makes room (10 for an install, the restored one for a restore) is only set aside
// until the swap is done.
class TBackupShift
{
public:
    TBackupShift(const QString &localFolder, const QString &name);
    ~TBackupShift();
    TBackupShift(const TBackupShift &) = delete;
    TBackupShift &operator=(const TBackupShift &) = delete;

    // Frees the slot of backup 01: `last` goes aside, 01 .. last-1 move up one. A missing backup
    // is skipped; a move that fails leaves its backup where it was.
    void shift(int last);
    // The swap failed: everything back where it was.
    void undo();
    // The swap is done: the backup set aside is deleted.
    void commit();

private:
    QString pLocal;
    QString pName;
    QString pAside;
    QString pAsideOf;
    QList<std::pair<QString, QString>> pMoves;
    bool pOpen = false;
};

} // namespace Kelmora
