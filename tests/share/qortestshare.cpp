// smbd and smbnetfs for the share tests: configuration, start, stop and mount.
#include "qortestshare.h"
#include "tests/servers/qorserverprocess.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// How long smbd, smbpasswd and smbnetfs each get to start or answer.
constexpr int StartTimeoutMs = 20000;
constexpr int StopTimeoutMs = 10000;
// Fixed because the SMB client connects only to 445; separate servers differ by address instead.
constexpr quint16 SmbPort = 445;

// The account the shares serve files as; files it creates belong to it.
const char *const ShareAccount = "nobody";

struct Tool {
    const char *program;
    const char *package;
};

// Checked in this order by shareUnavailable(), which reports the first missing program with its
// package.
const Tool Tools[] = {
    {"smbd", "samba"},
    {"smbpasswd", "samba-common-bin"},
    {"smbnetfs", "smbnetfs"},
    {"fusermount", "fuse"},
};

// Falls back to /usr/sbin and /sbin, which the PATH may lack. Returns empty when neither search
// finds the program.
QString findtool(const QString &program)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (!found.isEmpty())
        return found;
    return QStandardPaths::findExecutable(program, {QStringLiteral("/usr/sbin"),
                                                    QStringLiteral("/sbin")});
}

// True once something accepts a TCP connection on the address's port 445 within 200 ms.
bool answers(const QString &address)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(address), SmbPort);
    return socket.waitForConnected(200);
}

// smbd runs as root, but serves as the share account, which must pass through every folder above
// a share. Only the test's own temporary folders are opened up.
void opentraversal(const QString &folder)
{
    // Canonical paths, so a temp folder reached through a symlink still matches. For
    // /tmp/a/b/share it opens share, b and a, but never /tmp itself, because the loop needs temp
    // plus a slash as prefix.
    const QString temp = QDir(QDir::tempPath()).canonicalPath();
    QDir dir(QFileInfo(folder).canonicalFilePath());
    while (dir.path().startsWith(temp + QLatin1Char('/'))) {
        struct stat info {};
        const QByteArray path = QFile::encodeName(dir.path());
        // Adds only execute for others and keeps every other mode bit, including the set-id and
        // sticky bits in 07777.
        if (::stat(path.constData(), &info) == 0 && !(info.st_mode & S_IXOTH))
            ::chmod(path.constData(), (info.st_mode & 07777) | S_IXOTH);
        // cdUp() fails at the root, which ends the walk.
        if (!dir.cdUp())
            break;
    }
}

// Returns the last 3000 bytes, so the text may begin mid-line, or empty if the file cannot be
// opened.
QString tailof(const QString &path, int bytes = 3000)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    if (file.size() > bytes)
        file.seek(file.size() - bytes);
    return QString::fromLocal8Bit(file.readAll());
}

// Mode 0600 after writing, because the files hold a password; the result of setPermissions is not
// checked.
bool writeprivate(const QString &path, const QString &text, QString &error)
{
    if (!QorTest::Servers::writetext(path, text, error))
        return false;
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

// Wraps the value in double quotes for smbnetfs.conf.
QString conftext(const QString &value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

} // namespace

namespace QorTest {

// A loopback address of its own, so that tests and benchmarks running at once each have a server
// on port 445 (the only port the SMB client library connects to).
QString freeLoopbackAddress()
{
    // Up to 50 random tries. The second octet is 64 + 0..159, the third is the high byte of value,
    // and the fourth is 1..254. For example, offset 10 and value 0x1234 give 127.74.18.53. It is
    // never 127.0.0.1. The probe closes when it leaves scope, leaving the port for smbd.
    for (int attempt = 0; attempt < 50; ++attempt) {
        const quint32 value = QRandomGenerator::global()->bounded(1u << 16);
        const QString address = QStringLiteral("127.%1.%2.%3")
                                    .arg(64 + QRandomGenerator::global()->bounded(160))
                                    .arg(value >> 8)
                                    .arg(1 + (value & 0xff) % 254);
        QTcpServer probe;
        if (probe.listen(QHostAddress(address), SmbPort))
            return address;
    }
    return QString();
}

QString shareUnavailable()
{
    if (!Servers::runningasroot())
        return QStringLiteral("The share tests need root: smbd binds port 445 and serves the "
                              "files as an account of its own");
    for (const Tool &tool : Tools) {
        const QString program = QString::fromLatin1(tool.program);
        if (findtool(program).isEmpty())
            return program + QStringLiteral(" is not installed here: the share tests need the "
                                            "package ")
                   + QString::fromLatin1(tool.package);
    }
    if (!::getpwnam(ShareAccount))
        return QStringLiteral("There is no account \"nobody\" for the share to serve files as");
    // Opened only to prove the FUSE device is usable, then closed.
    const int fuse = ::open("/dev/fuse", O_RDWR | O_CLOEXEC);
    if (fuse < 0)
        return QStringLiteral("FUSE cannot be used here (/dev/fuse: ")
               + QString::fromLocal8Bit(std::strerror(errno))
               + QStringLiteral("): the share is mounted through smbnetfs, a FUSE client");
    ::close(fuse);
    return QString();
}

TSambaServer::TSambaServer(const QString &aWorkFolder) : pWork(aWorkFolder)
{
}

TSambaServer::~TSambaServer()
{
    stop();
}

// One login per non-guest share, all with the same fixed user and password; guest shares are left
// to smbnetfs's guest line.
QList<TShareLogin> TSambaServer::credentials() const
{
    QList<TShareLogin> logins;
    for (const TShareSpec &share : pShares) {
        if (!share.guest)
            logins.append({share.name, user(), password()});
    }
    return logins;
}

bool TSambaServer::giveToShare(const QString &aPath)
{
    const passwd *account = ::getpwnam(ShareAccount);
    if (!account)
        return false;
    // lchown changes a symlink itself, never its target, so links inside a share cannot hand
    // outside files over.
    const auto give = [account](const QString &path) {
        return ::lchown(QFile::encodeName(path).constData(), account->pw_uid, account->pw_gid)
               == 0;
    };
    // ok collects the outcome of every entry. The call comes before "&& ok" at 307, so a failure
    // does not stop the rest from being tried.
    bool ok = give(aPath);
    if (!QFileInfo(aPath).isDir())
        return ok;
    // Hidden and System include dot files and broken links. Without FollowSymlinks, linked folders
    // are not entered.
    QDirIterator it(aPath, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        ok = give(it.next()) && ok;
    return ok;
}

bool TSambaServer::writeConfig(const QList<TShareSpec> &aShares, QString &aError)
{
    // The state folders exist before smb.conf names them; a failed mkpath is not checked here.
    for (const char *folder : {"private", "lock", "state", "cache", "run", "ncalrpc", "bind-dns"})
        QDir().mkpath(pWork + QLatin1Char('/') + QString::fromLatin1(folder));
    const passwd *account = ::getpwnam(ShareAccount);
    // The primary group of "nobody" names force group; "nogroup" is used when the account or its
    // group is not found.
    const group *accountgroup = account ? ::getgrgid(account->pw_gid) : nullptr;
    const QString owner = QString::fromLatin1(ShareAccount);
    const QString ownergroup
        = accountgroup ? QString::fromLocal8Bit(accountgroup->gr_name) : QStringLiteral("nogroup");
    QString text = QStringLiteral("[global]\n"
                                  "server role = standalone server\n"
                                  "netbios name = KELMORASHARE\n"
                                  "workgroup = KELMORA\n"
                                  "disable netbios = yes\n"
                                  "smb ports = 445\n"
                                  "bind interfaces only = yes\n"
                                  "server min protocol = SMB2_02\n"
                                  "map to guest = Bad User\n"
                                  "load printers = no\n"
                                  "printing = bsd\n"
                                  "printcap name = /dev/null\n"
                                  "disable spoolss = yes\n"
                                  "log level = 1\n"
                                  "max log size = 0\n");
    text += QStringLiteral("interfaces = ") + pAddress + QStringLiteral("/8\n");
    // "map to guest = Bad User" sends unknown users to this account, which also owns the share's
    // files.
    text += QStringLiteral("guest account = ") + owner + QLatin1Char('\n');
    // Each pair points one of smbd's state settings at the folder made at 313, so nothing touches
    // the machine's own Samba state.
    for (const auto &[key, folder] : {std::pair{"private dir", "private"}, {"lock directory", "lock"},
                                      {"state directory", "state"}, {"cache directory", "cache"},
                                      {"pid directory", "run"}, {"ncalrpc dir", "ncalrpc"},
                                      {"binddns dir", "bind-dns"}}) {
        text += QString::fromLatin1(key) + QStringLiteral(" = ") + pWork + QLatin1Char('/')
                + QString::fromLatin1(folder) + QLatin1Char('\n');
    }
    text += QStringLiteral("log file = ") + pWork + QStringLiteral("/smbd.log\n");
    text += QStringLiteral("passdb backend = tdbsam:") + pWork
            + QStringLiteral("/private/passdb.tdb\n");
    text += QStringLiteral("username map = ") + pWork + QStringLiteral("/users.map\n");
    // "force user" and "force group" make every file the share creates belong to the share
    // account.
    for (const TShareSpec &share : aShares) {
        text += QLatin1Char('[') + share.name + QStringLiteral("]\n");
        text += QStringLiteral("path = ") + QFileInfo(share.folder).absoluteFilePath()
                + QLatin1Char('\n');
        text += QStringLiteral("read only = no\n");
        text += QStringLiteral("guest ok = ") + QLatin1String(share.guest ? "yes" : "no")
                + QLatin1Char('\n');
        text += QStringLiteral("force user = ") + owner + QLatin1Char('\n');
        text += QStringLiteral("force group = ") + ownergroup + QLatin1Char('\n');
        // Only the share account may use a non-guest share; the users.map line below maps the
        // login name to it.
        if (!share.guest)
            text += QStringLiteral("valid users = ") + owner + QLatin1Char('\n');
    }
    // The user signs in as "clerk" and works as the share account, whose password it has.
    return writeprivate(pWork + QStringLiteral("/smb.conf"), text, aError)
           && writeprivate(pWork + QStringLiteral("/users.map"),
                           owner + QStringLiteral(" = ") + user() + QLatin1Char('\n'), aError);
}

// Order matters. The address must exist before writeConfig embeds it, the config before smbpasswd
// reads it with -c, and the folders must belong to the account before smbd serves them. pShares is
// kept even if a later step fails.
bool TSambaServer::start(const QList<TShareSpec> &aShares, QString &aError)
{
    QDir().mkpath(pWork);
    pShares = aShares;
    pAddress = freeLoopbackAddress();
    if (pAddress.isEmpty()) {
        aError = QStringLiteral("No free loopback address for port 445");
        return false;
    }
    if (!writeConfig(aShares, aError))
        return false;
    for (const TShareSpec &share : aShares) {
        // Opened before the chown, so the share account can reach the folder from its parents.
        opentraversal(share.folder);
        if (!giveToShare(share.folder)) {
            aError = QStringLiteral("Cannot hand ") + share.folder
                     + QStringLiteral(" to the share's account");
            return false;
        }
    }
    // With -s, smbpasswd reads the new password and its repetition from stdin, hence the secret
    // written twice; -a adds the share account to the passdb named by the config.
    QProcess passwd;
    passwd.setProcessChannelMode(QProcess::MergedChannels);
    passwd.start(findtool(QStringLiteral("smbpasswd")),
                 {QStringLiteral("-c"), pWork + QStringLiteral("/smb.conf"), QStringLiteral("-s"),
                  QStringLiteral("-a"), QString::fromLatin1(ShareAccount)});
    const QByteArray secret = password().toUtf8() + '\n';
    passwd.write(secret + secret);
    passwd.closeWriteChannel();
    // A timeout or a non-zero exit fails, with smbpasswd's merged output as the reason.
    if (!passwd.waitForFinished(StartTimeoutMs) || passwd.exitCode() != 0) {
        aError = QStringLiteral("smbpasswd failed: ") + QString::fromLocal8Bit(passwd.readAll());
        return false;
    }
    return launch(aError);
}

bool TSambaServer::launch(QString &aError)
{
    pSmbd.setProcessChannelMode(QProcess::MergedChannels);
    // Append keeps the output of earlier runs when restart() launches again.
    pSmbd.setStandardOutputFile(pWork + QStringLiteral("/smbd.out"), QIODevice::Append);
    // smbd must not outlive a test that crashes.
    pSmbd.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    pSmbd.start(findtool(QStringLiteral("smbd")),
                {QStringLiteral("--foreground"), QStringLiteral("--configfile=") + pWork
                                                     + QStringLiteral("/smb.conf")});
    if (!pSmbd.waitForStarted(StartTimeoutMs)) {
        aError = QStringLiteral("smbd did not start: ") + pSmbd.errorString();
        return false;
    }
    // Each round pauses up to 20 ms in waitForFinished, which also catches an early exit, then
    // tries a connection for up to 200 ms.
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (pSmbd.state() != QProcess::Running || pSmbd.waitForFinished(20)) {
            aError = QStringLiteral("smbd ended at once:\n") + tailof(pWork + QStringLiteral("/smbd.out"))
                     + tailof(pWork + QStringLiteral("/smbd.log"));
            return false;
        }
        if (answers(pAddress))
            return true;
    }
    aError = QStringLiteral("smbd does not answer on ") + pAddress + QStringLiteral(":445\n")
             + tailof(pWork + QStringLiteral("/smbd.log"));
    // smbd is still running here, so it is stopped before the failure is returned.
    stop();
    return false;
}

void TSambaServer::stop()
{
    // Nothing to do before start or after smbd has ended.
    if (pSmbd.state() == QProcess::NotRunning)
        return;
    // smbd leads a process group of its own: the connections it serves go with it.
    const qint64 pid = pSmbd.processId();
    if (pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    pSmbd.kill();
    pSmbd.waitForFinished(StopTimeoutMs);
}

// launch() reuses smb.conf, the passdb and pAddress from start(), so clients reconnect to the same
// address.
bool TSambaServer::restart(QString &aError)
{
    stop();
    return launch(aError);
}

bool TSambaServer::isRunning() const
{
    return pSmbd.state() == QProcess::Running;
}

TShareMount::TShareMount(const QString &aWorkFolder) : pWork(aWorkFolder)
{
}

TShareMount::~TShareMount()
{
    unmount();
}

// Every file it writes lies below pWork, and smbnetfs is given that private HOME, so the user's
// own smbnetfs and Samba client settings stay untouched.
bool TShareMount::mount(const QString &aHost, const QList<TShareLogin> &aLogins, QString &aError,
                        const QString &aFirstShare)
{
    pHost = aHost;
    pMountPoint = pWork + QStringLiteral("/mnt");
    const QString home = pWork + QStringLiteral("/home");
    QDir().mkpath(pMountPoint);
    QDir().mkpath(home + QStringLiteral("/.smb"));
    const QString config = home + QStringLiteral("/.smb/smbnetfs.conf");
    // Not neg_cache "false": smbnetfs 0.6.3 deadlocks on it while reading its configuration.
    QString text = QStringLiteral("smb_query_browsers \"false\"\n"
                                  "use_libsecret \"false\"\n"
                                  "auth \"guest\" \"\"\n");
    // Read here, so setReplyTimeout() takes effect only if called before mount().
    text += QStringLiteral("smb_timeout %1\n").arg(pReplyTimeoutMs);
    for (const TShareLogin &login : aLogins) {
        text += QStringLiteral("auth ") + conftext(aHost + QLatin1Char('/') + login.share)
                + QLatin1Char(' ') + conftext(login.user) + QLatin1Char(' ')
                + conftext(login.password) + QLatin1Char('\n');
    }
    // The client library reads its own smb.conf from HOME, never the machine's.
    const QString client = QStringLiteral("[global]\n"
                                          "client min protocol = SMB2_02\n"
                                          "disable netbios = yes\n");
    if (!writeprivate(config, text, aError)
        || !writeprivate(home + QStringLiteral("/.smb/smb.conf"), client, aError))
        return false;

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    pSmbnetfs.setProcessEnvironment(env);
    pSmbnetfs.setProcessChannelMode(QProcess::MergedChannels);
    pSmbnetfs.setStandardOutputFile(pWork + QStringLiteral("/smbnetfs.out"), QIODevice::Append);
    // SIGTERM rather than SIGKILL, so smbnetfs can take its mount away when the test process dies.
    pSmbnetfs.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGTERM); });
    // On SIGTERM smbnetfs takes its mount away; FUSE's auto_unmount does not mount with it.
    pSmbnetfs.start(findtool(QStringLiteral("smbnetfs")),
                    {pMountPoint, QStringLiteral("-f"), QStringLiteral("-o"),
                     QStringLiteral("config=") + config});
    if (!pSmbnetfs.waitForStarted(StartTimeoutMs)) {
        aError = QStringLiteral("smbnetfs did not start: ") + pSmbnetfs.errorString();
        return false;
    }
    // Polls every 50 ms. The first share's folder appearing under the mount proves the FUSE mount,
    // the connection and the login all work.
    const QDeadlineTimer deadline(StartTimeoutMs);
    while (!deadline.hasExpired()) {
        if (pSmbnetfs.state() != QProcess::Running || pSmbnetfs.waitForFinished(50)) {
            aError = QStringLiteral("The FUSE mount through smbnetfs failed:\n")
                     + tailof(pWork + QStringLiteral("/smbnetfs.out"));
            return false;
        }
        if (QFileInfo(path(aFirstShare)).isDir())
            return true;
    }
    aError = QStringLiteral("The share ") + aFirstShare + QStringLiteral(" of ") + aHost
             + QStringLiteral(" does not show below ") + pMountPoint + QLatin1Char('\n')
             + tailof(pWork + QStringLiteral("/smbnetfs.out"));
    // smbnetfs may still be running with a half-working mount, so it is taken down.
    unmount();
    return false;
}

void TShareMount::unmount()
{
    // Nothing to do when smbnetfs never started or has already ended.
    if (pSmbnetfs.state() == QProcess::NotRunning)
        return;
    QString ignored;
    // Unmounting normally makes smbnetfs exit. If it has not ended within StopTimeoutMs it is
    // stopped, and the lazy unmount then detaches a mount still in use. Failures of both
    // fusermount calls are ignored.
    Servers::runtool(findtool(QStringLiteral("fusermount")), {QStringLiteral("-u"), pMountPoint},
                     ignored);
    if (!pSmbnetfs.waitForFinished(StopTimeoutMs))
        Servers::stopprocess(pSmbnetfs);
    // A mount still in use (a program still reading) is detached lazily.
    Servers::runtool(findtool(QStringLiteral("fusermount")),
                     {QStringLiteral("-u"), QStringLiteral("-z"), pMountPoint}, ignored);
}

QString TShareMount::path(const QString &aShare) const
{
    return pMountPoint + QLatin1Char('/') + pHost + QLatin1Char('/') + aShare + QLatin1Char('/');
}

} // namespace QorTest
