#pragma once
// Installing one program file: the server copy replaces the local one, and the local folder keeps
// the ten previous versions as numbered backups (name + ".X01" newest ... ".X10" oldest).

#include "common/lib/platform/qorplatformfiles.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace Kelmora {

// A name the installer accepts: one plain file name, nothing that could reach outside the server
// or the local folder.
bool isplainfilename(const QString &name);

// local folder + name + ".X" + two-digit number.
QString backupname(const QString &localFolder, const QString &name, int number);

// Installs `name` from `serverFolder` into `localFolder`. True on success with an empty message;
// true with a note when the local copy is already the server's build (same bytes and time: the
// backups stay as they are); otherwise false and the message to show. The local folder is never
// left without its current copy: the server file is first copied beside it and checked, and only
// then are the backups rotated and the copy put in place. An installed program may be read and
// run by everyone and changed only by its owner, whatever rights the server file has. Installs
// into one folder are serialised across processes. As root the server file is taken only when it
// is an ordinary file that its name itself leads to (no link is followed), no larger than the
// machine's MaxProgramMB.
// A successful install also ends a hold on the program (programhold.h): whoever installs a build
// by hand or through the launcher wants that build.
bool installprogram(const QString &serverFolder, const QString &localFolder, const QString &name,
    QString &message, const QorLib::Platform::CopyProgress &progress = {});

// The largest program a run as root copies, in bytes: the machine's MaxProgramMB.
qint64 installceiling();

// The last steps of an install, for a copy the caller has made and checked in the local folder
// under a private name while holding the folder's lock: the copy gets the rights of a program,
// the backups move up and the copy takes the live build's place; the same outcomes as
// installprogram. A copy equal to the live build is removed and changes nothing.
bool installstaged(
    const QString &localFolder, const QString &name, const QString &staged, QString &message);

struct TBackup
{
    int number = 0;
    QDateTime modified;
    qint64 size = 0;
};

// The backups of `name` in `localFolder`, newest (01) first.
QList<TBackup> listbackups(const QString &localFolder, const QString &name);

enum class TRestoreResult { Restored, Refused, NoBackup, Failed };

// Puts backup `number` (1..10) of `name` back as the live build, through the same checked copy
// and lock as an install. The live build becomes backup 01 and the backups before `number` move
// up one, so nothing is lost and restoring 01 again undoes it. The program is then held at the
// restored build (programhold.h) against the build it replaced.
TRestoreResult restoreprogram(
    const QString &localFolder, const QString &name, int number, QString &message);

// BACKUP= as a number 1..10 ("01".."10", "1".."10"); 0 when it is anything else.
int backupnumberfrom(const QString &text);

} // namespace Kelmora
