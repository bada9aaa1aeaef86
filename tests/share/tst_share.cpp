// The programs folder and the users file on a real file share: Samba's smbd serving a demo-like
// site, mounted through smbnetfs, with the real launcher window, the real installer and the real
// users tool. A share keeps times to 100 ns, answers every look with a round trip, refuses what
// its rights refuse, and can go away in the middle of a copy.

#include "tests/e2e/e2efixture.h"
#include "qortestshare.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

using namespace E2E;
using LauncherTest::Machine;
using LauncherTest::MessageCatcher;
using LauncherTest::recordedStarts;
using LauncherTest::shown;
using LauncherTest::textOf;
using QorTest::TSambaServer;
using QorTest::TShareMount;

namespace {

const QString Programs = QStringLiteral("programs");
const QString Office = QStringLiteral("office");
// The same folder as a share the workstation's guest login may not use.
const QString Restricted = QStringLiteral("restricted");
const QString MainProgram = QStringLiteral("Kelmora.exe");

QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

timespec mtimeOf(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return {-1, 0};
    return info.st_mtim;
}

QString shown(const timespec &time)
{
    return QString::number(time.tv_sec) + QLatin1Char('.')
           + QStringLiteral("%1").arg(time.tv_nsec, 9, 10, QLatin1Char('0'));
}

// A modification time below a microsecond, which the share keeps only to 100 ns.
bool setFineTime(const QString &path, qint64 seconds, long nanoseconds)
{
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

struct Run {
    int exitCode = -1;
    QString output;
};

Run runInstaller(const QStringList &words, QProcess *process = nullptr)
{
    QProcess own;
    QProcess &installer = process ? *process : own;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    if (installer.state() == QProcess::NotRunning)
        installer.start(LauncherTest::installerProgram(), words);
    Run run;
    if (!installer.waitForFinished(120000)) {
        installer.kill();
        installer.waitForFinished();
        return run;
    }
    run.output = QString::fromLocal8Bit(installer.readAll());
    run.exitCode = installer.exitStatus() == QProcess::NormalExit ? installer.exitCode() : -1;
    return run;
}

// A demo-like site whose programs folder and users file a workstation reaches only through the
// share: the programs on a guest share, the shared files folder (with the users file) on a share
// that asks for a user and password, named by the programs folder's redirection file.
class ShareSite
{
public:
    ShareSite() : server(pWork.filePath(QStringLiteral("samba"))),
                  mount(pWork.filePath(QStringLiteral("mount")))
    {
    }

    bool start(QString &error)
    {
        if (!site.isValid() || !pWork.isValid()) {
            error = QStringLiteral("The site could not be made");
            return false;
        }
        const QString files = site.machine().filesOfPrograms();
        if (!server.start({{Programs, site.programs()},
                           {Office, files, false},
                           {Restricted, site.programs(), false}},
                          error)
            || !mount.mount(server.address(), server.credentials().mid(0, 1), error))
            return false;
        // The workstation sees the share only: settings and redirection name the mount.
        const QString office = withoutSlash(mount.path(Office));
        site.machine().writeSettings(withoutSlash(programs()), office);
        return Machine::writeFile(files + QStringLiteral("filesdir.txt"), QFile::encodeName(office));
    }

    QString programs() const { return mount.path(Programs); }
    QString usersFile() const { return mount.path(Office) + QStringLiteral("Users.data"); }
    static QString withoutSlash(QString folder)
    {
        folder.chop(1);
        return folder;
    }

    QTemporaryDir pWork;
    Site site;
    TSambaServer server;
    TShareMount mount;
};

#define START_SHARE(share)                                                                         \
    ShareSite share;                                                                               \
    {                                                                                              \
        QString error;                                                                             \
        QVERIFY2(share.start(error), qPrintable(error));                                           \
    }

std::unique_ptr<TKelmoraStartfm> logIn(const ShareSite &share, const QStringList &params = {})
{
    return LauncherTest::loginAs(share.site.machine(), QStringLiteral("demo"),
                                 QStringLiteral("kelmora"), params);
}

enum Change { NoChange, NewerMainProgram };

} // namespace

class TestShare : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void launchFromTheShare_data();
    void launchFromTheShare();
    void installerJobsFromTheShare_data();
    void installerJobsFromTheShare();
    void usersToolOnTheShare_data();
    void usersToolOnTheShare();
    void usersFileHeldOpen_data();
    void usersFileHeldOpen();
    void shareGoesAwayMidCopy();
    void deniedByTheShare_data();
    void deniedByTheShare();
};

void TestShare::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    for (const char *variable : {"KELMORA_INSTALLER", "KELMORA_STANDIN", "KELMORA_USERS_TOOL"}) {
        QVERIFY2(QFileInfo(qEnvironmentVariable(variable)).isExecutable(),
                 qPrintable(QString::fromLatin1(variable) + QStringLiteral(" names a program")));
    }
    if (const QString why = QorTest::shareUnavailable(); !why.isEmpty())
        QSKIP(qPrintable(why));
}

void TestShare::launchFromTheShare_data()
{
    QTest::addColumn<int>("change");
    QTest::addColumn<QSet<QString>>("installedAgain");

    QTest::newRow("log in again: nothing newer") << int(NoChange) << QSet<QString>{};
    QTest::newRow("newer main program on the share")
        << int(NewerMainProgram) << QSet<QString>{MainProgram, MainProgram + QStringLiteral(".X01")};
}

// Logs in twice: the first login installs everything from the share and starts the main program,
// the second installs only what changed on the share meanwhile.
void TestShare::launchFromTheShare()
{
    QFETCH(int, change);
    QFETCH(QSet<QString>, installedAgain);
    START_SHARE(share);
    // Times below the share's 100 ns: the share shows them cut, the local copy keeps what it got.
    const qint64 release = ReleaseTime.toSecsSinceEpoch();
    for (const char *name : {"Kelmora.exe", "dbxmys.dll", "libmysql.dll"})
        QVERIFY(setFineTime(share.site.programs() + QString::fromLatin1(name), release, 123456789));

    {
        auto first = logIn(share);
        QTRY_COMPARE_WITH_TIMEOUT(recordedStarts(share.site.recordFile()).size(), 1, 30000);
    }
    for (const char *name : {"Kelmora.exe", "dbxmys.dll", "libmysql.dll"}) {
        const QString file = QString::fromLatin1(name);
        QCOMPARE(contentOf(share.site.local() + file), contentOf(share.programs() + file));
        const timespec local = mtimeOf(share.site.local() + file);
        const timespec remote = mtimeOf(share.programs() + file);
        QCOMPARE(shown(local), shown(remote));
        QCOMPARE(remote.tv_nsec, 123456700L);
    }
    if (change == NewerMainProgram) {
        QVERIFY(share.site.publishNewer(MainProgram, 21));
        QVERIFY(setFineTime(share.site.programs() + MainProgram, release + 21 * 86400, 900));
        // The client keeps what it saw for about a second, as a workstation's client does.
        QTRY_COMPARE_WITH_TIMEOUT(qint64(mtimeOf(share.programs() + MainProgram).tv_sec),
                                  release + 21 * 86400, 15000);
    }
    const FolderState before = stateOf(share.site.local());

    auto again = logIn(share, {QStringLiteral("DEBUG")});

    // With the log shown nothing starts by itself; the check has ended once the status is clear.
    QTRY_VERIFY_WITH_TIMEOUT(shown(*again, "Startbtn"), 30000);
    QCOMPARE(textOf(*again, "Statuslab"), QString());
    QCOMPARE(changedFiles(before, stateOf(share.site.local())), installedAgain);
    QCOMPARE(contentOf(share.site.local() + MainProgram), contentOf(share.programs() + MainProgram));
}

void TestShare::installerJobsFromTheShare_data()
{
    // %S the programs share, %O the files share, %L the local folder
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("made");     // a local file the job makes, empty: none
    QTest::addColumn<QString>("madeFrom"); // what it must hold: a file, or "=text"
    QTest::addColumn<QString>("said");     // part of the output

    QTest::newRow("install the main program")
        << QStringList{QStringLiteral("Install=Kelmora.exe"), QStringLiteral("SERVER=%S"),
                       QStringLiteral("LOCAL=%L"), QStringLiteral("QUIET")}
        << 0 << "Kelmora.exe" << "%SKelmora.exe" << "";
    QTest::newRow("install a client library")
        << QStringList{QStringLiteral("Install=libmysql.dll"), QStringLiteral("SERVER=%S"),
                       QStringLiteral("LOCAL=%L"), QStringLiteral("QUIET")}
        << 0 << "libmysql.dll" << "%Slibmysql.dll" << "";
    QTest::newRow("install a program the share lacks")
        << QStringList{QStringLiteral("Install=Kelmora-old.exe"), QStringLiteral("SERVER=%S"),
                       QStringLiteral("LOCAL=%L"), QStringLiteral("QUIET")}
        << 1 << "" << "" << "Install error code:2";
    QTest::newRow("redirection file naming the files share")
        << QStringList{QStringLiteral("Filesdircontents=%O"),
                       QStringLiteral("Filesdirname=%Lfiles/filesdir.txt"), QStringLiteral("QUIET")}
        << 0 << "files/filesdir.txt" << "=%O" << "";
}

void TestShare::installerJobsFromTheShare()
{
    QFETCH(QStringList, words);
    QFETCH(int, exitCode);
    QFETCH(QString, made);
    QFETCH(QString, madeFrom);
    QFETCH(QString, said);
    START_SHARE(share);
    const auto place = [&](QString text) {
        return text.replace(QStringLiteral("%S"), share.programs())
            .replace(QStringLiteral("%O"), ShareSite::withoutSlash(share.mount.path(Office)))
            .replace(QStringLiteral("%L"), share.site.local());
    };
    for (QString &word : words)
        word = place(word);

    const Run run = runInstaller(words);

    QVERIFY2(run.exitCode == exitCode, qPrintable(run.output));
    QVERIFY2(run.output.contains(said), qPrintable(run.output));
    if (made.isEmpty())
        return;
    const QString local = share.site.local() + made;
    if (madeFrom.startsWith(QLatin1Char('='))) {
        QCOMPARE(contentOf(local).split('\n').first().trimmed(), place(madeFrom.mid(1)).toUtf8());
        return;
    }
    QCOMPARE(contentOf(local), contentOf(place(madeFrom)));
    QCOMPARE(shown(mtimeOf(local)), shown(mtimeOf(place(madeFrom))));
}

void TestShare::usersToolOnTheShare_data()
{
    QTest::addColumn<QStringList>("words"); // after the verb: %F is the users file
    QTest::addColumn<QByteArray>("input");

    QTest::newRow("add a user") << QStringList{QStringLiteral("add"), QStringLiteral("%F"),
                                               QStringLiteral("anna")}
                                << QByteArray("Winter 2026\n");
    QTest::newRow("new password") << QStringList{QStringLiteral("password"), QStringLiteral("%F"),
                                                 QStringLiteral("demo")}
                                  << QByteArray("Spring 2027\n");
    QTest::newRow("test version on") << QStringList{QStringLiteral("testversion"),
                                                    QStringLiteral("%F"), QStringLiteral("demo"),
                                                    QStringLiteral("on")}
                                     << QByteArray();
    QTest::newRow("remove a user") << QStringList{QStringLiteral("remove"), QStringLiteral("%F"),
                                                  QStringLiteral("tester")}
                                   << QByteArray();
}

// The tool changes the file on the share exactly as it changes the same file on a local disk: its
// comments, other sections, line ends and foreign keys stay, byte for byte.
void TestShare::usersToolOnTheShare()
{
    QFETCH(QStringList, words);
    QFETCH(QByteArray, input);
    START_SHARE(share);
    const QString backing = share.site.machine().filesOfPrograms() + QStringLiteral("Users.data");
    QByteArray original = contentOf(backing);
    original.prepend("; Kelmora users - keep this line\r\n[Printers]\r\nDefault=Front desk\r\n");
    original.append("[Archive]\nKept=yes\r\n");
    QVERIFY(Machine::writeFile(backing, original));
    QVERIFY(TSambaServer::giveToShare(backing));
    QFile::setPermissions(backing, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                       | QFileDevice::ReadGroup);
    struct stat before {};
    QCOMPARE(::stat(QFile::encodeName(backing).constData(), &before), 0);
    const QString localCopy = share.site.machine().path(QStringLiteral("Users-local.data"));
    QVERIFY(Machine::writeFile(localCopy, original));
    const auto on = [&words](const QString &file) {
        QStringList filled = words;
        filled.replaceInStrings(QStringLiteral("%F"), file);
        return filled;
    };

    const ToolResult onShare = runUsersTool(on(share.usersFile()), input);
    const ToolResult onDisk = runUsersTool(on(localCopy), input);

    QVERIFY2(onShare.exitCode == 0, qPrintable(onShare.output));
    QCOMPARE(onDisk.exitCode, 0);
    const QByteArray changed = contentOf(backing);
    // A password is scrambled with its own salt each time: compare the lines around it.
    const auto withoutPasswords = [](const QByteArray &text) {
        QList<QByteArray> lines = text.split('\n');
        for (QByteArray &line : lines) {
            if (line.startsWith("Password="))
                line = "Password=<scrambled>";
        }
        return lines.join('\n');
    };
    QCOMPARE(withoutPasswords(changed), withoutPasswords(contentOf(localCopy)));
    QVERIFY(changed.startsWith("; Kelmora users - keep this line\r\n[Printers]\r\nDefault=Front desk\r\n"));
    QVERIFY(changed.contains("[Archive]\nKept=yes\r\n"));
    struct stat after {};
    QCOMPARE(::stat(QFile::encodeName(backing).constData(), &after), 0);
    // Only the owner: through smbnetfs a change of rights succeeds and does nothing, so the new
    // file keeps the share's create mask whatever the tool asks for.
    QCOMPARE(after.st_uid, before.st_uid);
}

// The server goes away while the installer copies a large build: the program in place and its
// backups stay as they were, the installer says why and ends with 1; once the server is back the
// next login installs the build.
void TestShare::usersFileHeldOpen_data()
{
    QTest::addColumn<int>("heldMs");
    QTest::addColumn<bool>("written");
    QTest::newRow("read elsewhere for a moment: written once it is free") << 700 << true;
    QTest::newRow("held open all along: in use, nothing changed") << 8000 << false;
}

// Another workstation reading the users file keeps it open, and the share refuses to replace an
// open file; the tool's own read is closed late by the client as well.
void TestShare::usersFileHeldOpen()
{
    QFETCH(int, heldMs);
    QFETCH(bool, written);
    START_SHARE(share);
    const QString backing = share.site.machine().filesOfPrograms() + QStringLiteral("Users.data");
    const QByteArray before = contentOf(backing);
    QVERIFY(before.contains("[tester]"));
    QProcess reader;
    reader.start(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), QStringLiteral("exec 3<\"$0\" && echo held && sleep \"$1\""),
                  share.usersFile(), QString::number(heldMs / 1000.0)});
    QVERIFY(reader.waitForReadyRead(10000));

    const ToolResult result = runUsersTool(
        {QStringLiteral("remove"), share.usersFile(), QStringLiteral("tester")});
    const QByteArray after = contentOf(backing);
    reader.kill();
    reader.waitForFinished();
    if (written) {
        QVERIFY2(result.exitCode == 0, qPrintable(result.output));
        QVERIFY(!after.contains("[tester]"));
        return;
    }
    QVERIFY2(result.exitCode != 0 && result.output.contains(QStringLiteral("file in use")),
             qPrintable(result.output));
    QCOMPARE(after, before);
    // No temporary copy is left beside it.
    const QStringList beside = QDir(QFileInfo(backing).path()).entryList(QDir::Files | QDir::Hidden);
    QCOMPARE(beside.filter(QStringLiteral("Users")), QStringList{QStringLiteral("Users.data")});
}

void TestShare::shareGoesAwayMidCopy()
{
    START_SHARE(share);
    const QString local = share.site.local();
    QVERIFY(Machine::writeFile(local + MainProgram, "the build in use", ReleaseTime));
    QVERIFY(Machine::writeFile(local + MainProgram + QStringLiteral(".X01"), "backup one"));
    QVERIFY(Machine::writeFile(local + MainProgram + QStringLiteral(".X02"), "backup two"));
    QFile big(share.site.programs() + MainProgram);
    QVERIFY(big.open(QIODevice::Append));
    const QByteArray block(1 << 20, 'k');
    for (int i = 0; i < 256; ++i)
        QCOMPARE(big.write(block), qint64(block.size()));
    big.close();
    QVERIFY(share.site.publishNewer(MainProgram, 21));
    const FolderState before = stateOf(local);
    const qint64 beforeBytes = [&] {
        qint64 sum = 0;
        for (const QFileInfo &info : QDir(local).entryInfoList(QDir::Files | QDir::Hidden))
            sum += info.size();
        return sum;
    }();

    QProcess installer;
    installer.setProcessChannelMode(QProcess::MergedChannels);
    installer.start(LauncherTest::installerProgram(),
                    {QStringLiteral("Install=Kelmora.exe"), QStringLiteral("SERVER=") + share.programs(),
                     QStringLiteral("LOCAL=") + local, QStringLiteral("QUIET")});
    // Stop the server once the copy has really begun.
    QElapsedTimer waited;
    waited.start();
    bool copying = false;
    while (!copying && waited.elapsed() < 60000 && installer.state() != QProcess::NotRunning) {
        qint64 sum = 0;
        for (const QFileInfo &info : QDir(local).entryInfoList(QDir::Files | QDir::Hidden))
            sum += info.size();
        copying = sum - beforeBytes > 8 << 20;
        if (!copying)
            QThread::msleep(2);
    }
    QVERIFY2(copying, "the copy did not begin, or ended before the server could be stopped");
    share.server.stop();
    const Run run = runInstaller({}, &installer);

    qInfo("The installer said: %s", qPrintable(run.output.trimmed()));
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.output.contains(QStringLiteral("Install error code:"))
                 && run.output.contains(MainProgram),
             qPrintable(run.output));
    QCOMPARE(stateOf(local), before);
    QCOMPARE(contentOf(local + MainProgram), QByteArray("the build in use"));
    QCOMPARE(contentOf(local + MainProgram + QStringLiteral(".X02")), QByteArray("backup two"));

    QString error;
    QVERIFY2(share.server.restart(error), qPrintable(error));
    auto window = logIn(share);
    QTRY_COMPARE_WITH_TIMEOUT(recordedStarts(share.site.recordFile()).size(), 1, 60000);
    QVERIFY(contentOf(local + MainProgram) == contentOf(share.site.programs() + MainProgram));
    QCOMPARE(contentOf(local + MainProgram + QStringLiteral(".X01")), QByteArray("the build in use"));
    QCOMPARE(contentOf(local + MainProgram + QStringLiteral(".X02")), QByteArray("backup one"));
}

void TestShare::deniedByTheShare_data()
{
    QTest::addColumn<bool>("programsDenied"); // else the users file
    QTest::addColumn<QString>("statusLine");  // of the login panel or the status line
    QTest::addColumn<QString>("warning");     // part of the warning shown

    QTest::newRow("users file the share denies")
        << false << "Cannot read the users file" << "Users.data (access denied)";
    QTest::newRow("programs folder the share denies") << true << "access denied" << "access denied";
}

void TestShare::deniedByTheShare()
{
    QFETCH(bool, programsDenied);
    QFETCH(QString, statusLine);
    QFETCH(QString, warning);
    START_SHARE(share);
    if (programsDenied) {
        // The settings name a share the workstation's login may not open.
        share.site.machine().writeSettings(ShareSite::withoutSlash(share.mount.path(Restricted)),
                                           ShareSite::withoutSlash(share.mount.path(Office)));
    } else {
        QVERIFY(QFile::setPermissions(share.site.machine().filesOfPrograms()
                                          + QStringLiteral("Users.data"),
                                      QFileDevice::Permissions()));
    }
    MessageCatcher catcher;

    auto window = logIn(share, {QStringLiteral("DEBUG")});

    const QString line = programsDenied ? textOf(*window, "Statuslab") : textOf(*window, "Startlab");
    qInfo("Status: %s; messages: %s", qPrintable(line), qPrintable(catcher.messages.join(QStringLiteral(" | "))));
    QVERIFY2(line.contains(statusLine), qPrintable(line));
    QVERIFY(!shown(*window, "Launchpnl"));
    const QString said = catcher.messages.join(QLatin1Char('\n')) + QLatin1Char('\n') + line
                         + QLatin1Char('\n') + LauncherTest::logText(*window);
    QVERIFY2(said.contains(warning), qPrintable(said));
}

QTEST_MAIN(TestShare)
#include "tst_share.moc"
