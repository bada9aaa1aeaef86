#pragma once
// A real Windows-style file share for the tests and benchmarks: Samba's smbd on a loopback address
// of its own (port 445, SMB2 or later, no NetBIOS), with a private configuration and private state
// folders, and smbnetfs mounting it through FUSE. Both stop when their objects go, also when a test
// fails; smbd and smbnetfs end with the process that started them, and the mount with smbnetfs.
//
//     if (const QString why = QorTest::shareUnavailable(); !why.isEmpty())
//         QSKIP(qPrintable(why));
//     QorTest::TSambaServer server(dir.filePath("samba"));
//     QVERIFY2(server.start({{"programs", site.programs()}}, error), qPrintable(error));
//     QorTest::TShareMount mount(dir.filePath("mount"));
//     QVERIFY2(mount.mount(server.address(), server.credentials(), error), qPrintable(error));
//     mount.path("programs");   // <mount point>/<address>/programs/

#include <QList>
#include <QProcess>
#include <QString>

namespace QorTest {

// Empty when smbd and smbnetfs can run here; otherwise why not (a missing tool with its Debian
// package, not root, no FUSE device), for a QSKIP.
QString shareUnavailable();

// A loopback address other than 127.0.0.1 whose port 445 is free, for a server or a relay.
QString freeLoopbackAddress();

struct TShareSpec {
    QString name;
    QString folder;
    // A guest share; otherwise only the server's user with its password gets in.
    bool guest = true;
};

// Who a mount connects as on each share: a share not listed connects as guest.
struct TShareLogin {
    QString share;
    QString user;
    QString password;
};

class TSambaServer
{
public:
    explicit TSambaServer(const QString &aWorkFolder);
    ~TSambaServer();
    TSambaServer(const TSambaServer &) = delete;
    TSambaServer &operator=(const TSambaServer &) = delete;

    // Writes the configuration and the user's password, then starts smbd on a free loopback
    // address and returns once it answers. The shared folders and what they hold are handed to the
    // share's account. False with the reason and smbd's log.
    bool start(const QList<TShareSpec> &aShares, QString &aError);
    // Stops smbd and every connection it serves at once, as a server that goes away.
    void stop();
    // Starts smbd again with the same configuration and address.
    bool restart(QString &aError);
    bool isRunning() const;

    QString address() const { return pAddress; }
    // The server's user with its password, for every share that is not a guest share.
    QList<TShareLogin> credentials() const;
    static QString user() { return QStringLiteral("clerk"); }
    static QString password() { return QStringLiteral("Ledger 7"); }

    // Makes a file or folder (with all it holds) the share account's, so that the share may change
    // it; files the test writes later belong to root, which the share may read but not write.
    static bool giveToShare(const QString &aPath);

private:
    bool writeConfig(const QList<TShareSpec> &aShares, QString &aError);
    bool launch(QString &aError);

    QString pWork;
    QString pAddress;
    QProcess pSmbd;
    QList<TShareSpec> pShares;
};

class TShareMount
{
public:
    explicit TShareMount(const QString &aWorkFolder);
    ~TShareMount();
    TShareMount(const TShareMount &) = delete;
    TShareMount &operator=(const TShareMount &) = delete;

    // Mounts the server at aHost (an address, the server's or a relay's) and returns once its
    // first share lists. False with the reason and smbnetfs's output.
    bool mount(const QString &aHost, const QList<TShareLogin> &aLogins, QString &aError,
               const QString &aFirstShare = QStringLiteral("programs"));
    // How long the client waits for a reply before it gives the request up (before mount()).
    void setReplyTimeout(int aMs) { pReplyTimeoutMs = aMs; }
    void unmount();

    // A share's folder below the mount, with a trailing slash.
    QString path(const QString &aShare) const;
    QString mountPoint() const { return pMountPoint; }

private:
    QString pWork;
    QString pMountPoint;
    QString pHost;
    int pReplyTimeoutMs = 10000;
    QProcess pSmbnetfs;
};

} // namespace QorTest
