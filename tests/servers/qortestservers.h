#pragma once
// Real servers for the tests, started from the installed tools at test time: a throw-away CA made
// with the openssl command, nginx serving HTTPS (and plain HTTP) on 127.0.0.1, and tinyproxy asking
// for basic authentication. Everything each one writes (keys, configuration, logs, pid and temp
// files) stays in the folder the test gives it; the servers stop when their objects go.
//
//     if (const QString why = QorTest::missingServerTools(); !why.isEmpty())
//         QSKIP(qPrintable(why));
//     QorTest::TTestCA ca;
//     QVERIFY2(ca.make(dir.filePath("ca"), error), qPrintable(error));
//     QorTest::TNginxOptions options;
//     options.documentRoot = dir.filePath("www");
//     QorTest::TNginxServer nginx(dir.filePath("nginx"));
//     QVERIFY2(nginx.start(ca, options, error), qPrintable(error));
//     post.GetFile(nginx.httpsUrl("/Kelmora.exe"), target);

#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>

namespace QorTest {

// Empty when nginx, tinyproxy and openssl can all run here; otherwise which one is missing and the
// package that brings it, for a QSKIP.
QString missingServerTools();
QString missingTool(const QString &program); // "nginx", "tinyproxy", "openssl" or "curl"

// A CA and a server certificate it signed, made in a folder with EC P-256 keys.
class TTestCA
{
public:
    static QString localhost() { return QStringLiteral("localhost"); }

    // Makes the files in aFolder (created when missing). For "localhost" the server certificate
    // names DNS:localhost and IP:127.0.0.1; for any other name only that name, so a client asking
    // for localhost or 127.0.0.1 meets a host-name mismatch. False with the tool's output.
    bool make(const QString &aFolder, QString &aError, const QString &aServerName = localhost());

    QString caFile() const { return pFolder + QStringLiteral("/ca.crt"); }
    QString certFile() const { return pFolder + QStringLiteral("/server.crt"); }
    QString keyFile() const { return pFolder + QStringLiteral("/server.key"); }
    QString serverName() const { return pServerName; }

private:
    QString pFolder;
    QString pServerName;
};

struct TNginxOptions {
    // Files served at "/"; nginx's workers must be able to read them.
    QString documentRoot;
    // The download script /cgi-bin/gf.php?sub=<folder>&filename=<name> serves
    // downloadsRoot + sub + filename; empty: the document root. A sub or filename holding ".."
    // gets 404.
    QString downloadsRoot;
    // Also a plain HTTP listener (httpUrl); HTTPS is always on.
    bool plainHttp = false;
    // Requests under this path prefix (for example "/cgi-bin/qorinstaller/qorwscgi.exe/soap") are
    // passed on, whole, to http://127.0.0.1:proxyPassPort, a service of the test.
    QString proxyPassPrefix;
    quint16 proxyPassPort = 0;
    // Requests under this prefix (for example "/insecure/") are redirected (302) to the plain
    // HTTP listener with the prefix taken off: /insecure/Kelmora.exe -> http://.../Kelmora.exe.
    // Setting it turns the plain listener on.
    QString redirectPrefix;
    // Compresses every type served, as sites do for text, whenever a client accepts gzip.
    bool gzip = false;
};

// nginx run in the foreground by the test, with its own prefix folder.
class TNginxServer
{
public:
    explicit TNginxServer(const QString &aWorkFolder);
    ~TNginxServer();
    TNginxServer(const TNginxServer &) = delete;
    TNginxServer &operator=(const TNginxServer &) = delete;

    // Starts on free ports of 127.0.0.1 and returns once they answer. False with the reason and
    // nginx's error log.
    bool start(const TTestCA &aCA, const TNginxOptions &aOptions, QString &aError);
    // Terminates nginx and waits until it has gone.
    void stop();
    bool isRunning() const;

    quint16 httpsPort() const { return pHttpsPort; }
    quint16 httpPort() const { return pHttpPort; }
    // aPath starts with "/". The host is the one the certificate names for localhost certificates.
    QString httpsUrl(
        const QString &aPath, const QString &aHost = QStringLiteral("127.0.0.1")) const;
    QString httpUrl(const QString &aPath) const;

    QString errorLog() const;
    // One line per request: method, path with query, status, bytes sent.
    QString accessLog() const;

private:
    bool writeconfig(const TTestCA &aCA, const TNginxOptions &aOptions, QString &aError) const;
    bool launch(QString &aError);

    QString pFolder;
    std::unique_ptr<QProcess> pProcess;
    quint16 pHttpsPort = 0;
    quint16 pHttpPort = 0;
};

// tinyproxy run in the foreground, allowing 127.0.0.1 only, asking for basic authentication, and
// tunnelling CONNECT to 443 and to the ports given.
class TTinyProxy
{
public:
    explicit TTinyProxy(const QString &aWorkFolder);
    ~TTinyProxy();
    TTinyProxy(const TTinyProxy &) = delete;
    TTinyProxy &operator=(const TTinyProxy &) = delete;

    bool start(const QString &aUser, const QString &aPassword, QString &aError,
        const QList<quint16> &aConnectPorts = {});
    void stop();
    bool isRunning() const;

    quint16 port() const { return pPort; }
    // What tinyproxy logged so far: every request it forwarded, every CONNECT it tunnelled and
    // every one it refused.
    QString log() const;

private:
    bool writeconfig(const QString &aUser, const QString &aPassword,
        const QList<quint16> &aConnectPorts, QString &aError) const;
    bool launch(QString &aError);

    QString pFolder;
    std::unique_ptr<QProcess> pProcess;
    quint16 pPort = 0;
};

// A port of 127.0.0.1 that was free a moment ago; 0 when none could be bound.
quint16 freeLocalPort();

} // namespace QorTest
