#pragma once
// Programs held at a restored build. A roll-back would be undone at the next login while the
// server still has the newer build, so the local folder records, per program, the build it was
// rolled back from; the launcher leaves the program alone until the server has a newer one.
//
// The file is KelmoraHold.txt in the local folder, UTF-8 text, one line per held program:
//     Kelmora.exe=2026-12-01T09:30:00.000Z
// the program's file name, "=", and the modification time (UTC) of the build it was rolled back
// from. Blank lines and lines starting with "#" are ignored.

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

namespace Kelmora {

struct THold
{
    QString name;
    QDateTime heldFrom;
};

QString holdfilename(const QString &localFolder);

// Outside input: anything that is not a well-formed hold file gives false and the reason, and
// the caller counts it as no hold at all.
bool parseholds(const QByteArray &text, QList<THold> &holds, QString &error);
QByteArray formatholds(const QList<THold> &holds);

// An absent file is no hold and no error.
bool readholds(const QString &localFolder, QList<THold> &holds, QString &error);

// The build `name` is held from; invalid when it is not held. File names compare without
// regard to letter case, as on the file server.
QDateTime heldfrom(const QList<THold> &holds, const QString &name);

// Record or clear one program's hold; the file goes away with its last entry. A damaged file
// is replaced rather than kept.
bool setheld(const QString &localFolder, const QString &name, const QDateTime &from, QString &error);
bool clearheld(const QString &localFolder, const QString &name, QString &error);

} // namespace Kelmora
