/*
 * Decides for each job whether this run does it directly or hands it to the privileged helper
 * installed in the local folder, and turns the helper's run into a TJobOutcome. needshelper is the
 * switch: the run is not elevated, and the folder exists but cannot be written. The helper's words
 * choose its action. A source that matches what the helper's own machine settings name goes under
 * the update action, and anything else goes under the manage action. Report lines from the helper
 * feed the caller's progress and status callbacks; its notes become the success message and its
 * error output the failure message.
 */
#include "privilegedjobs.h"

#include "helperplace.h"
#include "helperwords.h"
#include "programinstall.h"

#include "common/lib/platform/qormachine.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorprivileged.h"
#include "common/lib/qorfiles.h"

#include <QDir>
#include <QFileInfo>

namespace Kelmora {

namespace {

QString folderkey(const QString &folder)
{
    // For a missing path the canonical path is empty, so the key falls back to the cleaned
    // absolute path. For example, "/opt/k/../k" becomes "/opt/k".
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

bool samefolder(const QString &a, const QString &b)
{
    // An empty side never matches, so an unset machine setting can never match an empty server
    // folder.
    return !a.isEmpty() && !b.isEmpty() && folderkey(a) == folderkey(b);
}

// A line of the helper's report: progress and status go to the view, notes are kept.
void readhelperline(const QString &line, const THelperView &view, QStringList &notes)
{
    // A line reads "WORD rest". For PROGRESS the rest is "done total", and a part that is not a
    // number gives 0. Lines with any other word are dropped.
    const QString word = line.section(QLatin1Char(' '), 0, 0);
    const QString rest = line.section(QLatin1Char(' '), 1);
    if (word == Helper::ProgressWord && view.progress)
        view.progress(rest.section(QLatin1Char(' '), 0, 0).toLongLong(),
            rest.section(QLatin1Char(' '), 1, 1).toLongLong());
    else if (word == Helper::StatusWord && view.status)
        view.status(rest);
    else if (word == Helper::NoteWord)
        notes.append(rest);
}

// What the helper of `localFolder` will read: its own machine settings, whatever this run's are.
QString helpersetting(const QString &localFolder, const QorLib::Machine::Setting &setting)
{
    // When the helper's place reports a problem, this run's own machine settings are read instead.
    const Helper::TPlace place = Helper::placeof(helperpath(localFolder));
    return place.problem.isEmpty() ? QorLib::Machine::readIn(place.settingsFolder, setting)
                                   : QorLib::Machine::read(setting);
}

QString norightsmessage(const QString &localFolder, const QString &reason)
{
    return QStringLiteral("Nothing was changed in ") + localFolder + QStringLiteral(": ") + reason
        + QLatin1Char('.');
}

} // namespace

bool needshelper(const QString &folder)
{
    const QFileInfo info(folder);
    // A missing folder gives false, so the direct job runs and reports the missing folder with its
    // own code.
    return !QorLib::Platform::isElevated() && info.isDir() && !info.isWritable();
}

QString helperpath(const QString &localFolder)
{
    return QorLib::addtrailing(QFileInfo(localFolder).absoluteFilePath()) + Helper::ProgramName;
}

TJobOutcome runhelper(const QString &localFolder, const QStringList &words,
    const THelperView &view, const QByteArray &inputHead, const QString &inputFile)
{
    const QString helper = helperpath(localFolder);
    // A missing or non-executable helper ends the job with ExitNotAuthorised before any rights are
    // asked for.
    if (!QFileInfo(helper).isExecutable())
        return { ExitNotAuthorised,
            norightsmessage(localFolder,
                QStringLiteral("it needs administrator rights, and the helper that asks for them is "
                               "not installed (") + helper + QLatin1Char(')')) };
    QStringList notes;
    // Each line the helper reports goes through readhelperline as it arrives. The notes list is
    // captured by reference and filled during this call.
    const QorLib::Platform::PrivilegedRun run = QorLib::Platform::runPrivileged(helper, words,
        { inputHead, inputFile }, [&](const QString &line) { readhelperline(line, view, notes); });
    if (run.outcome != QorLib::Platform::PrivilegedRun::Ran)
        return { ExitNotAuthorised,
            norightsmessage(localFolder, QorLib::Platform::privilegedOutcomeText(run)) };
    // The success text is the notes joined by newlines, which is empty when the helper gave none.
    // A failure passes the helper's own exit code through unchanged.
    if (run.exitCode == ExitDone)
        return { ExitDone, notes.join(QLatin1Char('\n')) };
    return { run.exitCode, run.errorOutput };
}

TJobOutcome installthroughhelper(const QString &serverFolder, const QString &localFolder,
    const QStringList &names, const THelperView &view)
{
    const QString configured = helpersetting(localFolder, QorLib::Machine::ProgramsFolder);
    // Under the manage action the server folder is made absolute against this run's working folder
    // before the helper gets it.
    const QStringList words = samefolder(serverFolder, configured)
        ? QStringList { Helper::UpdateAction, Helper::InstallJob } + names
        : QStringList { Helper::ManageAction, Helper::InstallFromJob,
              QFileInfo(serverFolder).absoluteFilePath() } + names;
    return runhelper(localFolder, words, view);
}

bool installprogramwithrights(const QString &serverFolder, const QString &localFolder,
    const QString &name, QString &message, int &exitCode, const THelperView &view)
{
    if (!needshelper(localFolder)) {
        const bool installed = installprogram(serverFolder, localFolder, name, message, view.progress);
        // The code is worked out after the fact, with the name checked first. For example, name
        // "a/b" and a missing folder gives ExitRefused, not ExitFolderMissing.
        exitCode = installed ? ExitDone
            : !isplainfilename(name) ? ExitRefused
            : !QFileInfo(localFolder).isDir() ? ExitFolderMissing
            : ExitFailed;
        return installed;
    }
    // A bad name is refused here, so it never leads to a request for rights.
    if (!isplainfilename(name)) {
        message = QStringLiteral("Not a program file name: \"") + name + QLatin1Char('"');
        exitCode = ExitRefused;
        return false;
    }
    const TJobOutcome outcome = installthroughhelper(serverFolder, localFolder, { name }, view);
    message = outcome.message;
    exitCode = outcome.exitCode;
    return outcome.done();
}

TJobOutcome restorewithrights(const QString &localFolder, const QString &name, const QString &backup)
{
    if (!needshelper(localFolder))
        return restorejob(localFolder, name, backup);
    QStringList words { Helper::ManageAction, Helper::RestoreJob, name };
    // BACKUP= is passed to the helper only when given.
    if (!backup.isEmpty())
        words.append(backup);
    return runhelper(localFolder, words);
}

TJobOutcome unholdwithrights(const QString &localFolder, const QString &name)
{
    if (!needshelper(localFolder))
        return unholdjob(localFolder, name);
    return runhelper(localFolder, { Helper::ManageAction, Helper::UnholdJob, name });
}

// The helper writes only its own folder's redirection file, from the machine's files folder.
TJobOutcome redirectwithrights(const QString &contents, const QString &fileName)
{
    const QString files = QFileInfo(fileName).absolutePath();
    const QString local = QFileInfo(files).absolutePath();
    // When the files folder does not exist yet, rights are judged on its parent, where
    // redirectionjob would create it.
    const bool blocked = QFileInfo(files).isDir() ? needshelper(files) : needshelper(local);
    // A file that is not the launcher's redirection file goes to the direct job, which refuses it
    // there without asking for rights.
    if (!blocked || !isredirectionfile(fileName))
        return redirectionjob(contents, fileName);
    if (!QFileInfo(contents).isDir())
        return { ExitFolderMissing, QStringLiteral("Missing files folder ") + contents };
    const QString configured = helpersetting(local, QorLib::Machine::FilesFolder);
    // The helper only writes the files folder that its machine settings name. Any other folder is
    // refused with ExitNotAuthorised before rights are requested.
    if (!samefolder(contents, configured))
        return { ExitNotAuthorised,
            norightsmessage(local,
                QStringLiteral("only the machine's files folder (") + configured
                    + QStringLiteral(") is set without an administrator, not ") + contents) };
    // The words carry neither `contents` nor `fileName`: the helper takes both from its own side.
    return runhelper(local, { Helper::UpdateAction, Helper::RedirectJob });
}

} // namespace Kelmora
