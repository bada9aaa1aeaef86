// Garbage where the programs expect their own files and words: the users file, the settings
// file, the redirection file, command lines and program names. Each gives a clear message or a
// neutral result (refused login, the location panel, the "files" folder); none may crash or hang.

#include "common/crypto/qorscramble.h"
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qorparams.h"
#include "installer/install/programinstall.h"
#include "tests/launcher/launcherfixture.h"
#include "tests/support/qortestdata.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace LauncherTest;

namespace {

// The exact text Startlab shows for a refused login.
const QString Refused = QStringLiteral("Incorrect User/Password");
const qsizetype LongSize = 100000;

// A literal with NUL bytes inside, without its terminating NUL.
template<qsizetype N>
QByteArray binary(const char (&text)[N])
{
    // N counts the terminating NUL, so binary("a\0b") has N = 4 and gives 3 bytes, keeping the
    // inner NUL.
    return QByteArray(text, N - 1);
}

// A well-formed entry for anna, password s3cret in encrypted form, with CRLF line ends.
QByteArray annaEntry()
{
    return "[anna]\r\nPassword=" + QorLib::encrypt(QStringLiteral("s3cret")).toLatin1() + "\r\n";
}

QString longText(char c)
{
    return QString(LongSize, QLatin1Char(c));
}

// The users file is written after the standard programs with no users, so the garbage replaces it;
// the settings name the programs folder without its trailing slash.
std::unique_ptr<TKelmoraStartfm> openWithUsers(const Machine &machine, const QByteArray &users)
{
    machine.makeStandardPrograms({});
    Machine::writeFile(machine.filesOfPrograms() + QStringLiteral("Users.data"), users);
    QString programs = machine.programs();
    programs.chop(1);
    machine.writeSettings(programs, QString());
    return openLauncher(machine, {QStringLiteral("DEBUG")});
}

} // namespace

class TestFaultInputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void garbageUsersFile_data();
    void garbageUsersFile();
    void garbageSettingsFile_data();
    void garbageSettingsFile();
    void garbageRedirectionFile_data();
    void garbageRedirectionFile();
    void brokenCommandLines_data();
    void brokenCommandLines();
    void hostileProgramNames_data();
    void hostileProgramNames();
};

void TestFaultInputs::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestFaultInputs::garbageUsersFile_data()
{
    QTest::addColumn<QByteArray>("users");
    QTest::addColumn<bool>("annaAccepted");

    // Each random row passes a different second argument to randomBytes.
    QTest::newRow("50 MB of random bytes") << randomBytes(50 * 1024 * 1024, 1) << false;
    QTest::newRow("1 MB of NUL bytes") << QByteArray(1024 * 1024, '\0') << false;
    QTest::newRow("random bytes around a good entry")
        << randomBytes(64 * 1024, 2) + "\r\n" + annaEntry() + "\r\n" + randomBytes(64 * 1024, 3)
        << true;
    QTest::newRow("section name of 100,000 characters before a good entry")
        << "[" + longText('u').toLatin1() + "]\r\nPassword=00\r\n" + annaEntry() << true;
    QTest::newRow("unclosed section name of 100,000 characters")
        << "[" + longText('u').toLatin1() + "\r\nPassword=00\r\n" + annaEntry() << true;
    QTest::newRow("value of 100,000 characters in another user")
        << "[ben]\r\nPassword=" + longText('7').toLatin1() + "\r\n" + annaEntry() << true;
    QTest::newRow("NUL bytes in names and lines")
        << binary("[ben\0\0]\r\nPass\0word=00\r\n\0\0\0\r\n") + annaEntry() << true;
    // The NUL sits inside anna's own section name, so anna is never found and the login is
    // refused.
    QTest::newRow("NUL bytes in the user's own section name")
        << binary("[an\0na]\r\nPassword=")
               + QorLib::encrypt(QStringLiteral("s3cret")).toLatin1() + "\r\n"
        << false;
}

// The window reads the file at the login; the login is refused or works as for a clean file.
void TestFaultInputs::garbageUsersFile()
{
    QFETCH(QByteArray, users);
    QFETCH(bool, annaAccepted);
    Machine machine;
    auto window = openWithUsers(machine, users);
    // The window has been opened on the written file, so the bytes (up to 50 MB here) are released
    // for the rest of the test.
    users.clear();
    QVERIFY(shown(*window, "Loginpnl"));

    window->findChild<QLineEdit *>(QStringLiteral("Userlabed"))->setText(QStringLiteral("anna"));
    window->findChild<QLineEdit *>(QStringLiteral("Passworded"))->setText(QStringLiteral("s3cret"));
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Loginbtn")), Qt::LeftButton);

    QCOMPARE(shown(*window, "Launchpnl"), annaAccepted);
    QCOMPARE(textOf(*window, "Startlab"), annaAccepted ? QString() : Refused);
}

void TestFaultInputs::garbageSettingsFile_data()
{
    QTest::addColumn<QByteArray>("settings");

    QTest::newRow("random bytes") << randomBytes(256 * 1024, 4);
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0');
    QTest::newRow("NUL bytes in the section and key")
        << binary("[Con\0fig]\r\nFol\0der=/\r\n");
    QTest::newRow("folder of 100,000 characters")
        << "[Config]\r\nFolder=/" + longText('f').toLatin1() + "\r\n";
    QTest::newRow("folder of control characters")
        << QByteArray("[Config]\r\nFolder=\x01\x02\x1b[2J\x7f\r\nDataFolder=\x08\r\n");
    QTest::newRow("section header never closed") << QByteArray("[Config\r\nFolder");
}

// Without a usable programs folder the launcher asks for one: the location panel, no login.
void TestFaultInputs::garbageSettingsFile()
{
    QFETCH(QByteArray, settings);
    Machine machine;
    machine.makeStandardPrograms({});
    QVERIFY(Machine::writeFile(machine.settingsFile(), settings));
    // Created before the window opens so messages shown during startup are caught too.
    MessageCatcher catcher;
    auto window = openLauncher(machine, {QStringLiteral("DEBUG")});

    QVERIFY(startupFinished(*window));
    QVERIFY(shown(*window, "Locationpnl"));
    QVERIFY(!shown(*window, "Loginpnl"));
    QVERIFY(!shown(*window, "Launchpnl"));
    // Any message says what it is about.
    for (const QString &message : catcher.messages)
        QVERIFY(!message.trimmed().isEmpty());
}

void TestFaultInputs::garbageRedirectionFile_data()
{
    QTest::addColumn<QByteArray>("redirection");
    // Only blank or empty content leaves the first line without a folder name.
    QTest::addColumn<bool>("redirected"); // the first line names another folder

    QTest::newRow("random bytes") << randomBytes(256 * 1024, 5) << true;
    QTest::newRow("NUL bytes") << QByteArray(4096, '\0') << true;
    QTest::newRow("first line of 100,000 characters")
        << "/" + longText('d').toLatin1() + "\r\nForward=" + longText('w').toLatin1() << true;
    QTest::newRow("control characters") << QByteArray("\x01\x02\x1b[2J\r\nForward=\x7f\r\n") << true;
    QTest::newRow("blank lines only") << QByteArray("\r\n\r\n \t\r\n") << false;
    QTest::newRow("empty file") << QByteArray() << false;
}

// The redirection names no folder that exists: the library stays with the "files" folder; the
// launcher names the users file it did not find and asks for the programs folder.
void TestFaultInputs::garbageRedirectionFile()
{
    QFETCH(QByteArray, redirection);
    QFETCH(bool, redirected);
    Machine machine;
    machine.makeStandardPrograms({{QStringLiteral("anna"), QStringLiteral("s3cret")}});
    QVERIFY(Machine::writeFile(machine.filesOfPrograms() + QStringLiteral("filesdir.txt"),
                               redirection));

    QString forward;
    // Whatever the redirection holds, the named folder does not exist, so the lookup falls back to
    // the programs' own files folder.
    QCOMPARE(QorLib::findfilesfolderin(machine.programs(), forward), machine.filesOfPrograms());
    QStringList lines;
    QorLib::LoadLinesIntoStrings(&lines, machine.filesOfPrograms() + QStringLiteral("filesdir.txt"));

    QString programs = machine.programs();
    programs.chop(1);
    machine.writeSettings(programs, QString());
    MessageCatcher catcher;
    auto window = openLauncher(machine, {QStringLiteral("DEBUG")});
    QVERIFY(startupFinished(*window));
    // A redirected site hides the login and asks for the programs folder; an unredirected one
    // shows the login with no message at all.
    QCOMPARE(shown(*window, "Loginpnl"), !redirected);
    if (!redirected) {
        QVERIFY(catcher.messages.isEmpty());
        return;
    }
    QVERIFY(shown(*window, "Locationpnl"));
    // Exactly one message, so the check on its first line covers everything the user is told.
    QCOMPARE(catcher.messages.size(), 1);
    // The message's first line names the file; the second says what to do.
    const QString missing = catcher.messages.first().section(QLatin1Char('\n'), 0, 0);
    QVERIFY2(missing.startsWith(QStringLiteral("Missing "))
                 && missing.endsWith(QStringLiteral("Users.data")),
             qPrintable(catcher.messages.first().left(200)));
}

void TestFaultInputs::brokenCommandLines_data()
{
    QTest::addColumn<QString>("commandLine");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("value");

    const QString longValue = longText('v');
    // The open quote runs to the end of the line, so the whole rest becomes Install's value and
    // SERVER is no separate word.
    QTest::newRow("unbalanced quote runs to the end")
        << QStringLiteral("Install=\"Kelmora.exe SERVER=/srv") << QStringLiteral("INSTALL")
        << true << QStringLiteral("Kelmora.exe SERVER=/srv");
    QTest::newRow("unbalanced quote swallows the later word")
        << QStringLiteral("Install=\"Kelmora.exe SERVER=/srv") << QStringLiteral("SERVER")
        << false << QString();
    QTest::newRow("lone quote") << QStringLiteral("\"") << QStringLiteral("SERVER") << false
                                << QString();
    QTest::newRow("empty quoted word is skipped")
        << QStringLiteral("Install=a \"\" SERVER=/srv") << QStringLiteral("SERVER") << true
        << QStringLiteral("/srv");
    // The lower-case name still finds Install, so the lookup ignores case; the "100,000-character
    // name" row checks the same with 'n' against 'N'.
    QTest::newRow("words before an empty quoted word count")
        << QStringLiteral("Install=a \"\"\"\" SERVER=/srv") << QStringLiteral("install") << true
        << QStringLiteral("a");
    // An empty quoted value must not hide the word after it.
    QTest::newRow("empty quoted value") << QStringLiteral("SERVER=\"\" LOCAL=/l")
                                        << QStringLiteral("LOCAL") << true << QStringLiteral("/l");
    QTest::newRow("100,000-character value")
        << QStringLiteral("LOCAL=/l SERVER=") + longValue << QStringLiteral("SERVER") << true
        << longValue;
    QTest::newRow("100,000-character quoted value with an unbalanced quote")
        << QStringLiteral("SERVER=\"") + longValue << QStringLiteral("SERVER") << true
        << longValue;
    // Backslashes are plain characters; the quote opens quoting to the end.
    QTest::newRow("100,000 backslashes before a quote")
        << QStringLiteral("SERVER=") + QString(LongSize, QLatin1Char('\\'))
               + QStringLiteral("\" LOCAL=/l")
        << QStringLiteral("SERVER") << true
        << QString(LongSize, QLatin1Char('\\')) + QStringLiteral(" LOCAL=/l");
    QTest::newRow("100,000-character name") << longText('N') + QStringLiteral("=1")
                                             << longText('n') << true << QStringLiteral("1");
    QTest::newRow("control characters") << QStringLiteral("SERVER=\x01\x02\t\x1b LOCAL=/l")
                                        << QStringLiteral("LOCAL") << true << QStringLiteral("/l");
}

// The split and the search give a defined answer for words no launcher would write.
void TestFaultInputs::brokenCommandLines()
{
    QFETCH(QString, commandLine);
    QFETCH(QString, name);
    QFETCH(bool, found);
    QFETCH(QString, value);
    const QStringList words = QorLib::splitcommandline(commandLine);
    QString setting;
    QCOMPARE(QorLib::FindRunTimeParameterIn(words, name, setting), found);
    // Sizes are compared first so a mismatch of 100,000-character values reports as a short
    // difference in size.
    QCOMPARE(setting.size(), value.size());
    QCOMPARE(setting, value);
}

void TestFaultInputs::hostileProgramNames_data()
{
    QTest::addColumn<QString>("name");
    // Rows marked true pass isplainfilename; installprogram still fails for them, and their
    // message is not checked.
    QTest::addColumn<bool>("plain"); // passes the name check, fails at the copy

    QTest::newRow("parent folder") << QStringLiteral("..") << false;
    QTest::newRow("climbs out") << QStringLiteral("../outside.exe") << false;
    QTest::newRow("climbs out, Windows style") << QStringLiteral("..\\outside.exe") << false;
    QTest::newRow("dots inside a name") << QStringLiteral("a..exe") << false;
    QTest::newRow("sub-folder") << QStringLiteral("sub/Kelmora.exe") << false;
    QTest::newRow("absolute path") << QStringLiteral("/etc/passwd") << false;
    QTest::newRow("current folder") << QStringLiteral(".") << false;
    QTest::newRow("empty") << QString() << false;
    QTest::newRow("line break") << QStringLiteral("Kelmora.exe\r\n") << false;
    QTest::newRow("NUL character") << QStringLiteral("Kelmora.exe") + QChar(0) + QStringLiteral("x")
                                   << false;
    QTest::newRow("escape sequence") << QStringLiteral("\x1b[2JKelmora.exe") << false;
    QTest::newRow("tab") << QStringLiteral("Kel\tmora.exe") << false;
    QTest::newRow("list delimiters") << QStringLiteral("Kelmora.exe;rm -rf x,y|z") << true;
    QTest::newRow("quotes and blanks") << QStringLiteral("\" Kelmora.exe \"") << true;
    QTest::newRow("100,000 characters") << longText('k') << true;
}

// Nothing is written outside the local folder, nothing stays behind in it, and the message
// says what went wrong.
void TestFaultInputs::hostileProgramNames()
{
    // The root holds outside.exe above the local folder, a nested Kelmora.exe under server/sub and
    // a current local Kelmora.exe, each a file an escaping name could reach or overwrite.
    QFETCH(QString, name);
    QFETCH(bool, plain);
    QTemporaryDir root;
    QVERIFY(root.isValid());
    const QString server = root.filePath(QStringLiteral("server/"));
    const QString local = root.filePath(QStringLiteral("local/"));
    QVERIFY(QDir().mkpath(server + QStringLiteral("sub")) && QDir().mkpath(local));
    QVERIFY(Machine::writeFile(root.filePath(QStringLiteral("outside.exe")), "outside"));
    QVERIFY(Machine::writeFile(server + QStringLiteral("sub/Kelmora.exe"), "nested"));
    QVERIFY(Machine::writeFile(local + QStringLiteral("Kelmora.exe"), "current"));

    QString message;
    // Installing must fail for every name and report a message.
    QVERIFY(!Kelmora::installprogram(server, local, name, message));
    QVERIFY(!message.isEmpty());
    if (!plain)
        QVERIFY2(message.startsWith(QStringLiteral("Not a program file name")), qPrintable(message));
    QCOMPARE(Kelmora::isplainfilename(name), plain);
    // The local folder still holds only the original Kelmora.exe: no copy, backup or temporary
    // file stays behind.
    QCOMPARE(QDir(local).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("Kelmora.exe")});
    // The root keeps exactly its three entries, so nothing was written beside the site.
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList({QStringLiteral("local"), QStringLiteral("outside.exe"),
                          QStringLiteral("server")}));
}

QTEST_MAIN(TestFaultInputs)
#include "tst_faultinputs.moc"
