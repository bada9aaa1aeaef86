// The road of one launch with the real installer: local copies brought up to date from the
// programs folder, the redirection file kept in step, and the main program started.

#include "common/hold/programhold.h"
#include "launcherfixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QPlainTextEdit>
#include <QTest>

using namespace LauncherTest;

namespace {

// The time given to every server copy; local copies are dated from it by fixed offsets, so
// "older", "equal" and "newer" never depend on when the test runs.
const QDateTime ServerTime(QDate(2026, 3, 2), QTime(9, 30));

// How a local copy is dated against its server copy; the values index the offsets array in
// localCopiesBroughtUpToDate, so their order matters.
enum LocalState { Missing, Older, Equal, Newer };

// The first user has only a name and a password; the second has a third field, and
// testBuildsOnlyForTestUsers expects that user to be treated as a test user.
QList<UserEntry> users()
{
    return {
        {QStringLiteral("anna"), QStringLiteral("s3cret")},
        {QStringLiteral("tess"), QStringLiteral("t"), QStringLiteral("1")},
    };
}

// Returns the literal "<missing>" when the file cannot be opened, so one QCOMPARE tells an absent
// file apart from an empty one.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The users file, the installer in the local folder and the settings naming both folders.
void prepare(const Machine &machine, const QString &local, const QString &dataFolder = QString())
{
    machine.writeUsers(users());
    // The programs folder is written without its trailing delimiter, as a user would type it; an
    // empty dataFolder leaves the files folder unset.
    machine.writeSettings(withoutDelimiter(machine.programs()), dataFolder);
    // The installer goes into the folder given, which is not always machine.local():
    // theRoadOfOneLaunch passes a folder whose name holds spaces.
    QVERIFY(Machine::copyProgram(installerProgram(), local + QStringLiteral("KelmoraInstaller")));
    // Whatever the launcher starts records its command lines in runs.txt at this path, and
    // recordedStarts later reads the same file.
    qputenv("KELMORA_STANDIN_OUT", QFile::encodeName(machine.path(QStringLiteral("runs.txt"))));
}

// The bytes of a file as text: UTF-8 where they are valid UTF-8, else Latin-1 (which keeps a
// damaged file's "?" visible).
QString textOf(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringConverter::Utf8);
    // Decoding comes first because the decoder's error flag is only known once the whole array has
    // been read; the decoded text is dropped if it was invalid.
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? QString::fromLatin1(bytes) : text;
}

// A Turkish UTF-8 locale for the programs the launcher starts: the system's, or else one compiled
// with localedef into aFolder, which aLocpath then names (for LOCPATH). False with the reason when
// this machine cannot have one.
bool turkishlocale(const QString &aFolder, QByteArray &aLocpath, QString &aWhy)
{
    // A probe counts as working only if `locale charmap` ends within 30 seconds, writes nothing to
    // standard error, where a warning about an unknown locale would appear, and prints UTF-8.
    const auto works = [](const QByteArray &locpath) {
        QProcess probe;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LC_ALL"), QStringLiteral("tr_TR.UTF-8"));
        // LOCPATH is added only for a compiled folder; an empty value means the system's own
        // locales.
        if (!locpath.isEmpty())
            env.insert(QStringLiteral("LOCPATH"), QFile::decodeName(locpath));
        probe.setProcessEnvironment(env);
        probe.start(QStringLiteral("locale"), {QStringLiteral("charmap")});
        return probe.waitForFinished(30000) && probe.readAllStandardError().isEmpty()
               && probe.readAllStandardOutput().trimmed() == "UTF-8";
    };
    // The system locale is tried first, so localedef runs only where it is needed.
    if (works(QByteArray()))
        return true;
    QProcess make;
    // Compiles into aFolder/tr_TR.UTF-8, a folder named like the locale, which is where LOCPATH
    // lookups go.
    make.start(QStringLiteral("localedef"),
               {QStringLiteral("-i"), QStringLiteral("tr_TR"), QStringLiteral("-f"),
                QStringLiteral("UTF-8"), aFolder + QStringLiteral("/tr_TR.UTF-8")});
    // Five minutes are allowed because compiling a locale can be slow; this branch is also taken
    // when localedef cannot be started at all.
    if (!make.waitForFinished(300000)) {
        aWhy = QStringLiteral("tr_TR.UTF-8 is not installed, and localedef (package libc-bin) "
                              "cannot run to make it");
        return false;
    }
    // Set before the second probe, which needs the folder in its environment.
    aLocpath = QFile::encodeName(aFolder);
    if (works(aLocpath))
        return true;
    // localedef ran, but the locale still does not work; its standard error is added to the
    // reason, which the test hands to QSKIP.
    aWhy = QStringLiteral("tr_TR.UTF-8 is not installed, and localedef cannot make it (the "
                          "locale sources come with the package locales): ")
           + QString::fromLocal8Bit(make.readAllStandardError());
    return false;
}

// The locale of the programs started while it lives.
class ChildLocale
{
public:
    explicit ChildLocale(const QByteArray &locpath)
    {
        // For each variable, both its value and whether it was set are saved, because a variable
        // that was unset must be unset again, not set to empty.
        for (const char *name : {"LANG", "LC_ALL", "LOCPATH"})
            pSaved.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv("LANG", "tr_TR.UTF-8");
        // LC_ALL takes precedence over any LC_* category a child might inherit, so the children
        // run under Turkish rules whatever the parent had.
        qputenv("LC_ALL", "tr_TR.UTF-8");
        if (!locpath.isEmpty())
            qputenv("LOCPATH", locpath);
    }
    // Restores every saved variable; one that was unset before is removed rather than left empty.
    ~ChildLocale()
    {
        for (const Saved &saved : pSaved) {
            if (saved.set)
                qputenv(saved.name, saved.value);
            else
                qunsetenv(saved.name);
        }
    }

private:
    struct Saved {
        // Points at a string literal from the constructor's list, which lives for the whole
        // program.
        const char *name;
        QByteArray value;
        bool set;
    };
    QList<Saved> pSaved;
};

} // namespace

class TestLauncherRoad : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void localCopiesBroughtUpToDate_data();
    void localCopiesBroughtUpToDate();
    void testBuildsOnlyForTestUsers_data();
    void testBuildsOnlyForTestUsers();
    void redirectionFileKeptInStep_data();
    void redirectionFileKeptInStep();
    void theRoadOfOneLaunch();
    void aHeldProgramWaitsForANewerBuild_data();
    void aHeldProgramWaitsForANewerBuild();
    void aFilesFolderOutsideTheCodePageIsRedirectedOnce_data();
    void aFilesFolderOutsideTheCodePageIsRedirectedOnce();
    void theJobsUnderATurkishLocale();
};

// The launcher windows are closed or hidden in several tests; without this, the last one closing
// would make the application quit between tests.
void TestLauncherRoad::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    // Both programs must be runnable before any row starts; otherwise every later failure would
    // seem to come from the launcher.
    QVERIFY2(QFileInfo(installerProgram()).isExecutable(),
             "KELMORA_INSTALLER names the built installer");
    QVERIFY2(QFileInfo(standinProgram()).isExecutable(), "KELMORA_STANDIN names the stand-in");
}

void TestLauncherRoad::localCopiesBroughtUpToDate_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("localState");
    QTest::addColumn<bool>("installed");

    // Only a missing or older local copy is installed; an equal or newer one is kept. The library
    // rows check that other files are compared the same way as the main program.
    QTest::newRow("main program missing") << "Kelmora.exe" << int(Missing) << true;
    QTest::newRow("main program older") << "Kelmora.exe" << int(Older) << true;
    QTest::newRow("main program as old") << "Kelmora.exe" << int(Equal) << false;
    QTest::newRow("main program newer") << "Kelmora.exe" << int(Newer) << false;
    QTest::newRow("library missing") << "dbxmys.dll" << int(Missing) << true;
    QTest::newRow("library older") << "libmysql.dll" << int(Older) << true;
    QTest::newRow("library as old") << "libmysql.dll" << int(Equal) << false;
}

void TestLauncherRoad::localCopiesBroughtUpToDate()
{
    QFETCH(QString, file);
    QFETCH(int, localState);
    QFETCH(bool, installed);
    Machine machine;
    prepare(machine, machine.local());
    // The server's main program is always present, and for a library row a local main program of
    // the same time is written too, so only the row's file can be downloaded.
    QVERIFY(Machine::writeFile(machine.programs() + QStringLiteral("Kelmora.exe"), "server main",
                               ServerTime));
    if (file != QStringLiteral("Kelmora.exe"))
        QVERIFY(Machine::writeFile(machine.local() + QStringLiteral("Kelmora.exe"), "local main",
                                   ServerTime));
    const QString server = machine.programs() + file;
    const QString local = machine.local() + file;
    QVERIFY(Machine::writeFile(server, "server copy of " + file.toUtf8(), ServerTime));
    // Seconds added to ServerTime, indexed by LocalState: Older is one hour earlier and Newer one
    // hour later; the slot for Missing is never read.
    const int offsets[] = {0, -3600, 0, 3600};
    if (localState != Missing)
        QVERIFY(Machine::writeFile(local, "local copy", ServerTime.addSecs(offsets[localState])));

    // DEBUG makes the log visible, and the log is where the downloads are checked below.
    auto window = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"),
                          {QStringLiteral("DEBUG")});

    QVERIFY(shown(*window, "Launchpnl"));
    // Example: for "library older", libmysql.dll is dated 3600 seconds before the server copy, so
    // it is installed, holds the server's bytes, and the old bytes move to libmysql.dll.X01.
    QCOMPARE(contentOf(local), installed ? contentOf(server) : QByteArray("local copy"));
    // The copy replaced by an install is kept as the newest backup.
    const bool backedUp = installed && localState != Missing;
    QCOMPARE(contentOf(local + QStringLiteral(".X01")),
             backedUp ? QByteArray("local copy") : QByteArray("<missing>"));
    QCOMPARE(logText(*window).contains(QStringLiteral("Downloading ") + file), installed);
    // An empty status line means the check ended without a complaint.
    QCOMPARE(textOf(*window, "Statuslab"), QString());
}

void TestLauncherRoad::testBuildsOnlyForTestUsers_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("testUser");

    QTest::newRow("test user") << "tess" << "t" << true;
    QTest::newRow("plain user") << "anna" << "s3cret" << false;
}

void TestLauncherRoad::testBuildsOnlyForTestUsers()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, testUser);
    Machine machine;
    prepare(machine, machine.local());
    // The main program is equal on both sides, so only the two extra builds decide what is copied;
    // the -test build is dated one minute later than the rest.
    QVERIFY(Machine::writeFile(machine.programs() + QStringLiteral("Kelmora.exe"), "main",
                               ServerTime));
    QVERIFY(Machine::writeFile(machine.local() + QStringLiteral("Kelmora.exe"), "main",
                               ServerTime));
    QVERIFY(Machine::writeFile(machine.programs() + QStringLiteral("Kelmora-new.exe"), "new",
                               ServerTime));
    QVERIFY(Machine::writeFile(machine.programs() + QStringLiteral("Kelmora-test.exe"), "test",
                               ServerTime.addSecs(60)));

    auto window = loginAs(machine, user, password, {QStringLiteral("DEBUG")});

    // Both extra builds reach the local folder only for the test user; the plain user gets
    // neither.
    for (const char *name : {"Kelmora-new.exe", "Kelmora-test.exe"})
        QCOMPARE(QFileInfo::exists(machine.local() + QString::fromLatin1(name)), testUser);
    QCOMPARE(shown(*window, "Newbtn"), testUser);
    // Testprog names the server's test build for the test user and stays empty for the plain user.
    QCOMPARE(window->Testprog,
             testUser ? machine.programs() + QStringLiteral("Kelmora-test.exe") : QString());
}

void TestLauncherRoad::redirectionFileKeptInStep_data()
{
    QTest::addColumn<QByteArray>("before"); // "<none>": no file; %D: the files folder
    QTest::addColumn<bool>("dataFolderSet");
    QTest::addColumn<bool>("rewritten");

    // A file is rewritten when it is absent or names another folder; it is left alone when it
    // names the same folder in other letter case, and when no files folder is set at all.
    QTest::newRow("no redirection file yet") << QByteArray("<none>") << true << true;
    QTest::newRow("another folder named") << QByteArray("/old/shared\r\nForward=x\r\n") << true
                                          << true;
    QTest::newRow("same folder in other letter case") << QByteArray("%U\r\nForward=x\r\n")
                                                      << true << false;
    QTest::newRow("no files folder set") << QByteArray("/old/shared\r\n") << false << false;
}

void TestLauncherRoad::redirectionFileKeptInStep()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, dataFolderSet);
    QFETCH(bool, rewritten);
    Machine machine;
    // The files folder is created, so it exists, and it is stored without a trailing delimiter,
    // the form the redirection file's first line is compared against.
    const QString data = withoutDelimiter(machine.makeFolder(QStringLiteral("shared data")));
    prepare(machine, machine.local(), dataFolderSet ? data : QString());
    QVERIFY(Machine::writeFile(machine.programs() + QStringLiteral("Kelmora.exe"), "main",
                               ServerTime));
    QVERIFY(Machine::writeFile(machine.local() + QStringLiteral("Kelmora.exe"), "main",
                               ServerTime));
    // The redirection file checked here lives in the local folder's files subfolder.
    const QString redirection = machine.makeFolder(QStringLiteral("local/files"))
                                + QStringLiteral("filesdir.txt");
    if (before != "<none>") {
        // %U becomes the files folder in upper case, so this row passes only if the comparison
        // ignores letter case.
        before.replace("%U", QFile::encodeName(data.toUpper()));
        QVERIFY(Machine::writeFile(redirection, before));
    }

    auto window = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"),
                          {QStringLiteral("DEBUG")});

    // "Download filesdir" in the log is the launcher's mark for a rewrite.
    QCOMPARE(logText(*window).contains(QStringLiteral("Download filesdir")), rewritten);
    const QByteArray after = contentOf(redirection);
    if (!rewritten) {
        // When nothing is rewritten, the bytes stay exactly as they were, and an absent file stays
        // absent.
        QCOMPARE(after, before == "<none>" ? QByteArray("<missing>") : before);
        return;
    }
    // Only the first line is compared, trimmed, so its CRLF ending does not matter; a further line
    // such as "Forward=x" must still be there after the rewrite.
    const QList<QByteArray> lines = after.split('\n');
    QCOMPARE(lines.first().trimmed(), QFile::encodeName(data));
    if (before.contains("Forward=x"))
        QVERIFY(after.contains("Forward=x"));
}

void TestLauncherRoad::theRoadOfOneLaunch()
{
    Machine machine;
    // A local folder with a space in its name, used instead of machine.local(), with its own files
    // subfolder for the redirection file.
    const QString local = machine.makeFolder(QStringLiteral("my local copies"));
    machine.makeFolder(QStringLiteral("my local copies/files"));
    const QString data = withoutDelimiter(machine.makeFolder(QStringLiteral("shared data")));
    prepare(machine, local, data);
    // A runnable program serves as the server's main program, so the launch leaves a record in
    // runs.txt.
    QVERIFY(Machine::copyProgram(standinProgram(), machine.programs() + QStringLiteral("Kelmora.exe"),
                                 ServerTime));
    for (const char *library : {"dbxmys.dll", "libmysql.dll"})
        QVERIFY(Machine::writeFile(machine.programs() + QString::fromLatin1(library), library,
                                   ServerTime));
    // A local library 30 days older than the server's is installed and kept as .X01; dbxmys.dll
    // has no local copy and is simply installed.
    QVERIFY(Machine::writeFile(local + QStringLiteral("libmysql.dll"), "old",
                               ServerTime.addDays(-30)));

    // "Mode=day one" holds a space inside one parameter; the expected command line shows it
    // arrives as a single argument.
    auto window = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"),
                          {QStringLiteral("Mode=day one")}, local);

    for (const char *name : {"Kelmora.exe", "dbxmys.dll", "libmysql.dll"}) {
        const QString file = QString::fromLatin1(name);
        QCOMPARE(contentOf(local + file), contentOf(machine.programs() + file));
    }
    QCOMPARE(contentOf(local + QStringLiteral("libmysql.dll.X01")), QByteArray("old"));
    QCOMPARE(contentOf(local + QStringLiteral("files/filesdir.txt")).split('\n').first().trimmed(),
             QFile::encodeName(data));

    // The start happens asynchronously, so QTRY waits for it; exactly one start must be recorded.
    QTRY_COMPARE(recordedStarts(machine.path(QStringLiteral("runs.txt"))).size(), 1);
    const QJsonArray start = recordedStarts(machine.path(QStringLiteral("runs.txt"))).first();
    // The expected command line is the local main program, then the launcher's own parameters,
    // then User= and Password= from the login.
    QJsonArray expected{local + QStringLiteral("Kelmora.exe")};
    for (const QString &word : words({"Mode=day one", "User=anna", "Password=s3cret"}))
        expected.append(word);
    QCOMPARE(start, expected);
    // After starting the program the launcher hides itself; up to 10 seconds are allowed.
    QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 10000);
}

void TestLauncherRoad::aHeldProgramWaitsForANewerBuild_data()
{
    QTest::addColumn<int>("serverOffset");
    QTest::addColumn<QByteArray>("holdFile");
    QTest::addColumn<bool>("localCopy");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("logged");

    // The hold names the server build's time in UTC with milliseconds; a serverOffset of 0 gives a
    // server copy of exactly that time.
    const QByteArray held("Kelmora.exe=2026-03-02T09:30:00.000Z\n");
    QTest::newRow("server still has the build rolled back from")
        << 0 << held << true << false << QStringLiteral("Held Kelmora.exe: not installed");
    QTest::newRow("server has a newer build")
        << 3600 << held << true << true << QStringLiteral("Held Kelmora.exe released");
    QTest::newRow("damaged hold file holds nothing")
        << 0 << QByteArray("Kelmora.exe=yesterday\n") << true << true
        << QStringLiteral("Damaged hold file, nothing held");
    // A hold on another file leaves the main program free, so it downloads as usual.
    QTest::newRow("another program held")
        << 0 << QByteArray("dbxmys.dll=2026-03-02T09:30:00Z\n") << true << true
        << QStringLiteral("Downloading Kelmora.exe");
    // The hold keeps an older build in place; without any copy nothing could start.
    QTest::newRow("held, local copy missing")
        << 0 << held << false << true
        << QStringLiteral("Held Kelmora.exe, but the local copy is missing");
}

// A program rolled back at the workstation stays at that build until the server has a newer one.
void TestLauncherRoad::aHeldProgramWaitsForANewerBuild()
{
    QFETCH(int, serverOffset);
    QFETCH(QByteArray, holdFile);
    QFETCH(bool, localCopy);
    QFETCH(bool, installed);
    QFETCH(QString, logged);
    Machine machine;
    prepare(machine, machine.local());
    // The hold names the server's build in UTC, as the installer writes it.
    const QDateTime rolledBackFrom = QDateTime(ServerTime.date(), ServerTime.time(), Qt::UTC);
    // The server copy is dated rolledBackFrom plus the row's offset: 0 matches the hold, and 3600
    // is a newer build.
    QVERIFY(Machine::copyProgram(standinProgram(), machine.programs() + QStringLiteral("Kelmora.exe"),
                                 rolledBackFrom.addSecs(serverOffset)));
    // The local copy is a week older than the server's, so without a hold it would be replaced.
    if (localCopy)
        QVERIFY(Machine::writeFile(machine.local() + QStringLiteral("Kelmora.exe"), "restored",
                                   rolledBackFrom.addDays(-7)));
    QVERIFY(Machine::writeFile(Kelmora::holdfilename(machine.local()), holdFile));

    auto window = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"),
                          {QStringLiteral("DEBUG")});

    QVERIFY(shown(*window, "Launchpnl"));
    QCOMPARE(contentOf(machine.local() + QStringLiteral("Kelmora.exe")),
             installed ? contentOf(machine.programs() + QStringLiteral("Kelmora.exe"))
                       : QByteArray("restored"));
    // The whole log goes into the failure message, so a wrong decision can be read directly.
    QVERIFY2(logText(*window).contains(logged), qPrintable(logText(*window)));

    // The install that follows a newer build ends the hold.
    QList<Kelmora::THold> holds;
    QString error;
    // An unreadable hold file counts as holding nothing. Example: in "server has a newer build"
    // the install must end the hold, so heldfrom gives an invalid time; in the first row the hold
    // stays valid.
    const bool readable = Kelmora::readholds(machine.local(), holds, error);
    QCOMPARE(readable && Kelmora::heldfrom(holds, QStringLiteral("Kelmora.exe")).isValid(),
             !installed);
    if (!installed)
        return;
    // What was installed is there to start.
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Startbtn")), Qt::LeftButton);
    QCOMPARE(textOf(*window, "Statuslab"), QStringLiteral("Starting Kelmora"));
    QTRY_COMPARE(recordedStarts(machine.path(QStringLiteral("runs.txt"))).size(), 1);
}

void TestLauncherRoad::aFilesFolderOutsideTheCodePageIsRedirectedOnce_data()
{
    QTest::addColumn<QByteArray>("before"); // "<none>": no file
    QTest::addColumn<QString>("kept");      // a further line that must stay readable

    // The first row has no file; the second has a file in the code page with a further line
    // holding a non-ASCII letter.
    QTest::newRow("no redirection file yet") << QByteArray("<none>") << QString();
    // Written in the code page: its line must come through the change of encoding.
    QTest::newRow("another folder, further line in the code page")
        << QByteArray("/old/shared\r\nForward=Z\xFCrich\r\n")
        << QStringLiteral("Forward=Z\u00FCrich");
}

// Windows-1252 has no "Ł": written in it, the name would come back as "?", never match, and be
// written again at every login.
void TestLauncherRoad::aFilesFolderOutsideTheCodePageIsRedirectedOnce()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, kept);
    Machine machine;
    // The files folder's name has letters that Windows-1252 cannot encode.
    const QString data = withoutDelimiter(machine.makeFolder(QStringLiteral("srv/\u0141\u00F3d\u017A")));
    prepare(machine, machine.local(), data);
    QVERIFY(Machine::writeFile(machine.programs() + QStringLiteral("Kelmora.exe"), "main",
                               ServerTime));
    QVERIFY(Machine::writeFile(machine.local() + QStringLiteral("Kelmora.exe"), "main",
                               ServerTime));
    const QString redirection = machine.makeFolder(QStringLiteral("local/files"))
                                + QStringLiteral("filesdir.txt");
    if (before != "<none>")
        QVERIFY(Machine::writeFile(redirection, before));

    auto first = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"),
                         {QStringLiteral("DEBUG")});
    // The first login must write the file, because it is absent or names another folder.
    QVERIFY(logText(*first).contains(QStringLiteral("Download filesdir")));
    const QByteArray written = contentOf(redirection);
    // textOf reads valid UTF-8 as such; the first line can equal the folder only if the file is
    // UTF-8, so the kept line must have been converted from the code page, not copied byte for
    // byte.
    const QStringList lines = textOf(written).split(QStringLiteral("\r\n"));
    QCOMPARE(lines.first(), data);
    if (!kept.isEmpty())
        QVERIFY2(lines.contains(kept), qPrintable(lines.join(QLatin1Char('|'))));
    // Closes the first window before the second login, so the two launchers never run side by
    // side.
    first.reset();

    // The next login finds its folder there and writes nothing.
    auto second = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"),
                          {QStringLiteral("DEBUG")});
    QVERIFY(shown(*second, "Launchpnl"));
    QVERIFY2(!logText(*second).contains(QStringLiteral("Download filesdir")),
             qPrintable(logText(*second)));
    // The second login leaves the file byte for byte as the first one wrote it.
    QCOMPARE(contentOf(redirection), written);
}

// Under Turkish rules "i" upper-cases to "İ": the installer's parameter names must not follow
// the user's language, or the launcher's jobs would not be recognised and the installer would
// open its window instead.
void TestLauncherRoad::theJobsUnderATurkishLocale()
{
    // Holds any locale compiled for this test and is removed when the test ends.
    QTemporaryDir locales;
    QVERIFY(locales.isValid());
    QByteArray locpath;
    QString why;
    // Skips with the reason when this machine cannot have a Turkish UTF-8 locale.
    if (!turkishlocale(locales.path(), locpath, why))
        QSKIP(qPrintable(why));
    Machine machine;
    const QString data = withoutDelimiter(machine.makeFolder(QStringLiteral("shared data")));
    prepare(machine, machine.local(), data);
    // There is no local main program, so the login has to install one, and that only happens if
    // the installer recognised its job.
    QVERIFY(Machine::writeFile(machine.programs() + QStringLiteral("Kelmora.exe"), "server main",
                               ServerTime));
    // Set after prepare and kept until the function ends, so every program the login starts runs
    // under Turkish rules; the old environment returns when it goes out of scope.
    const ChildLocale turkish(locpath);

    auto window = loginAs(machine, QStringLiteral("anna"), QStringLiteral("s3cret"),
                          {QStringLiteral("DEBUG")});

    // Both jobs are checked: the install of the main program and the writing of the redirection
    // file.
    QCOMPARE(contentOf(machine.local() + QStringLiteral("Kelmora.exe")), QByteArray("server main"));
    QCOMPARE(contentOf(machine.local() + QStringLiteral("files/filesdir.txt"))
                 .split('\n').first().trimmed(),
             QFile::encodeName(data));
}

QTEST_MAIN(TestLauncherRoad)
#include "tst_launcherroad.moc"
