#pragma once
// Installing one program file: the server copy replaces the local one, and the local folder keeps
// the ten previous versions as numbered backups (name + ".X01" newest ... ".X10" oldest).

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
// into one folder are serialised across processes.
bool installprogram(
    const QString &serverFolder, const QString &localFolder, const QString &name, QString &message);

} // namespace Kelmora
