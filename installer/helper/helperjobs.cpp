/*
 * Dispatches the privileged helper's jobs and reports their progress as lines on standard output.
 * runjob finds the action and job in a fixed table, checks the number of words against that
 * entry's bounds, and calls its function. Most jobs end through finish, which reports the
 * outcome's message as a note when the outcome is done and as a warning otherwise, then returns
 * its exit code. installjob and installfromjob both lead to installall and differ only in where
 * the server folder comes from. Every report line shares one static stream on stdout, while
 * warnings go to stderr.
 */
#include "helperjobs.h"

#include "installer/install/helperwords.h"
#include "installer/install/installjobs.h"
#include "installer/install/programinstall.h"

#include "common/lib/platform/qormachine.h"
#include "common/lib/qorfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>

namespace Kelmora::Helper {

namespace {

// One stream for the whole process, built on first use, so report lines from every job pass
// through the same buffer and Qt::endl flushes each in order.
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

int finish(const TJobOutcome &outcome)
{
    // An outcome without a message prints nothing, but its code is still returned.
    if (outcome.message.isEmpty())
        return outcome.exitCode;
    if (outcome.done())
        reportnote(outcome.message);
    else
        reportwarning(outcome.message);
    return outcome.exitCode;
}

// Installs each name; the worst outcome counts, and every failure is reported.
int installall(const QString &serverFolder, const TJobContext &context, const QStringList &names)
{
    if (names.isEmpty())
        return finish({ ExitRefused, QStringLiteral("No program named to install") });
    if (!QFileInfo(serverFolder).isDir())
        return finish({ ExitFolderMissing, QStringLiteral("Missing server folder ") + serverFolder });
    // A failure does not stop the loop; std::max keeps the largest code seen, so one failed name
    // among several installed ones still decides the result.
    int worst = ExitDone;
    for (const QString &name : names) {
        reportstatus(QStringLiteral("Installing ") + name);
        QString message;
        const bool installed = installprogram(serverFolder, context.localFolder, name, message, reportprogress);
        // A name that is not a plain file name, such as "../x", is refused rather than counted as
        // a failed copy.
        const int code = installed ? ExitDone : isplainfilename(name) ? ExitFailed : ExitRefused;
        worst = std::max(worst, finish({ code, message }));
    }
    return worst;
}

int installjob(const TJobContext &context)
{
    // The programs folder comes only from the machine's settings; the words name programs, never a
    // folder.
    const QString server = QorLib::Machine::read(QorLib::Machine::ProgramsFolder);
    if (server.isEmpty())
        return finish({ ExitFolderMissing,
            QStringLiteral("No programs folder is set (Folder= in ")
                + QorLib::Machine::file(QorLib::Machine::ProgramsFolder) + QLatin1Char(')') });
    // The folder gets a trailing delimiter, as context.localFolder already has.
    return installall(QorLib::addtrailing(server), context, context.words);
}

// The administrator approved the folder with the request: it is taken as given, but whole.
int installfromjob(const TJobContext &context)
{
    // The first word is the folder and the rest are names; the table's minimum of two words means
    // at least one name follows. A relative folder is refused, so the helper's working directory
    // never decides where files come from.
    const QString folder = context.words.value(0);
    if (!QDir::isAbsolutePath(folder))
        return finish({ ExitRefused, QStringLiteral("Not a full folder name: \"") + folder + QLatin1Char('"') });
    return installall(QorLib::addtrailing(folder), context, context.words.mid(1));
}

int redirectjob(const TJobContext &context)
{
    const QString contents = QorLib::Machine::read(QorLib::Machine::FilesFolder);
    if (contents.isEmpty())
        return finish({ ExitFolderMissing,
            QStringLiteral("No files folder is set (DataFolder= in ")
                + QorLib::Machine::file(QorLib::Machine::FilesFolder) + QLatin1Char(')') });
    // The target is always the helper's own files/filesdir.txt; only the contents come from the
    // settings.
    return finish(redirectionjob(contents, context.localFolder + QStringLiteral("files/filesdir.txt")));
}

int restoreonejob(const TJobContext &context)
{
    // A missing second word arrives as an empty string from value().
    return finish(restorejob(context.localFolder, context.words.value(0), context.words.value(1)));
}

int unholdonejob(const TJobContext &context)
{
    return finish(unholdjob(context.localFolder, context.words.value(0)));
}

// Binds an action and a job to the range of word counts it accepts and the function that runs it.
struct TJob {
    const QString &action;
    const QString &job;
    int minWords;
    int maxWords;
    int (*run)(const TJobContext &);
};

// A job is found only under its own action: "update restore" matches no entry and is refused.
// installfrom allows one more word than install, for its folder.
const TJob Jobs[] = {
    { UpdateAction, InstallJob, 1, 64, installjob },
    { UpdateAction, RedirectJob, 0, 0, redirectjob },
    { UpdateAction, WebUpdateJob, 1, 1, webupdatejob },
    { ManageAction, InstallFromJob, 2, 65, installfromjob },
    { ManageAction, RestoreJob, 1, 2, restoreonejob },
    { ManageAction, UnholdJob, 1, 1, unholdonejob },
    { ManageAction, UpdaterJob, 1, 1, updaterjob },
};

} // namespace

int runjob(const QString &action, const QString &job, const TJobContext &context)
{
    for (const TJob &known : Jobs) {
        if (known.action != action || known.job != job)
            continue;
        const qsizetype count = context.words.size();
        // Checked before run, so each job may read its words by index: restore with three words is
        // refused here.
        if (count < known.minWords || count > known.maxWords)
            return finish({ ExitRefused, QStringLiteral("Wrong number of words for ") + action
                    + QLatin1Char(' ') + job });
        return known.run(context);
    }
    return finish({ ExitRefused, QStringLiteral("Not a job of the helper: ") + action + QLatin1Char(' ') + job });
}

void reportstatus(const QString &text)
{
    out() << StatusWord << ' ' << text << Qt::endl;
}

// One line for each hundredth: a large copy must not flood the caller.
void reportprogress(qint64 done, qint64 total)
{
    // Static, so it is shared by every transfer in the process. With total 1000, done 5 and done 9
    // are both step 0 and only the first prints; the line with done equal to total always prints.
    // A total of 0 keeps every step at 0.
    static qint64 lastStep = -1;
    const qint64 step = total > 0 ? done * 100 / total : 0;
    if (step == lastStep && done != total)
        return;
    lastStep = step;
    out() << ProgressWord << ' ' << done << ' ' << total << Qt::endl;
}

void reportnote(const QString &text)
{
    // Each line of a message gets its own prefix, so the reader sees one report word per line.
    for (const QString &line : text.split(QLatin1Char('\n')))
        out() << NoteWord << ' ' << line << Qt::endl;
}

void reportwarning(const QString &text)
{
    // A fresh stream on stderr, flushed by Qt::endl; it does not pass through the stdout stream.
    QTextStream(stderr) << text << Qt::endl;
}

} // namespace Kelmora::Helper
