// The road of one launch end to end on a demo-like site: the real launcher window, the real
// installer run from the local folder, real programs started, and a users file managed by the
// real users tool.

#include "e2efixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace E2E;
using LauncherTest::logText;
using LauncherTest::recordedStarts;
using LauncherTest::shown;
using LauncherTest::textOf;

namespace {

using Files = QSet<QString>;

// What the site looks like before the launch under test.
enum Before { EmptyLocalFolder, AfterOneLaunch };
// What apply does to the site between the first launch and the launch under test.
enum Change { NoChange, NewerMainProgram, NewerLibrary, OtherFilesFolder };

struct Login {
    QString user;
    QString password;
};

// These match the users Site::makePrograms adds; only Tester was added with --test.
const Login Demo{QStringLiteral("demo"), QStringLiteral("kelmora")};
const Login Tester{QStringLiteral("tester"), QStringLiteral("kelmora-test")};

// A missing or unreadable file reads as "<missing>", so it differs from an empty file and two
// missing files compare equal.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The launcher logs every installer command line it runs.
int installerRuns(const TKelmoraStartfm &window)
{
    // Install runs and files-folder runs both count, so a first launch that installs three files
    // and writes the redirection gives 4.
    return int(logText(window).count(QStringLiteral("KelmoraInstaller Install="))
               + logText(window).count(QStringLiteral("KelmoraInstaller Filesdircontents=")));
}

// The window owns the launch: destroying the returned pointer closes it, which is why earlier
// launches live in inner scopes; callers wait with QTRY_ for what the click sets off.
std::unique_ptr<TKelmoraStartfm> logIn(const Site &site, const Login &login,
                                       const QStringList &params = {})
{
    auto window = LauncherTest::openLauncher(site.machine(), params);
    QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("Userlabed")), login.user);
    QTest::keyClicks(window->findChild<QLineEdit *>(QStringLiteral("Passworded")), login.password);
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Loginbtn")), Qt::LeftButton);
    return window;
}

QStringList credentials(const Login &login)
{
    return {QStringLiteral("User=") + login.user, QStringLiteral("Password=") + login.password};
}

// The expected start as recorded: the program path followed by "User=..." and "Password=..."
// words.
QJsonArray startRecord(const QString &program, const Login &login)
{
    QJsonArray record{program};
    for (const QString &word : credentials(login))
        record.append(word);
    return record;
}

// 21 days puts the new file after every build the site made; OtherFilesFolder creates a fresh
// folder and rewrites the settings to name it.
void apply(const Site &site, Change change)
{
    switch (change) {
    case NoChange:
        return;
    case NewerMainProgram:
        QVERIFY(site.publishNewer(QStringLiteral("Kelmora.exe"), 21));
        return;
    case NewerLibrary:
        QVERIFY(site.publishNewer(QStringLiteral("libmysql.dll"), 21));
        return;
    case OtherFilesFolder:
        site.setFilesFolder(site.machine().path(QStringLiteral("moved shared files")));
        return;
    }
}

} // namespace

class TestRoadEndToEnd : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void launch_data();
    void launch();
    void testUserChoosesTestBuild();
    void usersToolFileAcceptedByLauncher_data();
    void usersToolFileAcceptedByLauncher();
};

// Closing a launcher window between steps must not quit the application; the three variables are
// checked first because every test starts these programs.
void TestRoadEndToEnd::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    for (const char *variable : {"KELMORA_INSTALLER", "KELMORA_STANDIN", "KELMORA_USERS_TOOL"}) {
        QVERIFY2(QFileInfo(qEnvironmentVariable(variable)).isExecutable(),
                 qPrintable(QString::fromLatin1(variable) + QStringLiteral(" names a program")));
    }
}

// The enums travel as int columns; installed and backups are the exact files the launch may add or
// change in the local folder.
void TestRoadEndToEnd::launch_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("change");
    QTest::addColumn<Files>("installed");
    QTest::addColumn<Files>("backups");
    QTest::addColumn<bool>("redirectionWritten");

    const QString main = QStringLiteral("Kelmora.exe");
    const QString library = QStringLiteral("libmysql.dll");
    // Only the first launch copies everything; a backup appears only when an existing file is
    // replaced.
    QTest::newRow("first launch on an empty local folder")
        << int(EmptyLocalFolder) << int(NoChange)
        << Files{main, QStringLiteral("dbxmys.dll"), library} << Files{} << true;
    QTest::newRow("second launch, nothing newer")
        << int(AfterOneLaunch) << int(NoChange) << Files{} << Files{} << false;
    // The replaced main program is kept beside the new one as "Kelmora.exe.X01".
    QTest::newRow("newer main program on the server")
        << int(AfterOneLaunch) << int(NewerMainProgram) << Files{main}
        << Files{main + QStringLiteral(".X01")} << false;
    QTest::newRow("newer client library on the server")
        << int(AfterOneLaunch) << int(NewerLibrary) << Files{library}
        << Files{library + QStringLiteral(".X01")} << false;
    // Nothing is reinstalled, but the redirection file is written again to name the new folder.
    QTest::newRow("files folder changed")
        << int(AfterOneLaunch) << int(OtherFilesFolder) << Files{} << Files{} << true;
}

// Snapshots are taken after apply and just before the login, so only the launch under test counts
// as a change.
void TestRoadEndToEnd::launch()
{
    QFETCH(int, before);
    QFETCH(int, change);
    QFETCH(Files, installed);
    QFETCH(Files, backups);
    QFETCH(bool, redirectionWritten);
    Site site;
    QVERIFY(site.isValid());
    const QString redirection = site.local() + QStringLiteral("files/filesdir.txt");
    if (before == AfterOneLaunch) {
        auto first = logIn(site, Demo);
        QTRY_COMPARE(recordedStarts(site.recordFile()).size(), 1);
    }
    const QString previousFilesFolder = site.filesFolder();
    apply(site, Change(change));
    const FolderState localBefore = stateOf(site.local());
    const QByteArray redirectionBefore = contentOf(redirection);
    const qsizetype startsBefore = recordedStarts(site.recordFile()).size();

    auto window = logIn(site, Demo);

    // Exactly one new start, and it must be the local copy of the main program with Demo's
    // credentials.
    QTRY_COMPARE(recordedStarts(site.recordFile()).size(), startsBefore + 1);
    QCOMPARE(recordedStarts(site.recordFile()).last(),
             startRecord(site.local() + QStringLiteral("Kelmora.exe"), Demo));
    // An equal set means no unexpected file was touched: for the newer library that is just
    // libmysql.dll and libmysql.dll.X01.
    QCOMPARE(changedFiles(localBefore, stateOf(site.local())), installed + backups);
    for (const QString &file : installed)
        QCOMPARE(contentOf(site.local() + file), contentOf(site.programs() + file));
    // One installer run per installed file plus one when the redirection is written.
    QCOMPARE(installerRuns(*window), int(installed.size()) + (redirectionWritten ? 1 : 0));
    const QList<QByteArray> lines = contentOf(redirection).split('\n');
    // The first line always names the current files folder, whether or not this launch rewrote it.
    QCOMPARE(lines.first().trimmed(), QFile::encodeName(site.filesFolder()));
    if (!redirectionWritten)
        QCOMPARE(contentOf(redirection), redirectionBefore);
    // A changed files folder goes first; the folder named before is kept below it.
    if (change == OtherFilesFolder)
        QCOMPARE(lines.value(1).trimmed(), QFile::encodeName(previousFilesFolder));
}

// After a plain demo launch, a tester login copies both test builds locally (two installer runs)
// yet starts nothing until Newbtn is clicked.
void TestRoadEndToEnd::testUserChoosesTestBuild()
{
    Site site;
    QVERIFY(site.isValid());
    {
        auto plain = logIn(site, Demo);
        QTRY_COMPARE(recordedStarts(site.recordFile()).size(), 1);
    }
    const QString testBuild = site.programs() + QStringLiteral("Kelmora-test.exe");

    auto window = logIn(site, Tester);

    QTRY_VERIFY(shown(*window, "Newbtn"));
    for (const char *name : {"Kelmora-new.exe", "Kelmora-test.exe"}) {
        const QString file = QString::fromLatin1(name);
        QCOMPARE(contentOf(site.local() + file), contentOf(site.programs() + file));
    }
    QCOMPARE(installerRuns(*window), 2);
    // Test users choose by clicking: nothing has started by itself.
    QTest::qWait(500);
    QCOMPARE(recordedStarts(site.recordFile()).size(), 1);
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Newbtn")), Qt::LeftButton);
    // The later of the two test builds runs, from the programs folder.
    QTRY_COMPARE(recordedStarts(site.recordFile()).size(), 2);
    // The 14-day build starts straight from the programs folder, not from its local copy.
    QCOMPARE(recordedStarts(site.recordFile()).last(), startRecord(testBuild, Tester));
}

void TestRoadEndToEnd::usersToolFileAcceptedByLauncher_data()
{
    QTest::addColumn<QStringList>("commands"); // "verb user [arg]=password"; stdin after "="
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("testVersion");

    // Only the case of the first letter differs from the row above, so that row checks that
    // passwords are case-sensitive.
    QTest::newRow("added user logs in")
        << QStringList{QStringLiteral("add anna=Winter 2026")} << "anna" << "Winter 2026" << true
        << false;
    QTest::newRow("added user with a wrong password")
        << QStringList{QStringLiteral("add anna=Winter 2026")} << "anna" << "winter 2026" << false
        << false;
    QTest::newRow("new password replaces the old one")
        << QStringList{QStringLiteral("add anna=old"), QStringLiteral("password anna=new")}
        << "anna" << "new" << true << false;
    QTest::newRow("old password no longer accepted")
        << QStringList{QStringLiteral("add anna=old"), QStringLiteral("password anna=new")}
        << "anna" << "old" << false << false;
    QTest::newRow("removed user refused")
        << QStringList{QStringLiteral("add anna=pw"), QStringLiteral("remove anna")} << "anna"
        << "pw" << false << false;
    QTest::newRow("test version switched on")
        << QStringList{QStringLiteral("add anna=pw"), QStringLiteral("testversion anna on")}
        << "anna" << "pw" << true << true;
}

// For "add anna=Winter 2026" the arguments become ["add", users file, "anna"] and standard input
// "Winter 2026\n"; only the first '=' splits, and "remove anna" gets no input.
void TestRoadEndToEnd::usersToolFileAcceptedByLauncher()
{
    QFETCH(QStringList, commands);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(bool, testVersion);
    Site site;
    QVERIFY(site.isValid());
    for (const QString &command : commands) {
        const QString words = command.section(QLatin1Char('='), 0, 0);
        QStringList args = words.split(QLatin1Char(' '));
        args.insert(1, site.usersFile());
        const QByteArray input = command.contains(QLatin1Char('='))
                                     ? command.section(QLatin1Char('='), 1).toUtf8() + '\n'
                                     : QByteArray();
        const ToolResult result = runUsersTool(args, input);
        QVERIFY2(result.exitCode == 0, qPrintable(command + QStringLiteral(": ") + result.output));
    }
    // The log shown keeps the launcher from starting anything: only the login is under test.
    auto window = logIn(site, {user, password}, {QStringLiteral("DEBUG")});

    // Accepted logins show the launch panel with an empty Startlab; refused ones stay on the login
    // panel with the refusal text.
    QCOMPARE(shown(*window, "Launchpnl"), accepted);
    QCOMPARE(shown(*window, "Loginpnl"), !accepted);
    QCOMPARE(textOf(*window, "Startlab"),
             accepted ? QString() : QStringLiteral("Incorrect User/Password"));
    QCOMPARE(window->Showtestversion, testVersion);
}

QTEST_MAIN(TestRoadEndToEnd)
#include "tst_e2eroad.moc"
