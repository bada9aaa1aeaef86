// The process half of the platform layer on Linux and other Unix systems: this program's own
// command line and executable, and the starting of other programs.
#include "qorplatform.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace QorLib::Platform {

namespace {

const char kElevator[] = "pkexec";
// pkexec's exit codes when the user declines and when the authorisation fails.
const int kElevatorDeclined = 126;
const int kElevatorFailed = 127;
const int kElevationLookMs = 20;
const char kOpener[] = "xdg-open";
const int kPollStepMs = 2;
const int kReapIntervalMs = 1000;

// The words of an exec call, built before any fork: between fork and exec only
// async-signal-safe calls are allowed, so nothing may be allocated there.
class NativeArgv
{
public:
    NativeArgv(const QString &program, const QStringList &arguments)
    {
        pWords.push_back(QFile::encodeName(program));
        for (const QString &word : arguments)
            pWords.push_back(word.toLocal8Bit());
        for (QByteArray &word : pWords)
            pPointers.push_back(word.data());
        pPointers.push_back(nullptr);
    }
    const char *path() const { return pWords.front().constData(); }
    char *const *argv() const { return pPointers.data(); }

private:
    std::vector<QByteArray> pWords;
    std::vector<char *> pPointers;
};

bool isVerb(const QString &verb, const char *name)
{
    return verb.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

// The file a request names, found as the shell finds it: a path, else a name in the current
// folder or on PATH. Empty when there is no such file.
QString locateApp(const QString &app)
{
    if (app.isEmpty())
        return {};
    const QFileInfo info(app);
    if (info.exists())
        return info.absoluteFilePath();
    if (app.contains(QLatin1Char('/')))
        return {};
    return QStandardPaths::findExecutable(app);
}

StartPlan refused(int errorCode)
{
    StartPlan plan;
    plan.errorCode = errorCode;
    return plan;
}

StartPlan runs(const QString &program, const QStringList &arguments)
{
    StartPlan plan;
    plan.program = program;
    plan.arguments = arguments;
    return plan;
}

StartPlan planElevated(const QString &path, const QStringList &arguments, bool elevated)
{
    if (elevated)
        return runs(path, arguments);
    const QString elevator = QStandardPaths::findExecutable(QLatin1String(kElevator));
    // Without a way to ask for the rights, running the program unelevated would hide the refusal.
    if (elevator.isEmpty())
        return refused(ErrAccessDenied);
    StartPlan plan = runs(elevator, QStringList { path } + arguments);
    plan.throughElevator = true;
    return plan;
}

// A document's default action. The words are not passed on: the opener takes the file only.
StartPlan planOpen(const QString &path)
{
    const QString opener = QStandardPaths::findExecutable(QLatin1String(kOpener));
    if (opener.isEmpty())
        return refused(ErrAccessDenied);
    return runs(opener, { path });
}

quint32 exitCodeOf(int status)
{
    if (WIFEXITED(status))
        return quint32(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return quint32(128 + WTERMSIG(status));
    return 1;
}

// True once the program has ended; exitCode then holds its code.
bool tryCollect(pid_t pid, quint32 &exitCode)
{
    int status = 0;
    pid_t result;
    do {
        result = ::waitpid(pid, &status, WNOHANG);
    } while (result < 0 && errno == EINTR);
    if (result == 0)
        return false;
    // Someone else collected it: it has ended, but its code is lost.
    exitCode = result < 0 ? 1 : exitCodeOf(status);
    return true;
}

// Sleeps until the program ends or the deadline passes, without waking in between; false where
// the system cannot watch a process this way (before Linux 5.3), and the caller polls.
bool sleepuntilended(pid_t pid, const QDeadlineTimer &deadline)
{
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0)
        return false;
    pollfd watched { fd, POLLIN, 0 };
    while (::poll(&watched, 1, int(deadline.remainingTime())) < 0 && errno == EINTR) { }
    ::close(fd);
    return true;
}

std::vector<pid_t> &abandonedPrograms()
{
    static std::vector<pid_t> pids;
    return pids;
}

// While an event loop runs, ended programs are collected without waiting for the next start.
void armReaper()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return;
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setInterval(kReapIntervalMs);
        QObject::connect(timer, &QTimer::timeout, timer, [] {
            if (reapAbandonedPrograms() == 0)
                timer->stop();
        });
    }
    timer->start();
}

void abandon(pid_t pid)
{
    quint32 ignored = 0;
    if (tryCollect(pid, ignored))
        return;
    abandonedPrograms().push_back(pid);
    armReaper();
}

struct SpawnActions {
    SpawnActions() { ::posix_spawn_file_actions_init(&actions); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions); }
    posix_spawn_file_actions_t actions;
};

// Signals this process blocks or ignores must not reach the started program that way.
struct SpawnAttributes {
    SpawnAttributes()
    {
        ::posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        ::posix_spawnattr_setsigmask(&attributes, &none);
        sigset_t all;
        sigfillset(&all);
        sigdelset(&all, SIGKILL);
        sigdelset(&all, SIGSTOP);
        ::posix_spawnattr_setsigdefault(&attributes, &all);
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { ::posix_spawnattr_destroy(&attributes); }
    posix_spawnattr_t attributes;
};

// 0 or the errno of the failed start.
int spawnChild(const StartPlan &plan, const QString &startDir, pid_t &pid)
{
    const NativeArgv argv(plan.program, plan.arguments);
    const QByteArray dir = QFile::encodeName(startDir);
    SpawnActions spawnActions;
    if (!dir.isEmpty())
        ::posix_spawn_file_actions_addchdir_np(&spawnActions.actions, dir.constData());
    SpawnAttributes spawnAttributes;
    return ::posix_spawn(&pid, argv.path(), &spawnActions.actions, &spawnAttributes.attributes,
        argv.argv(), environ);
}

[[noreturn]] void reportErrnoAndExit(int reportFd)
{
    const int error = errno;
    [[maybe_unused]] const ssize_t written = ::write(reportFd, &error, sizeof error);
    ::_exit(127);
}

void resetSignals()
{
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction action = {};
    action.sa_handler = SIG_DFL;
    for (int sig = 1; sig < NSIG; ++sig)
        ::sigaction(sig, &action, nullptr);
}

// Runs in the forked copy: async-signal-safe calls only. The grandchild belongs to init from the
// moment its parent exits, so it outlives us and never stays a zombie of ours.
[[noreturn]] void runDetached(const NativeArgv &argv, const QByteArray &dir, int reportFd)
{
    const pid_t grandchild = ::fork();
    if (grandchild < 0)
        reportErrnoAndExit(reportFd);
    if (grandchild > 0)
        ::_exit(0);
    resetSignals();
    // Its own session: closing our terminal must not end it.
    ::setsid();
    if (!dir.isEmpty() && ::chdir(dir.constData()) != 0)
        reportErrnoAndExit(reportFd);
    ::execve(argv.path(), argv.argv(), environ);
    reportErrnoAndExit(reportFd);
}

// The errno the detached start reported, 0 when the program runs. The report pipe closes by
// itself at a successful exec.
int readReport(int fd)
{
    int error = 0;
    ssize_t got;
    do {
        got = ::read(fd, &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    return got == ssize_t(sizeof error) ? error : 0;
}

int spawnDetached(const StartPlan &plan, const QString &startDir)
{
    const NativeArgv argv(plan.program, plan.arguments);
    const QByteArray dir = QFile::encodeName(startDir);
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return errno;
    const pid_t middle = ::fork();
    if (middle == 0) {
        ::close(fds[0]);
        runDetached(argv, dir, fds[1]);
    }
    const int forkError = errno;
    ::close(fds[1]);
    if (middle < 0) {
        ::close(fds[0]);
        return forkError;
    }
    while (::waitpid(middle, nullptr, 0) < 0 && errno == EINTR) { }
    const int error = readReport(fds[0]);
    ::close(fds[0]);
    return error;
}

// The short name the kernel gives a process: the helper's until it runs the program.
QByteArray processName(pid_t pid)
{
    QFile comm(QStringLiteral("/proc/%1/comm").arg(pid));
    return comm.open(QIODevice::ReadOnly) ? comm.readAll().trimmed() : QByteArray();
}

int elevatorOutcome(quint32 exitCode)
{
    if (exitCode == kElevatorDeclined)
        return ECANCELED;
    return exitCode == kElevatorFailed ? EACCES : 0;
}

// The helper replaces itself with the program once the rights are granted, so the start is made
// when its process has another name; it has failed when the helper ends with its refusal codes.
// Just after the spawn the process may still carry this program's name. A program of the same
// name as this one that the helper starts at once is only seen at its end. Returns an errno
// value, 0 when the program runs (or ran).
int spawnElevated(
    const StartPlan &plan, const QString &startDir, const std::function<bool()> &whileAsking)
{
    pid_t pid = -1;
    if (const int error = spawnChild(plan, startDir, pid))
        return error;
    const QByteArray helper = QFileInfo(plan.program).fileName().left(15).toLocal8Bit();
    const QByteArray own = processName(::getpid());
    bool asking = false;
    for (;;) {
        quint32 exitCode = 0;
        if (tryCollect(pid, exitCode))
            return elevatorOutcome(exitCode);
        const QByteArray name = processName(pid);
        asking = asking || name == helper;
        const bool starting = !asking && name == own;
        if ((!starting && name != helper) || (whileAsking && !whileAsking())) {
            abandon(pid);
            return 0;
        }
        QThread::msleep(kElevationLookMs);
    }
}

QStringList procCommandLine()
{
    QFile file(QStringLiteral("/proc/self/cmdline"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray raw = file.readAll();
    if (raw.endsWith('\0'))
        raw.chop(1);
    QStringList words;
    for (const QByteArray &word : raw.split('\0'))
        words.append(QString::fromLocal8Bit(word));
    return words.mid(1);
}

} // namespace

QStringList commandLineWords()
{
    if (QCoreApplication::instance())
        return QCoreApplication::arguments().mid(1);
    return procCommandLine();
}

QString executablePath()
{
    const QString path = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (path.isEmpty() && QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
    return path;
}

StartPlan planStart(const StartRequest &request, bool elevated)
{
    const QString path = locateApp(request.app);
    if (path.isEmpty())
        return refused(ErrFileNotFound);
    const bool elevate = isVerb(request.verb, "runas");
    if (!elevate && !request.verb.isEmpty() && !isVerb(request.verb, "open"))
        return refused(ErrNoAssociation);
    const QFileInfo info(path);
    if (info.isFile() && info.isExecutable())
        return elevate ? planElevated(path, request.arguments, elevated)
                       : runs(path, request.arguments);
    if (elevate)
        return refused(ErrAccessDenied);
    if (request.programOnly)
        return refused(info.isFile() ? ErrBadExeFormat : ErrAccessDenied);
    return planOpen(path);
}

bool startDetached(
    const StartRequest &request, int &errorCode, const std::function<bool()> &whileAsking)
{
    return startPlanDetached(
        planStart(request, isElevated()), request.startDir, errorCode, whileAsking);
}

bool startPlanDetached(const StartPlan &plan, const QString &startDir, int &errorCode,
    const std::function<bool()> &whileAsking)
{
    reapAbandonedPrograms();
    if (plan.errorCode != ErrSuccess) {
        errorCode = plan.errorCode;
        return false;
    }
    const int error = plan.throughElevator ? spawnElevated(plan, startDir, whileAsking)
                                           : spawnDetached(plan, startDir);
    if (error != 0) {
        errorCode = mapErrno(error);
        return false;
    }
    return true;
}

ChildProcess::~ChildProcess()
{
    if (pPid > 0 && !pEnded)
        abandon(pid_t(pPid));
}

bool ChildProcess::start(const StartRequest &request, int &errorCode)
{
    reapAbandonedPrograms();
    if (pPid > 0 && !pEnded)
        abandon(pid_t(pPid));
    pPid = -1;
    pEnded = false;
    pExitCode = ErrStillActive;
    const StartPlan plan = planStart(request, isElevated());
    if (plan.errorCode != ErrSuccess) {
        errorCode = plan.errorCode;
        return false;
    }
    pid_t pid = -1;
    const int error = spawnChild(plan, request.startDir, pid);
    if (error != 0) {
        errorCode = mapErrno(error);
        return false;
    }
    pPid = pid;
    return true;
}

bool ChildProcess::waitForEnd(int msecs)
{
    // Nothing started means nothing to wait for; a caller's loop must not spin forever.
    if (pPid <= 0 || pEnded)
        return true;
    reapAbandonedPrograms();
    const QDeadlineTimer deadline(qMax(msecs, 0));
    for (;;) {
        if (tryCollect(pid_t(pPid), pExitCode)) {
            pEnded = true;
            return true;
        }
        if (deadline.hasExpired())
            return false;
        if (!sleepuntilended(pid_t(pPid), deadline))
            QThread::msleep(ulong(std::clamp<qint64>(deadline.remainingTime(), 1, kPollStepMs)));
    }
}

quint32 ChildProcess::exitCode() const
{
    return pEnded ? pExitCode : quint32(ErrStillActive);
}

int reapAbandonedPrograms()
{
    std::vector<pid_t> &pids = abandonedPrograms();
    pids.erase(std::remove_if(pids.begin(), pids.end(),
                   [](pid_t pid) {
                       quint32 ignored = 0;
                       return tryCollect(pid, ignored);
                   }),
        pids.end());
    return int(pids.size());
}

} // namespace QorLib::Platform
