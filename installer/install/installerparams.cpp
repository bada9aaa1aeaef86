/*
 * Reads the installer's command-line words, which are NAME=value parameters or bare flags.
 * paramvalue returns the value FindRunTimeParameterIn found, and the other functions build on it:
 * SERVER falls back to the machine's programs folder and LOCAL to the installer's own folder,
 * while the job parameters decide whether a run is unattended and whether it is quiet.
 * unknownparameters compares each word's upper-cased name with a fixed list, and isredirectionfile
 * checks only the last part of a path. The usage text lists the jobs, parameters and exit codes.
 */
#include "installerparams.h"

#include "common/lib/platform/qormachine.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qorparams.h"

#include <QFileInfo>

#include <algorithm>

namespace Kelmora {

namespace {

// Compared with the last path part of a name, in any letter case.
const QString RedirectionFileName = QStringLiteral("filesdir.txt");

// Every parameter the installer reads; LOCALFOLDER moves the per-user data folder.
const char *const KnownParameters[] = { "SERVER", "LOCAL", "INSTALL", "FILESDIRCONTENTS",
    "FILESDIRNAME", "RESTORE", "BACKUP", "UNHOLD", "WEBUPDATE", "QUIET", "LANGUAGE", "DEBUG",
    "LOCALFOLDER" };

// Printed by usagetext; its exit codes and parameters describe the other parts of the installer,
// so they must change along with them.
const char Usage[] = R"(Usage:
  KelmoraInstaller [SERVER=<folder>] [LOCAL=<folder>] [LANGUAGE=<code>]
      Opens the window: the programs of the server folder beside a list to install.
  KelmoraInstaller INSTALL=<program> [SERVER=<folder>] [LOCAL=<folder>] [QUIET]
      Installs one program from the server folder into the local folder, keeping the
      replaced build as backup 01 (ten backups at most), and ends.
  KelmoraInstaller FILESDIRCONTENTS=<folder> FILESDIRNAME=<folder>/files/filesdir.txt [QUIET]
      Writes the shared files folder as the first line of the redirection file and ends.
  KelmoraInstaller RESTORE=<program> [BACKUP=01..10] [LOCAL=<folder>] [QUIET]
      Puts a backup back (default 01) and holds the program at it.
  KelmoraInstaller UNHOLD=<program> [LOCAL=<folder>] [QUIET]
      Ends the hold on a program.
  KelmoraInstaller WEBUPDATE=<program>|<list>.progstxt [LOCAL=<folder>] [DEBUG]
      Installs the newer, signed builds the update site has for the program, or for each
      program of the list in the local folder.
  KelmoraInstaller --help

Parameters (names in any letter case):
  SERVER=<folder>    the programs folder; default Folder= of KelmoraStart.ini
  LOCAL=<folder>     the folder installed into; default the installer's own folder
  QUIET              a job shows no window: messages go to the error output only
                     (a job started without a display runs so by itself)
  LANGUAGE=<code>    shows the window in that language, from its language files
  DEBUG              more detail: the web update also prints the web service's replies
  LOCALFOLDER=<dir>  the per-user data folder's parent instead of the documents folder

Exit codes of every job:
  0  done, also when there was nothing to do
  1  failed: a copy, read or write failed, or what the job names does not exist
  2  refused: not a plain file name, a backup number outside 01-10, not a redirection file
  3  a folder the job works on is missing: the server, local or files folder
  4  run as root with machine settings that others than root may change
  5  administrator approval refused, or nothing here can ask for it
  6  cancelled: the window was closed before the job ran
A job prints what it did on standard output and every failure on the error output.
)";

// The name as FindRunTimeParameter matches it: a-z upper-cased, whatever the user's locale.
QString parametername(const QString &word)
{
    // The part before the first '=', or the whole word when it has none: "QUIET" and "quiet=" both
    // give "QUIET".
    QString name = word.section(QLatin1Char('='), 0, 0);
    for (QChar &c : name) {
        // Only a to z change: "server=x" gives "SERVER", and other letters stay as they are.
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return name;
}

QString lastpathpart(const QString &fileName)
{
    // Either separator counts; with none, both searches give -1 and mid(0) is the whole name, so
    // "a/files\FilesDir.TXT" gives "FilesDir.TXT".
    const qsizetype cut
        = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return fileName.mid(cut + 1);
}

} // namespace

QString paramvalue(const QStringList &words, const QString &name)
{
    QString value;
    QorLib::FindRunTimeParameterIn(words, name, value);
    return value;
}

QString serverfolderfrom(const QStringList &words)
{
    const QString server = paramvalue(words, QStringLiteral("SERVER"));
    // A SERVER value is returned as typed; only the fallback from the settings gets a trailing
    // delimiter.
    if (!server.isEmpty())
        return server;
    return QorLib::addtrailing(QorLib::Machine::read(QorLib::Machine::ProgramsFolder));
}

QString localfolderfrom(const QStringList &words, const QString &ownFolder)
{
    const QString local = paramvalue(words, QStringLiteral("LOCAL"));
    // An empty LOCAL= also falls back to the installer's own folder.
    return local.isEmpty() ? ownFolder : local;
}

bool isunattendedjob(const QStringList &words)
{
    // WEBUPDATE is not among these, so isquietjob is false for it even when QUIET is given.
    for (const char *job : { "INSTALL", "FILESDIRCONTENTS", "RESTORE", "UNHOLD" }) {
        if (!paramvalue(words, QLatin1String(job)).isEmpty())
            return true;
    }
    return false;
}

bool isquietjob(const QStringList &words)
{
    QString ignored;
    // QUIET is a bare flag, so the return value of the search decides it, not the value it finds.
    return isunattendedjob(words)
        && QorLib::FindRunTimeParameterIn(words, QStringLiteral("QUIET"), ignored);
}

bool ishelprequest(const QStringList &words)
{
    for (const QString &word : words) {
        // Matched exactly and with letter case, anywhere among the words.
        if (word == QLatin1String("--help") || word == QLatin1String("-h") || word == QLatin1String("-?"))
            return true;
    }
    return false;
}

QString usagetext()
{
    return QString::fromUtf8(Usage);
}

QStringList unknownparameters(const QStringList &words)
{
    QStringList unknown;
    for (const QString &word : words) {
        // Only the name is checked, so "SERVER" without '=' counts as known; "--help" gives
        // "--HELP", which is not in the list, so it is returned as unknown too.
        const QString name = parametername(word);
        const bool known = std::any_of(std::begin(KnownParameters), std::end(KnownParameters),
            [&](const char *parameter) { return name == QLatin1String(parameter); });
        if (!known)
            unknown.append(word);
    }
    return unknown;
}

bool isredirectionfile(const QString &fileName)
{
    // The folder part is not checked: "/x/files/FILESDIR.TXT" and "FILESDIR.TXT" both pass.
    return lastpathpart(fileName).compare(RedirectionFileName, Qt::CaseInsensitive) == 0;
}

} // namespace Kelmora
