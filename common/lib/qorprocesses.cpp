// Starting other programs, with or without waiting for them.
#include "qorparams.h"

#include "common/lib/platform/qorplatform.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace QorLib {

namespace {

const int kShowNormal = 5;
const int kWaitStepMs = 50;

Platform::StartRequest makeRequest(const QString &App, const QString &Params,
    const QString &StartDir, const QString &operation, int Visibility)
{
    Platform::StartRequest request;
    request.app = App;
    // The program receives the words it would receive on Windows, and no shell reads them, so
    // nothing inside a parameter can change what runs.
    request.arguments = splitcommandline(Params);
    request.startDir = StartDir;
    request.verb = operation;
    request.showCode = Visibility < 0 ? kShowNormal : Visibility;
    return request;
}

// Dispatches the events waiting now; false when the program has been asked to end. An exit()
// or quit() ends every event loop of the thread, so it ends this one too (with the exit code, or
// with -1 once the request is pending), and a loop that did not end by our own timer tells.
bool dispatchPendingEvents()
{
    if (!QCoreApplication::instance())
        return true;
    QEventLoop loop;
    bool endedByUs = false;
    QTimer::singleShot(0, &loop, [&loop, &endedByUs] {
        if (!loop.isRunning())
            return;
        endedByUs = true;
        loop.quit();
    });
    const int result = loop.exec();
    return endedByUs && result == 0;
}

void waitResponsively(Platform::ChildProcess &child)
{
    for (;;) {
        // Once the program is ending, waiting on would hold its end back; the started program
        // runs on.
        if (!dispatchPendingEvents())
            return;
        if (child.waitForEnd(kWaitStepMs) || ForceAppWaittoStop)
            return;
    }
}

// The window keeps painting while the user answers an elevation prompt.
bool startAndReport(const Platform::StartRequest &request, quint32 &ResultingExitCode)
{
    int error = 0;
    if (Platform::startDetached(request, error, dispatchPendingEvents))
        return true;
    ResultingExitCode = quint32(error);
    return false;
}

} // namespace

bool StartApp(const QString &App, const QString &Params, const QString &StartDir,
    const QString &operation, int Visibility, quint32 &ResultingExitCode)
{
    return startAndReport(
        makeRequest(App, Params, StartDir, operation, Visibility), ResultingExitCode);
}

bool StartApp(const QString &App, const QString &Params, const QString &StartDir, int Visibility,
    quint32 &ResultingExitCode)
{
    return StartApp(App, Params, StartDir, QString(), Visibility, ResultingExitCode);
}

bool StartAppElevated(const QString &App, const QString &Params, const QString &StartDir,
    int Visibility, quint32 &ResultingExitCode)
{
    return StartApp(App, Params, StartDir, QStringLiteral("runas"), Visibility, ResultingExitCode);
}

bool StartAppAndWait(const QString &App, const QString &Params, const QString &StartDir,
    int Visibility, quint32 &ResultingExitCode)
{
    Platform::ChildProcess child;
    ForceAppWaittoStop = false;
    int error = 0;
    if (!child.start(makeRequest(App, Params, StartDir, QString(), Visibility), error)) {
        ResultingExitCode = 1;
        return false;
    }
    waitResponsively(child);
    ResultingExitCode = child.exitCode();
    return true;
}

bool SimpleStartApp2(const QString &App, const QString &parms)
{
    quint32 ignored = 0;
    return StartApp(App, parms, QString(), kShowNormal, ignored);
}

bool StartProgram(const QString &App, const QString &parms, quint32 &ResultingExitCode)
{
    Platform::StartRequest request = makeRequest(App, parms, QString(), QString(), kShowNormal);
    request.programOnly = true;
    return startAndReport(request, ResultingExitCode);
}

bool SimpleStartAppandWait(const QString &App, const QString &parms)
{
    quint32 ignored = 0;
    return StartAppAndWait(App, parms, QString(), kShowNormal, ignored);
}

} // namespace QorLib
