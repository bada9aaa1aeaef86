// What the launcher starts and with which words, seen by a stand-in program that records its
// command line: planted as the installer, as the main program and as the test builds.

#include "launcherfixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace LauncherTest;

namespace {

// Fixed time given both to the server's Kelmora.exe in prepare and to the planted local copy, so
// the two carry the same time. The build ages in testUserChoosesABuildByClicking count back from
// it in seconds.
const QDateTime ServerTime(QDate(2026, 3, 2), QTime(9, 30));

// Users that prepare writes into the users file. The third field of the last entry is the same
// kind as the login tests' UseTestVersion rows: testUserChoosesABuildByClicking relies on it to
// make tess a test user (Showtestversion true). fay's password holds a blank for the quoting row
// of mainProgramCommandLine.
QList<UserEntry> users()
{
    return {
        {QStringLiteral("anna"), QStringLiteral("s3cret")},
        {QStringLiteral("fay"), QStringLiteral("pw fay")},
        {QStringLiteral("tess"), QStringLiteral("t"), QStringLiteral("1")},
    };
}

// Programs folder with Kelmora.exe and the users file; the settings name it.
void prepare(const Machine &machine, const QString &dataFolder = QString())
{
    // Written before the settings, so the programs folder they name already holds the users file
    // when the launcher opens.
    machine.writeUsers(users());
    QVERIFY(Machine::writeFile(machine.programs() + QStringLiteral("Kelmora.exe"), "server build",
                               ServerTime));
    // The settings name the programs folder without its trailing delimiter; installerCommandLine
    // writes them again when a row needs the folder as typed with the delimiter.
    machine.writeSettings(withoutDelimiter(machine.programs()), dataFolder);
    qputenv("KELMORA_STANDIN_OUT", QFile::encodeName(machine.path(QStringLiteral("runs.txt"))));
}

// The local copy is current, so the check installs nothing and the stand-in is what starts.
void plantCurrentMainProgram(const QString &local)
{
    QVERIFY(Machine::copyProgram(standinProgram(), local + QStringLiteral("Kelmora.exe"),
                                 ServerTime));
}

QList<QJsonArray> starts(const Machine &machine)
{
    return recordedStarts(machine.path(QStringLiteral("runs.txt")));
}

QJsonArray expectedStart(const QString &program, const QStringList &words)
{
    QJsonArray start{program};
    for (const QString &word : words)
        start.append(word);
    return start;
}

// findChild yields null when no timer has that object name, and the callers use the result at
// once, so the names passed here must match the window's timers.
QTimer *timer(const TKelmoraStartfm &window, const char *name)
{
    return window.findChild<QTimer *>(QString::fromLatin1(name));
}

} // namespace

class TestLauncherCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void installerCommandLine_data();
    void installerCommandLine();
    void installerInTheCurrentFolderIsNeverRun();
    void closingTheWindowDuringTheCheckStopsIt();
    void mainProgramCommandLine_data();
    void mainProgramCommandLine();
    void testUserChoosesABuildByClicking_data();
    void testUserChoosesABuildByClicking();
    void debugSuppressesTheAutomaticStart();
    void afterTheStartRequest_data();
    void afterTheStartRequest();
    void theLoginPanelStaysHiddenAfterALogin_data();
    void theLoginPanelStaysHiddenAfterALogin();
};

void TestLauncherCommandLine::initTestCase()
{
    // Several tests close the launcher window; without this the application would quit with the
    // first close and the remaining slots would not run.
    QApplication::setQuitOnLastWindowClosed(false);
    QVERIFY2(!standinProgram().isEmpty(), "KELMORA_STANDIN is set by the test's CMake file");
}

void TestLauncherCommandLine::installerCommandLine_data()
{
    QTest::addColumn<QString>("localName");
    QTest::addColumn<bool>("programsWithDelimiter");
    QTest::addColumn<QString>("dataFolder"); // below the machine's root; "" for none
    // Words of each installer start; %P programs folder as typed, %L local folder, %D data folder
    QTest::addColumn<QStringList>("expectedCalls");

    // After the placeholders are filled in, each template is split at '|' into separate words. For
    // example, a local folder "my local copies" yields the single word LOCAL=<root>/my local
    // copies/, blanks kept inside one word.
    const QString install = QStringLiteral("Install=Kelmora.exe|SERVER=%P|LOCAL=%L");
    // Expected only in the "shared data" row: that folder is created in installerCommandLine,
    // while "shared/none" never is, so that row expects the install start alone.
    const QString redirect = QStringLiteral("Filesdircontents=%D|Filesdirname=%Lfiles/filesdir.txt");
    QTest::newRow("local copy missing") << "local" << false << "" << QStringList{install};
    QTest::newRow("programs folder typed with delimiter") << "local" << true << ""
                                                          << QStringList{install};
    QTest::newRow("local folder with blanks") << "my local copies" << false << ""
                                              << QStringList{install};
    QTest::newRow("files folder to redirect to") << "local" << false << "shared data"
                                                 << QStringList{install, redirect};
    QTest::newRow("files folder that does not exist") << "local" << false << "shared/none"
                                                      << QStringList{install};
    // No start at all is expected for this row; instead installerCommandLine checks the log for
    // "installer not run".
    QTest::newRow("double quote in the local folder") << "loc\"al" << false << ""
                                                      << QStringList();
}

void TestLauncherCommandLine::installerCommandLine()
{
    QFETCH(QString, localName);
    QFETCH(bool, programsWithDelimiter);
    QFETCH(QString, dataFolder);
    QFETCH(QStringList, expectedCalls);
    Machine machine;
    machine.makeFolder(QStringLiteral("shared data"));
    // The data folder becomes an absolute path under the machine's root, or stays empty so
    // writeSettings is given no data folder.
    const QString data = dataFolder.isEmpty() ? QString() : machine.path(dataFolder);
    prepare(machine, data);
    const QString programs
        = programsWithDelimiter ? machine.programs() : withoutDelimiter(machine.programs());
    // Overrides the settings written by prepare, so %P is expected in exactly the form this row
    // typed, with or without the delimiter.
    machine.writeSettings(programs, data);
    const QString local = machine.makeFolder(localName);
    const QString installer = local + QStringLiteral("KelmoraInstaller");
    QVERIFY(Machine::copyProgram(standinProgram(), installer));

    // With DEBUG a login checks but starts nothing automatically. No local Kelmora.exe is planted,
    // so the only recorded starts are the installer's.
    auto window = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"),
                          {QStringLiteral("DEBUG")}, local);

    QList<QJsonArray> expected;
    // call is taken by value, so replace edits a copy and the row's templates stay as they are.
    for (QString call : expectedCalls) {
        call.replace(QStringLiteral("%P"), programs)
            .replace(QStringLiteral("%L"), local)
            .replace(QStringLiteral("%D"), data);
        expected.append(expectedStart(installer, call.split(QLatin1Char('|'))));
    }
    // Exact comparison: both the number and the order of installer starts must match.
    QCOMPARE(starts(machine), expected);
    if (expected.isEmpty())
        QVERIFY(logText(*window).contains(QStringLiteral("installer not run")));
}

void TestLauncherCommandLine::installerInTheCurrentFolderIsNeverRun()
{
    Machine machine;
    prepare(machine);
    // The installer is planted only in the current folder, never in machine.local(), where the log
    // says the launcher looks for it.
    const QString planted = machine.makeFolder(QStringLiteral("downloads"));
    QVERIFY(Machine::copyProgram(standinProgram(), planted + QStringLiteral("KelmoraInstaller")));
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(planted));

    auto window = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"),
                          {QStringLiteral("DEBUG")});
    // Restored right after the login, before any check can end the test, so later tests do not run
    // in the planted folder.
    QDir::setCurrent(previous);

    QCOMPARE(starts(machine), QList<QJsonArray>());
    QVERIFY(logText(*window).contains(QStringLiteral("Missing installer ") + machine.local()
                                      + QStringLiteral("KelmoraInstaller")));
    // The launcher goes on as after an installer run: the start button is offered.
    QVERIFY(shown(*window, "Startbtn"));
}

void TestLauncherCommandLine::closingTheWindowDuringTheCheckStopsIt()
{
    Machine machine;
    prepare(machine);
    // Two library files on the server alongside Kelmora.exe, so the check has downloads to
    // announce in Statuslab.
    for (const char *library : {"dbxmys.dll", "libmysql.dll"})
        QVERIFY(Machine::writeFile(machine.programs() + QString::fromLatin1(library), library));
    QVERIFY(Machine::copyProgram(standinProgram(),
                                 machine.local() + QStringLiteral("KelmoraInstaller")));
    auto window = openLauncher(machine, {QStringLiteral("DEBUG")});
    // The user closes the window as soon as the first download is announced.
    QTimer closer;
    // With interval 0 the timer fires whenever events are processed. The closer is stopped right
    // after LoginbtnClick returns, so the window can only close if the check keeps handling events
    // while it downloads.
    closer.setInterval(0);
    // The window is the context object, so the connection ends if the window is destroyed.
    connect(&closer, &QTimer::timeout, window.get(), [&window] {
        if (textOf(*window, "Statuslab").startsWith(QStringLiteral("Downloading")))
            window->close();
    });
    closer.start();

    window->findChild<QLineEdit *>(QStringLiteral("Userlabed"))->setText(QStringLiteral("anna"));
    window->findChild<QLineEdit *>(QStringLiteral("Passworded"))->setText(QStringLiteral("s3cret"));
    window->LoginbtnClick();
    closer.stop();

    QVERIFY(!window->isVisible());
    QCOMPARE(starts(machine), QList<QJsonArray>());
    // Exactly three occurrences are expected; any other count fails the test.
    QCOMPARE(logText(*window).count(QStringLiteral("Window closed, installer not run")), 3);
    // Closing must also leave no automatic start pending.
    QVERIFY(!timer(*window, "StartTimer")->isActive());
}

void TestLauncherCommandLine::mainProgramCommandLine_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QStringList>("expectedWords");

    QTest::newRow("no parameters") << QStringList() << "anna" << "s3cret"
                                   << words({"User=anna", "Password=s3cret"});
    // The launcher's own parameters keep their order and come before User= and Password=.
    QTest::newRow("launcher's parameters first")
        << words({"A", "B=2"}) << "anna" << "s3cret"
        << words({"A", "B=2", "User=anna", "Password=s3cret"});
    QTest::newRow("user name as typed") << QStringList() << "ANNA" << "s3cret"
                                        << words({"User=ANNA", "Password=s3cret"});
    QTest::newRow("password with a blank") << QStringList() << "fay" << "pw fay"
                                           << words({"User=fay", "Password=pw fay"});
    // A parameter holding a blank reaches the main program as one word, not split at the blank.
    QTest::newRow("parameter with a blank") << words({"Title=Day one"}) << "anna" << "s3cret"
                                            << words({"Title=Day one", "User=anna",
                                                           "Password=s3cret"});
    // It would take the user's words into itself; it is left out, the others go on.
    QTest::newRow("parameter with a double quote")
        << words({"odd\"param", "B=2"}) << "anna" << "s3cret"
        << words({"B=2", "User=anna", "Password=s3cret"});
}

void TestLauncherCommandLine::mainProgramCommandLine()
{
    QFETCH(QStringList, params);
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(QStringList, expectedWords);
    Machine machine;
    prepare(machine);
    plantCurrentMainProgram(machine.local());

    // No DEBUG here, so the automatic start runs after the login.
    auto window = loginAs(machine, user, password, params);

    // No click: a user without the test version starts at once.
    QTRY_COMPARE(starts(machine).size(), 1);
    QCOMPARE(starts(machine).first(),
             expectedStart(machine.local() + QStringLiteral("Kelmora.exe"), expectedWords));
    // The title is expected to show the full path of the local copy that was started.
    QCOMPARE(window->windowTitle(), machine.local() + QStringLiteral("Kelmora.exe"));
}

void TestLauncherCommandLine::testUserChoosesABuildByClicking_data()
{
    // A larger age means an older build. In "test build later" the new build is 60 s before the
    // server time and the test build is at it, so the test build is offered; equal ages pick the
    // new build.
    QTest::addColumn<int>("newAge");  // seconds before the server time; -1: no such build
    QTest::addColumn<int>("testAge");
    QTest::addColumn<QString>("offered"); // "" for no test version

    QTest::newRow("test build later") << 60 << 0 << "Kelmora-test.exe";
    QTest::newRow("new build later") << 0 << 60 << "Kelmora-new.exe";
    QTest::newRow("equal times choose new") << 0 << 0 << "Kelmora-new.exe";
    QTest::newRow("only the new build") << 0 << -1 << "";
    QTest::newRow("only the test build") << -1 << 0 << "";
}

void TestLauncherCommandLine::testUserChoosesABuildByClicking()
{
    QFETCH(int, newAge);
    QFETCH(int, testAge);
    QFETCH(QString, offered);
    Machine machine;
    prepare(machine);
    plantCurrentMainProgram(machine.local());
    const QString newBuild = machine.programs() + QStringLiteral("Kelmora-new.exe");
    const QString testBuild = machine.programs() + QStringLiteral("Kelmora-test.exe");
    if (newAge >= 0)
        QVERIFY(Machine::copyProgram(standinProgram(), newBuild, ServerTime.addSecs(-newAge)));
    if (testAge >= 0)
        QVERIFY(Machine::copyProgram(standinProgram(), testBuild, ServerTime.addSecs(-testAge)));

    auto window = loginAs(machine, QStringLiteral("tess"), QStringLiteral("t"));

    // tess is a test user, so no automatic start is set up and the choice waits for a click.
    QVERIFY(window->Showtestversion);
    QVERIFY(!timer(*window, "StartTimer")->isActive());
    QVERIFY(shown(*window, "Startbtn"));
    // Testprog holds the full path of the offered build, or stays empty when only one of the two
    // builds exists.
    QCOMPARE(window->Testprog, offered.isEmpty() ? QString() : machine.programs() + offered);
    QCOMPARE(shown(*window, "Newbtn"), !offered.isEmpty());
    if (offered.isEmpty())
        return;

    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Newbtn")), Qt::LeftButton);
    QTRY_COMPARE(starts(machine).size(), 1);
    // Started from the programs folder itself, with the same words as the main program.
    QCOMPARE(starts(machine).first(),
             expectedStart(machine.programs() + offered, words({"User=tess", "Password=t"})));
    // chopped(4) drops ".exe", so the expected status reads "Starting Kelmora-test" or "Starting
    // Kelmora-new".
    QCOMPARE(textOf(*window, "Statuslab"), QStringLiteral("Starting ") + offered.chopped(4));
    // Both buttons are disabled once a build starts, so a second click cannot start another.
    QVERIFY(!window->findChild<QWidget *>(QStringLiteral("Startbtn"))->isEnabled());
    QVERIFY(!window->findChild<QWidget *>(QStringLiteral("Newbtn"))->isEnabled());
}

void TestLauncherCommandLine::debugSuppressesTheAutomaticStart()
{
    Machine machine;
    prepare(machine);
    plantCurrentMainProgram(machine.local());

    // Lower-case "debug" must suppress the automatic start just as DEBUG does.
    auto window = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"),
                          {QStringLiteral("debug")});

    QVERIFY(!timer(*window, "StartTimer")->isActive());
    QVERIFY(window->findChild<QWidget *>(QStringLiteral("Startbtn"))->isEnabled());
    // The log shows the paths, times and decisions, never the password.
    const QString log = logText(*window);
    QVERIFY(log.contains(QStringLiteral("Local ") + machine.local() + QStringLiteral("Kelmora.exe")));
    QVERIFY(log.contains(QStringLiteral("Server ") + machine.programs()
                         + QStringLiteral("Kelmora.exe")));
    QVERIFY(log.contains(QStringLiteral(" FALSE")));
    // The password must not appear anywhere in the debug log.
    QVERIFY(!log.contains(QStringLiteral("s3cret")));

    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Startbtn")), Qt::LeftButton);
    QTRY_COMPARE(starts(machine).size(), 1);
    // The launcher's "debug" parameter is passed on as the first word, ahead of the login words.
    QCOMPARE(starts(machine).first(),
             expectedStart(machine.local() + QStringLiteral("Kelmora.exe"),
                           words({"debug", "User=anna", "Password=s3cret"})));
    // With the log shown the window stays for reading.
    QTRY_VERIFY_WITH_TIMEOUT(!timer(*window, "Closetimer")->isActive(), 10000);
    QVERIFY(window->isVisible());
}

void TestLauncherCommandLine::afterTheStartRequest_data()
{
    QTest::addColumn<QString>("localCopy"); // "program", "none", or "not runnable"
    QTest::addColumn<bool>("openSettings");
    QTest::addColumn<bool>("closes");
    QTest::addColumn<QString>("status");

    QTest::newRow("started: the launcher closes") << "program" << false << true
                                                  << "Starting Kelmora";
    QTest::newRow("started, settings opened: stays") << "program" << true << false
                                                     << "Starting Kelmora";
    QTest::newRow("start failed: stays with the reason") << "none" << false << false
                                                         << "Cannot start Kelmora (file not found)";
    // Opened as a document it would start without the user's words and pass for a start.
    QTest::newRow("local copy without the execute bit") << "not runnable" << false << false
                                                        << "Cannot start Kelmora (not a program)";
}

void TestLauncherCommandLine::afterTheStartRequest()
{
    QFETCH(QString, localCopy);
    QFETCH(bool, openSettings);
    QFETCH(bool, closes);
    QFETCH(QString, status);
    Machine machine;
    prepare(machine);
    if (localCopy != QLatin1String("none"))
        plantCurrentMainProgram(machine.local());
    if (localCopy == QLatin1String("not runnable"))
        QVERIFY(QFile::setPermissions(machine.local() + QStringLiteral("Kelmora.exe"),
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));

    auto window = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"));
    QTimer *closetimer = timer(*window, "Closetimer");
    // Waits until Closetimer runs, which marks that the start request has been made in every row.
    QTRY_VERIFY(closetimer->isActive());
    // Opening the settings after the start must keep the window from closing.
    if (openSettings)
        QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Configlab")),
                          Qt::LeftButton);
    QCOMPARE(textOf(*window, "Statuslab"), status);

    // Up to 10 s for Closetimer to finish before the window's visibility is judged.
    QTRY_VERIFY_WITH_TIMEOUT(!closetimer->isActive(), 10000);
    QTRY_COMPARE(window->isVisible(), !closes);
    // Only a runnable local copy leaves a record; a failed start records nothing.
    QCOMPARE(starts(machine).size(), localCopy == QLatin1String("program") ? 1 : 0);
}

void TestLauncherCommandLine::theLoginPanelStaysHiddenAfterALogin_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("pause"); // the folder re-typed and left to the typing pause, not Enter

    QTest::newRow("Enter in the programs folder box") << "anna" << "s3cret" << false;
    QTest::newRow("programs folder typed again") << "anna" << "s3cret" << true;
    QTest::newRow("test user, Enter in the programs folder box") << "tess" << "t" << false;
}

// Update Configuration and a programs folder checked again find the users file once more: the
// login must not come back, nor a second login start the main program a second time.
void TestLauncherCommandLine::theLoginPanelStaysHiddenAfterALogin()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, pause);
    Machine machine;
    prepare(machine);
    plantCurrentMainProgram(machine.local());
    // New and test builds with the same time as the server copy; by the "equal times choose new"
    // rule, tess is offered Kelmora-new.exe.
    QVERIFY(Machine::copyProgram(standinProgram(),
                                 machine.programs() + QStringLiteral("Kelmora-new.exe"), ServerTime));
    QVERIFY(Machine::copyProgram(standinProgram(),
                                 machine.programs() + QStringLiteral("Kelmora-test.exe"), ServerTime));
    const bool testUser = user == QLatin1String("tess");
    auto window = loginAs(machine, user, password);
    // A test user gets no automatic start, so the offered build is started by a click; either way
    // exactly one start follows.
    if (testUser)
        QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Newbtn")), Qt::LeftButton);
    QTRY_COMPARE(starts(machine).size(), 1);

    // Update Configuration shows the location panel with the programs folder box.
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Configlab")), Qt::LeftButton);
    QVERIFY(shown(*window, "Locationpnl"));
    auto *folder = window->findChild<QLineEdit *>(QStringLiteral("Foldered"));
    if (pause) {
        // Appending a delimiter changes the text without changing the folder; waiting until
        // Foldertimer is no longer active lets the typing pause run out.
        folder->setText(folder->text() + QLatin1Char('/'));
        QTRY_VERIFY(!window->findChild<QTimer *>(QStringLiteral("Foldertimer"))->isActive());
    } else {
        // Return in the folder box checks the folder at once, without the pause.
        QTest::keyClick(folder, Qt::Key_Return);
    }
    // Finding the users file again must not bring the login panel back.
    QVERIFY(!shown(*window, "Loginpnl"));
    QVERIFY(shown(*window, "Launchpnl"));

    // Enter in the password box, still holding the words of the first login.
    QTest::keyClick(window->findChild<QLineEdit *>(QStringLiteral("Passworded")), Qt::Key_Return);
    // A second login, called directly after Return in the password box, with the first login's
    // words still in the boxes.
    window->LoginbtnClick();
    QVERIFY(!shown(*window, "Loginpnl"));
    // Both start buttons stay disabled and no new StartTimer runs, so nothing is ready to start a
    // second time.
    QVERIFY(!window->findChild<QWidget *>(QStringLiteral("Startbtn"))->isEnabled());
    QVERIFY(!window->findChild<QWidget *>(QStringLiteral("Newbtn"))->isEnabled());
    QVERIFY(!timer(*window, "StartTimer")->isActive());
    // Long enough for an automatic start (200 ms) to have run.
    QTest::qWait(1000);
    QCOMPARE(starts(machine).size(), 1);
}

// Creates the application and runs every private slot in declaration order; each _data slot
// supplies the rows for the test of the same name.
QTEST_MAIN(TestLauncherCommandLine)
#include "tst_launchercommandline.moc"
