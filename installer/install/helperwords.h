#pragma once
// What the installer and the privileged helper say to each other. The helper's command line is an
// action, a job and plain program names; the action is what polkit asks about:
//   update install <name>...           from the machine's programs folder   (no password)
//   update filesdir                    the redirection file, from the machine's files folder
//   update webupdate <name>            a signed build read from standard input: a line
//                                      "modified:<unix time>" (the server build's time), the
//                                      ".minisig" text, then the build's bytes
//   manage installfrom <folder> <name>...   from a folder the administrator approves
//   manage restore <name> [<backup>]
//   manage unhold <name>
//   manage updater <word>              verifies the maker's updater and runs it with the word
// On its standard output the helper reports as it goes ("progress <done> <total>",
// "status <text>", "note <text>"); its warnings go to the error output; it ends with the
// installer's exit codes.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace Kelmora::Helper {

inline const QString ProgramName = QStringLiteral("kelmora-helper");

inline const QString UpdateAction = QStringLiteral("update");
inline const QString ManageAction = QStringLiteral("manage");

inline const QString InstallJob = QStringLiteral("install");
inline const QString RedirectJob = QStringLiteral("filesdir");
inline const QString WebUpdateJob = QStringLiteral("webupdate");
inline const QString InstallFromJob = QStringLiteral("installfrom");
inline const QString RestoreJob = QStringLiteral("restore");
inline const QString UnholdJob = QStringLiteral("unhold");
inline const QString UpdaterJob = QStringLiteral("updater");

inline const QByteArray ModifiedWord = QByteArrayLiteral("modified:");

inline const QString ProgressWord = QStringLiteral("progress");
inline const QString StatusWord = QStringLiteral("status");
inline const QString NoteWord = QStringLiteral("note");

} // namespace Kelmora::Helper
