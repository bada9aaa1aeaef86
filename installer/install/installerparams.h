#pragma once
// The installer's command line: which folders it works on, which job it runs, and the exit codes
// that tell scripts and deployment tools how an unattended job ended. Every job (INSTALL,
// FILESDIRCONTENTS, RESTORE, UNHOLD, WEBUPDATE) and the helper end with these codes, and the
// README and the man page give the same table.

#include <QString>
#include <QStringList>

namespace Kelmora {

enum TInstallerExit : int {
    ExitDone = 0, // done, also when there was nothing to do
    ExitFailed = 1, // a copy, read or write failed, or what the job names does not exist
    ExitRefused = 2, // a name, number or file the installer does not accept
    ExitFolderMissing = 3, // a folder the job works on (server, local, files folder) does not exist
    ExitUnsafeSettings = 4, // a run as root met machine settings that others than root may change
    ExitNotAuthorised = 5, // the administrator rights the job needs were refused or cannot be asked
    ExitCancelled = 6, // the window was closed before the job ran
};

// The value of NAME=value among `words`, trimmed; empty when absent.
QString paramvalue(const QStringList &words, const QString &name);

// SERVER, else the "Folder" of the launcher's settings file in the machine-wide settings folder
// with a trailing delimiter; empty when neither is set.
QString serverfolderfrom(const QStringList &words);
// LOCAL, else `ownFolder` (the installer's own folder, with a trailing delimiter).
QString localfolderfrom(const QStringList &words, const QString &ownFolder);

// INSTALL, FILESDIRCONTENTS, RESTORE or UNHOLD: a job that runs by itself and ends with its exit code.
bool isunattendedjob(const QStringList &words);
// An unattended job given QUIET: its warnings go only to the error output and it shows no window,
// so that a script is never left waiting on a message nobody sees.
bool isquietjob(const QStringList &words);

// --help, -h or -? among the words: the usage is printed and nothing else happens.
bool ishelprequest(const QStringList &words);
// The usage of every job, the parameters and the exit codes, as --help prints it.
QString usagetext();
// The words that are no parameter of the installer ("LOCL=/opt/kelmora", "QUEIT"), as given.
QStringList unknownparameters(const QStringList &words);

// The redirection file must be the one the launcher reads; an elevated installer must not
// rewrite any other file it is pointed at.
bool isredirectionfile(const QString &fileName);

} // namespace Kelmora
