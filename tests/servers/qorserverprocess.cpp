// Running and stopping the tools behind the test servers.
#include "qorserverprocess.h"
#include "qortestservers.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <unistd.h>

namespace {

// Budget for each runtool call, such as one openssl step: a tool still running after 30 seconds is
// killed and reported as failed.
constexpr int ToolTimeoutMs = 30000;
// Under a loaded CI machine nginx may take a while to bind.
constexpr int StartTimeoutMs = 20000;
// Terminate and kill each get this long, so stopprocess can block for up to 20 seconds in all.
constexpr int StopTimeoutMs = 10000;

bool answers(quint16 port)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    return socket.waitForConnected(200);
}

// Maps a program to the package named in the skip message. Only nginx differs: "nginx" gives
// "nginx-light", while "openssl" stays "openssl".
QString packageof(const QString &program)
{
    return program == QLatin1String("nginx") ? QStringLiteral("nginx-light") : program;
}

} // namespace

namespace QorTest {

QString missingTool(const QString &program)
{
    // nginx lives in sbin, which a plain user's PATH often lacks.
    const QStringList places { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") };
    // Looks on PATH first, then in the sbin folders. A hit in either place means the tool exists,
    // which the empty string signals.
    if (!QStandardPaths::findExecutable(program).isEmpty()
        || !QStandardPaths::findExecutable(program, places).isEmpty())
        return QString();
    return program + QStringLiteral(" is not installed here: the test needs the package ")
        + packageof(program);
}

QString missingServerTools()
{
    // Checks run in this order and only the first missing tool is reported, so with nginx and
    // tinyproxy both absent the message names nginx.
    for (const char *tool : { "openssl", "nginx", "tinyproxy" }) {
        const QString why = missingTool(QString::fromLatin1(tool));
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

quint16 freeLocalPort()
{
    QTcpServer probe;
    // listen() with no port lets the system choose one. The probe closes when it goes out of
    // scope, so the port is free again but another process can take it before the caller binds it.
    return probe.listen(QHostAddress::LocalHost) ? probe.serverPort() : 0;
}

} // namespace QorTest

namespace QorTest::Servers {

bool runtool(const QString &program, const QStringList &arguments, QString &error)
{
    QProcess tool;
    // Merged channels let readAll return stdout and stderr together for the error message.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(program, arguments);
    const bool ended = tool.waitForFinished(ToolTimeoutMs);
    if (ended && tool.exitStatus() == QProcess::NormalExit && tool.exitCode() == 0)
        return true;
    // A tool still running after the timeout is killed before its partial output is read into the
    // message.
    if (!ended)
        tool.kill();
    error = program + QLatin1Char(' ') + arguments.join(QLatin1Char(' '))
        + QStringLiteral(" failed: ")
        + (tool.error() == QProcess::FailedToStart ? tool.errorString()
                                                   : QString::fromLocal8Bit(tool.readAll()));
    return false;
}

bool waitforserver(
    QProcess &process, quint16 port, const std::function<bool()> &ready, QString &error)
{
    if (!process.waitForStarted(StartTimeoutMs)) {
        error = process.program() + QStringLiteral(" did not start: ") + process.errorString();
        return false;
    }
    // The deadline begins only after the process has started, so a slow start plus a slow bind can
    // take up to twice StartTimeoutMs.
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        // waitForFinished(20) both notices an early exit and paces the loop. Each pass costs about
        // 20 ms plus up to 200 ms spent in answers().
        if (process.state() != QProcess::Running || process.waitForFinished(20)) {
            error = process.program() + QStringLiteral(" ended at once");
            return false;
        }
        // Another process may have taken the port meanwhile: only ready() proves it is ours.
        if (answers(port) && ready())
            return true;
    }
    error = process.program() + QStringLiteral(" does not answer on port ") + QString::number(port);
    return false;
}

void stopprocess(QProcess &process)
{
    if (process.state() == QProcess::NotRunning)
        return;
    // terminate asks the process to end and lets it shut down on its own. kill follows only when
    // it is still there after StopTimeoutMs.
    process.terminate();
    if (!process.waitForFinished(StopTimeoutMs)) {
        process.kill();
        process.waitForFinished(StopTimeoutMs);
    }
}

QString readtext(const QString &path)
{
    QFile file(path);
    // A missing or unreadable file gives an empty string, so the log getters never report an
    // error.
    return file.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(file.readAll()) : QString();
}

bool writetext(const QString &path, const QString &text, QString &error)
{
    QFile file(path);
    const QByteArray bytes = text.toLocal8Bit();
    // A short write counts as failure too: if 10 bytes were to be written and 7 were, the file's
    // error text is returned.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size())
        return true;
    error = QStringLiteral("Cannot write ") + path + QStringLiteral(": ") + file.errorString();
    return false;
}

QString quoted(const QString &path)
{
    QString text = path;
    // Backslashes are doubled before quotes are escaped, because the other order would double the
    // backslash added for each quote. For example, a"b becomes "a\"b".
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('"'), QStringLiteral("\\\""));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool runningasroot()
{
    // Checks the effective user id, so a process running with root's effective id counts as root.
    return geteuid() == 0;
}

} // namespace QorTest::Servers
