/*
 * Runs a helper with administrator rights through pkexec and waits for it while the caller's
 * events keep running. runPrivileged finds pkexec on PATH and starts it with the helper's path and
 * words. InputFeeder then streams the head and the file into the helper's input, driven by the
 * process's started and bytesWritten signals. Complete output lines go to the callback as they
 * arrive, and a local event loop runs until the process finishes or fails to start. finished()
 * turns the exit into an outcome, telling pkexec's own codes apart from the helper's.
 * privilegedOutcomeText turns that outcome into a message.
 */
#include "qorprivileged.h"

#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <cstdlib>

namespace QorLib::Platform {

namespace {

const QString kElevator = QStringLiteral("pkexec");
// pkexec's own codes; the helper never ends with these.
constexpr int kElevatorNotAuthorised = 126;
constexpr int kElevatorFailed = 127;
// Each read takes 1 MiB from the file, and reading stops while 4 MiB or more is still unwritten,
// so at most just under 5 MiB is buffered at a time.
constexpr qint64 kChunk = 1 << 20;
constexpr qint64 kInFlight = 4 << 20;

// Feeds the helper's input a chunk at a time: a build of a gigabyte never sits in memory.
class InputFeeder
{
public:
    InputFeeder(QProcess &process, const PrivilegedInput &input)
        : pProcess(process)
        , pHead(input.head)
        , pFile(input.file)
    {
        // A file that cannot be opened counts as already fed, so the helper gets only the head and
        // then the end of its input.
        if (!input.file.isEmpty() && !pFile.open(QIODevice::ReadOnly))
            pDone = true;
    }

    // Called when the process starts and again after each write completes. The head goes out once,
    // then chunks go out until the backlog reaches kInFlight; the next bytesWritten resumes from
    // there.
    void feed()
    {
        if (!pHead.isEmpty()) {
            pProcess.write(pHead);
            pHead.clear();
        }
        while (!pDone && pProcess.bytesToWrite() < kInFlight) {
            // With no file set, the first chunk is empty, so feeding ends right after the head.
            const QByteArray chunk = pFile.isOpen() ? pFile.read(kChunk) : QByteArray();
            if (chunk.isEmpty())
                pDone = true;
            else
                pProcess.write(chunk);
        }
        // Closes the input only once every queued byte has gone out, and only once, so the helper
        // sees end of file after the last byte.
        if (pDone && pProcess.bytesToWrite() == 0 && !pClosed) {
            pClosed = true;
            pProcess.closeWriteChannel();
        }
    }

private:
    QProcess &pProcess;
    QByteArray pHead;
    QFile pFile;
    bool pDone = false;
    bool pClosed = false;
};

// Only whole lines are passed on; a partial line stays buffered until more output arrives or until
// the final call after the process ends. trimmed() drops the newline.
void forwardLines(QProcess &process, const PrivilegedLine &onLine)
{
    while (process.canReadLine()) {
        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        if (onLine)
            onLine(line);
    }
}

// A crash keeps the outcome Failed and exitCode -1, though the error output is still kept.
PrivilegedRun finished(QProcess &process)
{
    PrivilegedRun run;
    run.errorOutput = QString::fromUtf8(process.readAllStandardError()).trimmed();
    if (process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    // pkexec ends with 127 both for a refusal and for a failure; only its words tell them apart.
    if (run.exitCode == kElevatorNotAuthorised
        || (run.exitCode == kElevatorFailed && run.errorOutput.contains(QLatin1String("Not authorized"))))
        run.outcome = PrivilegedRun::NotAuthorised;
    else if (run.exitCode == kElevatorFailed)
        run.outcome = PrivilegedRun::Failed;
    else
        run.outcome = PrivilegedRun::Ran;
    return run;
}

} // namespace

PrivilegedRun runPrivileged(const QString &helper, const QStringList &words,
    const PrivilegedInput &input, const PrivilegedLine &onLine)
{
    const QString elevator = QStandardPaths::findExecutable(kElevator);
    if (elevator.isEmpty())
        return { PrivilegedRun::NoElevator, -1, QString() };
    QProcess process;
    process.setProgram(elevator);
    // pkexec picks the action by the helper's path and its first word.
    process.setArguments(QStringList { helper } + words);
    InputFeeder feeder(process, input);
    QEventLoop loop;
    // The lambdas hold references to the locals; using the loop as their context ties them to it,
    // and every object involved lives until the function returns.
    QObject::connect(&process, &QProcess::started, &loop, [&feeder] { feeder.feed(); });
    QObject::connect(&process, &QProcess::bytesWritten, &loop, [&feeder] { feeder.feed(); });
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop,
        [&process, &onLine] { forwardLines(process, onLine); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    // Only a failure to start ends the wait here; any other error leaves the loop running until
    // finished arrives.
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&loop](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            loop.quit();
    });
    process.start();
    // When the start fails at once, the quit has already been sent, and a quit sent before exec
    // would be lost, so the loop is skipped.
    if (process.state() != QProcess::NotRunning || process.error() != QProcess::FailedToStart)
        loop.exec();
    if (process.error() == QProcess::FailedToStart)
        return { PrivilegedRun::Failed, -1, process.errorString() };
    // Picks up lines still buffered when the process ended.
    forwardLines(process, onLine);
    return finished(process);
}

// Ran gives no text even when the helper's exit code is not zero; that code is the caller's to
// interpret.
QString privilegedOutcomeText(const PrivilegedRun &run)
{
    switch (run.outcome) {
    case PrivilegedRun::Ran:
        return QString();
    case PrivilegedRun::NotAuthorised:
        return QStringLiteral("administrator approval was refused");
    case PrivilegedRun::NoElevator:
        return QStringLiteral("pkexec, which asks for administrator approval, is not installed on "
                              "this computer");
    case PrivilegedRun::Failed:
        break;
    }
    // pkexec found no desktop prompt and no terminal to ask in.
    if (run.errorOutput.contains(QLatin1String("authentication agent")))
        return QStringLiteral("administrator approval could not be asked for: nothing in this "
                              "session can ask for an administrator's password (no polkit "
                              "authentication agent is running)");
    // Only the first line of pkexec's error output goes into the message.
    const QString detail = run.errorOutput.section(QLatin1Char('\n'), 0, 0);
    return QStringLiteral("administrator approval could not be asked for")
        + (detail.isEmpty() ? QString() : QStringLiteral(" (") + detail + QLatin1Char(')'));
}

void dropCallerEnvironment()
{
    ::clearenv();
    ::setenv("PATH", "/usr/sbin:/usr/bin:/sbin:/bin", 1);
    ::setenv("LC_ALL", "C.UTF-8", 1);
}

} // namespace QorLib::Platform
