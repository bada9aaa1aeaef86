// tinyproxy for the tests: basic authentication, 127.0.0.1 only, its own log.
#include "qorserverprocess.h"
#include "qortestservers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace QorTest::Servers;

namespace {

// QProcess looks this name up on PATH, because no folder is given.
const QString TinyProxy = QStringLiteral("tinyproxy");
// Each attempt picks a new port; only a bind conflict leads to another attempt.
constexpr int StartAttempts = 5;

// The configuration's words end at blanks and quotes.
bool plainword(const QString &text)
{
    // Matches one or more characters, none of them whitespace, a double quote or '#'. An empty
    // text fails, "clerk" passes, and "Ledger 7" fails at its blank.
    static const QRegularExpression word(QStringLiteral("^[^\\s\"#]+$"));
    return word.match(text).hasMatch();
}

// For ports {8080, 8443} the text is "ConnectPort 443\nConnectPort 8080\nConnectPort 8443\n", so
// 443 is always allowed.
QString connectports(const QList<quint16> &ports)
{
    // With no ConnectPort line tinyproxy tunnels to every port; with some, only to those.
    QString text = QStringLiteral("ConnectPort 443\n");
    for (const quint16 port : ports)
        text += QStringLiteral("ConnectPort %1\n").arg(port);
    return text;
}

} // namespace

namespace QorTest {

// An absolute folder keeps the LogFile line and the -c argument valid whatever the working folder
// is.
TTinyProxy::TTinyProxy(const QString &aWorkFolder)
    : pFolder(QDir(aWorkFolder).absolutePath())
{
}

TTinyProxy::~TTinyProxy()
{
    stop();
}

bool TTinyProxy::isRunning() const
{
    return pProcess && pProcess->state() == QProcess::Running;
}

QString TTinyProxy::log() const
{
    return readtext(pFolder + QStringLiteral("/tinyproxy.log"));
}

bool TTinyProxy::start(const QString &aUser, const QString &aPassword, QString &aError,
    const QList<quint16> &aConnectPorts)
{
    // Any proxy still running is replaced, so start() may be called again on the same object.
    stop();
    // The BasicAuth line separates user and password with a blank, so neither may hold one.
    if (!plainword(aUser) || !plainword(aPassword)) {
        aError
            = QStringLiteral("tinyproxy takes a user name and password without blanks or quotes");
        return false;
    }
    if (!QDir().mkpath(pFolder)) {
        aError = QStringLiteral("Cannot make ") + pFolder;
        return false;
    }
    // The port is free only when probed, and another process may bind it first. Only "Address
    // already in use" tries a fresh port. Any other error ends at once, and after five conflicts
    // the last error stays in aError.
    for (int attempt = 0; attempt < StartAttempts; ++attempt) {
        pPort = freeLocalPort();
        if (writeconfig(aUser, aPassword, aConnectPorts, aError) && launch(aError))
            return true;
        if (!aError.contains(QLatin1String("Address already in use")))
            return false;
    }
    return false;
}

bool TTinyProxy::writeconfig(const QString &aUser, const QString &aPassword,
    const QList<quint16> &aConnectPorts, QString &aError) const
{
    // As root it would switch to nobody, who cannot write the log in the test's private folder.
    const QString user = runningasroot() ? QStringLiteral("User root\nGroup root\n") : QString();
    const QString config = user
        + QStringLiteral("Port %1\n"
                         "Listen 127.0.0.1\n"
                         "Timeout 60\n"
                         "LogFile %2\n"
                         "LogLevel Info\n"
                         "MaxClients 20\n"
                         "Allow 127.0.0.1\n"
                         "BasicAuth %3 %4\n")
              .arg(QString::number(pPort), quoted(pFolder + QStringLiteral("/tinyproxy.log")),
                  aUser, aPassword)
        + connectports(aConnectPorts);
    // Rewritten on each attempt because the Port line changes with pPort.
    return writetext(pFolder + QStringLiteral("/tinyproxy.conf"), config, aError);
}

bool TTinyProxy::launch(QString &aError)
{
    const QString console = pFolder + QStringLiteral("/console.log");
    // A fresh QProcess per launch; assigning it destroys the previous one.
    pProcess = std::make_unique<QProcess>();
    pProcess->setStandardOutputFile(console);
    pProcess->setStandardErrorFile(console);
    // -d keeps tinyproxy in the foreground, so pProcess is the server itself.
    pProcess->start(TinyProxy,
        { QStringLiteral("-d"), QStringLiteral("-c"),
            pFolder + QStringLiteral("/tinyproxy.conf") });
    // It logs its listening socket once it is bound.
    const auto bound = [this] { return log().contains(QLatin1String("listen")); };
    if (waitforserver(*pProcess, pPort, bound, aError))
        return true;
    // The process is ended before its logs are read into the error.
    stop();
    aError += QStringLiteral("\ntinyproxy's log:\n") + log() + readtext(console);
    return false;
}

void TTinyProxy::stop()
{
    if (pProcess)
        stopprocess(*pProcess);
    pProcess.reset();
}

} // namespace QorTest
