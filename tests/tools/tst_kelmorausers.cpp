// The users tool as administrators run it: a real process on a real users file.

#include "common/crypto/qorscramble.h"
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/qorlib.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A users file as the tests expect to find it: one user section, alice, with an empty password,
// the flag at 0 and a key the tool does not use, then a section that is not a user's, all with
// CRLF line ends. init() writes it before every test, and several tests check that it is still
// there byte for byte as the start of the file after the tool has written.
const QByteArray OtherLines = "; site users\r\n"
                              "[alice]\r\n"
                              "Password=\r\n"
                              "UseTestVersion=0\r\n"
                              "Note=kept as it is\r\n"
                              "\r\n"
                              "[Reports]\r\n"
                              "Printer=Front desk\r\n";

// What one run of the tool left behind. Both outputs are decoded as UTF-8, and the exit code stays
// -1 only if nothing sets it.
struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

// Each test slot starts the tool binary whose path is in the environment variable
// KELMORA_USERS_TOOL as a separate process. It then checks the exit code, the outputs and the
// users file on disk.
class TestKelmoraUsers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void addUserKeepsOtherLines();
    void changePasswordAndFlag();
    void removeUser();
    void listUsers();
    void scrambleFromStandardInput();
    void failures_data();
    void failures();
    void passwordsRefused_data();
    void passwordsRefused();
    void helpExitsZero();
    void passwordTypedOnTerminal_data();
    void passwordTypedOnTerminal();
    void writeKeepsOwnerAndRights();
    void writeInReadOnlyFolder();
    void windowsUsersFileKeepsItsBytes();
    void refusesFilesThatAreNotUsersFiles_data();
    void refusesFilesThatAreNotUsersFiles();
    void emptyFileIsANewUsersFile();

private:
    // `asUser` runs the tool through that program and its words (another user's rights).
    ToolRun tool(const QStringList &args, const QByteArray &input = QByteArray(),
        const QStringList &asUser = {});
    // The file lies in the temporary folder that init() makes anew for every test, so no test sees
    // another test's changes.
    QString usersFile() const { return pDir->filePath(QStringLiteral("Users.data")); }
    QByteArray fileBytes() const;

    // init() replaces this folder before each test. The previous QTemporaryDir is destroyed then
    // and removes its folder.
    std::unique_ptr<QTemporaryDir> pDir;
};

ToolRun TestKelmoraUsers::tool(
    const QStringList &args, const QByteArray &input, const QStringList &asUser)
{
    QProcess process;
    const QString program = QString::fromLocal8Bit(qgetenv("KELMORA_USERS_TOOL"));
    if (asUser.isEmpty())
        process.start(program, args);
    else
        process.start(asUser.first(), asUser.mid(1) + QStringList { program } + args);
    // The whole input is written and then the write channel is closed, so a tool reading standard
    // input sees the end of input. With an empty `input` it meets end of input at once, which the
    // "closed input" rows rely on.
    process.write(input);
    process.closeWriteChannel();
    // A tool that hangs for 30 s is killed and then reaped, so the outputs below are read only
    // after the process has ended.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return { process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
        QString::fromUtf8(process.readAllStandardError()) };
}

// An unreadable or missing file gives an empty array, so before/after comparisons still run
// instead of aborting.
QByteArray TestKelmoraUsers::fileBytes() const
{
    QFile file(usersFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestKelmoraUsers::init()
{
    // The QFile below is closed when init() returns, so the bytes are on disk before any test
    // starts the tool.
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
    // The scramble key setting lives in the machine-wide folder: keep it inside the test.
    qputenv("ALLUSERSPROFILE", pDir->path().toLocal8Bit());
    QFile file(usersFile());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(OtherLines);
}

void TestKelmoraUsers::addUserKeepsOtherLines()
{
    // The password comes from the line on standard input without its newline. The file must begin
    // with OtherLines unchanged, so the new section is added after it.
    const ToolRun run = tool(
        { QStringLiteral("add"), usersFile(), QStringLiteral("bob"), QStringLiteral("--test") },
        "s3cret pass\n");
    QCOMPARE(run.exitCode, 0);
    QVERIFY(fileBytes().startsWith(OtherLines));
    const QorLib::TQorIniFile ini(usersFile());
    // The section is looked up as "BOB" and the key as "password", so this passes only if the ini
    // reader matches names regardless of case. decrypt must give back exactly the typed text.
    QCOMPARE(QorLib::decrypt(
                 ini.ReadString(QStringLiteral("BOB"), QStringLiteral("password"), QString())),
        QStringLiteral("s3cret pass"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("bob"), QStringLiteral("UseTestVersion"), -1), 1);
}

void TestKelmoraUsers::changePasswordAndFlag()
{
    // The password holds '=' and ';', which mean something in ini syntax, and ends in CRLF. Both
    // the CR and the LF must be stripped, and the characters must come back through decrypt
    // unchanged.
    QCOMPARE(
        tool({ QStringLiteral("password"), usersFile(), QStringLiteral("alice") }, "new=pw;\r\n")
            .exitCode,
        0);
    QCOMPARE(tool({ QStringLiteral("testversion"), usersFile(), QStringLiteral("alice"),
                      QStringLiteral("on") })
                 .exitCode,
        0);
    const QorLib::TQorIniFile ini(usersFile());
    QCOMPARE(QorLib::decrypt(
                 ini.ReadString(QStringLiteral("alice"), QStringLiteral("Password"), QString())),
        QStringLiteral("new=pw;"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("alice"), QStringLiteral("UseTestVersion"), -1), 1);
    // The Note key, which the tool does not handle, must survive the rewrite of alice's section.
    QCOMPARE(ini.ReadString(QStringLiteral("alice"), QStringLiteral("Note"), QString()),
        QStringLiteral("kept as it is"));
}

void TestKelmoraUsers::removeUser()
{
    // Given as "ALICE", the name still finds the section [alice]. The non-user section [Reports]
    // must remain.
    QCOMPARE(tool({ QStringLiteral("remove"), usersFile(), QStringLiteral("ALICE") }).exitCode, 0);
    const QorLib::TQorIniFile ini(usersFile());
    QVERIFY(!ini.SectionExists(QStringLiteral("alice")));
    QCOMPARE(ini.ReadString(QStringLiteral("Reports"), QStringLiteral("Printer"), QString()),
        QStringLiteral("Front desk"));
}

void TestKelmoraUsers::listUsers()
{
    const ToolRun run = tool({ QStringLiteral("list"), usersFile() });
    QCOMPARE(run.exitCode, 0);
    // In OtherLines, alice's Password= is empty and UseTestVersion is 0. The expected line is the
    // name, '-' and "no password", separated by tabs.
    QVERIFY2(run.out.contains(QStringLiteral("alice\t-\tno password")), qPrintable(run.out));
}

void TestKelmoraUsers::scrambleFromStandardInput()
{
    // No users file is given: the tool scrambles its standard input line and prints the result. It
    // inherits ALLUSERSPROFILE from init(), so it and the in-process encrypt() read the same key
    // setting.
    const ToolRun run = tool({ QStringLiteral("scramble") }, "Winter 2026\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed(), QorLib::encrypt(QStringLiteral("Winter 2026")));
}

void TestKelmoraUsers::failures_data()
{
    // An empty second argument stands for this test's users file and is filled in by failures().
    // The "missing file" row keeps its own path. "Alice" counts as existing because names match
    // regardless of case.
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("/nonexistent/Users.data");
    QTest::newRow("missing file") << QStringList { QStringLiteral("list"), missing }
                                  << QStringLiteral("Users file not found: ") + missing;
    QTest::newRow("user exists") << QStringList { QStringLiteral("add"), QString(),
        QStringLiteral("Alice") } << QStringLiteral("User already exists: Alice");
    QTest::newRow("no such user") << QStringList { QStringLiteral("remove"), QString(),
        QStringLiteral("carol") } << QStringLiteral("No such user: carol");
    QTest::newRow("bracket in name") << QStringList { QStringLiteral("add"), QString(),
        QStringLiteral("a]b") } << QStringLiteral("Not a valid user name: \"a]b\"");
    QTest::newRow("unknown command") << QStringList { QStringLiteral("rename"), QString(),
        QStringLiteral("x") } << QStringLiteral("Usage:");
}

void TestKelmoraUsers::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    // Only rows with an empty file argument get the real path, so the missing-file row still
    // points at a path that does not exist.
    if (args.size() > 1 && args.at(1).isEmpty())
        args[1] = usersFile();
    const QByteArray before = fileBytes();
    const ToolRun run = tool(args, "pw\n");
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    // A refused command must leave the users file exactly as it was.
    QCOMPARE(fileBytes(), before);
}

void TestKelmoraUsers::passwordsRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("message");
    // An empty QString in the file position is replaced by the users file in passwordsRefused().
    // The scramble command takes no file, so its list has one entry.
    const QStringList add { QStringLiteral("add"), QString(), QStringLiteral("bob") };
    const QStringList change { QStringLiteral("password"), QString(), QStringLiteral("alice") };
    const QStringList scramble { QStringLiteral("scramble") };
    const QString empty = QStringLiteral("an empty password is not accepted");
    const QString quote = QStringLiteral("cannot hold a double quote");
    QTest::newRow("add, empty line") << add << QByteArray("\n") << empty;
    // An empty QByteArray means no input at all: the tool meets end of input before any line and
    // must treat it like an empty password.
    QTest::newRow("add, closed input") << add << QByteArray() << empty;
    QTest::newRow("add, double quote") << add << QByteArray("a\"b\n") << quote;
    QTest::newRow("password, empty line") << change << QByteArray("\r\n") << empty;
    QTest::newRow("password, closed input") << change << QByteArray() << empty;
    QTest::newRow("password, double quote") << change << QByteArray("\"\n") << quote;
    QTest::newRow("scramble, closed input") << scramble << QByteArray() << empty;
}

void TestKelmoraUsers::passwordsRefused()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(QString, message);
    // Every row with more than one argument has the file slot empty, so it is always overwritten.
    if (args.size() > 1)
        args[1] = usersFile();
    const QByteArray before = fileBytes();
    const ToolRun run = tool(args, input);
    // The exit code must be exactly 1, and nothing may appear on standard output, where a
    // scrambled value would otherwise be printed.
    QCOMPARE(run.exitCode, 1);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    QCOMPARE(fileBytes(), before);
}

void TestKelmoraUsers::helpExitsZero()
{
    const ToolRun run = tool({ QStringLiteral("--help") });
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("Usage:")), qPrintable(run.out));
}

void TestKelmoraUsers::passwordTypedOnTerminal_data()
{
    QTest::addColumn<QByteArray>("second");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("stored");
    QTest::newRow("typed twice alike") << QByteArray("Quiet pass\n") << 0 << "Quiet pass";
    // When the second typing differs, the tool exits 1 and alice's Password= keeps its empty value
    // from OtherLines, which must decrypt to an empty string.
    QTest::newRow("typed twice differently") << QByteArray("Quiet pas\n") << 1 << "";
}

// A person at a terminal: the tool prompts on the error output, the typed password is not echoed
// back, and it is asked for twice.
void TestKelmoraUsers::passwordTypedOnTerminal()
{
    QFETCH(QByteArray, second);
    QFETCH(int, exitCode);
    QFETCH(QString, stored);
    // A pseudo-terminal pair: the test keeps the master end, and the slave end becomes the child's
    // standard input through dup2 in the child process modifier, so the tool sees a terminal.
    // O_NOCTTY keeps either end from becoming this process's controlling terminal.
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
    QVERIFY(master >= 0);
    // The scope guards close both descriptors however the test returns, including an early return
    // from a failed QVERIFY.
    const auto closeMaster = qScopeGuard([master] { ::close(master); });
    QVERIFY(::grantpt(master) == 0 && ::unlockpt(master) == 0);
    const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
    QVERIFY(terminal >= 0);
    const auto closeTerminal = qScopeGuard([terminal] { ::close(terminal); });
    QProcess process;
    process.setChildProcessModifier([terminal] { ::dup2(terminal, STDIN_FILENO); });
    process.start(QString::fromLocal8Bit(qgetenv("KELMORA_USERS_TOOL")),
        { QStringLiteral("password"), usersFile(), QStringLiteral("alice") });
    QVERIFY(process.waitForStarted());
    process.setReadChannel(QProcess::StandardError);
    // Collects error output until it ends with the expected prompt, or until 10 s pass with
    // nothing new. It then writes the typed bytes into the master end, as a keyboard would.
    const auto answer = [&](const QByteArray &prompt, const QByteArray &typed) {
        QByteArray shown;
        while (!shown.endsWith(prompt) && process.waitForReadyRead(10000))
            shown += process.readAllStandardError();
        QVERIFY2(shown.endsWith(prompt), shown.constData());
        QCOMPARE(::write(master, typed.constData(), size_t(typed.size())), ssize_t(typed.size()));
    };
    answer("Password: ", "Quiet pass\n");
    answer("Password again: ", second);
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), exitCode);
    ::fcntl(master, F_SETFL, O_NONBLOCK);
    // The buffer starts zeroed and the read takes at most 255 bytes, so `echoed` always ends in a
    // NUL for QByteArray(echoed).
    char echoed[256] = {};
    const ssize_t got = ::read(master, echoed, sizeof echoed - 1);
    // A result of zero or below means nothing was there to read. Otherwise the echoed bytes must
    // not contain the password.
    QVERIFY2(got <= 0 || !QByteArray(echoed).contains("Quiet"), echoed);
    const QorLib::TQorIniFile ini(usersFile());
    QCOMPARE(QorLib::decrypt(
                 ini.ReadString(QStringLiteral("alice"), QStringLiteral("Password"), QString())),
        stored);
}

// Root edits a users file that belongs to the site's administrators' account: it must stay theirs.
void TestKelmoraUsers::writeKeepsOwnerAndRights()
{
    if (::geteuid() != 0)
        QSKIP("needs root to hand the file to another user");
    // Hands the file to uid/gid 65534, the account the next test calls nobody, with rights 0640.
    // The tool, running as root, must keep the owner, the group and the mode.
    QVERIFY(::chown(QFile::encodeName(usersFile()).constData(), 65534, 65534) == 0);
    QVERIFY(::chmod(QFile::encodeName(usersFile()).constData(), 0640) == 0);
    QCOMPARE(
        tool({ QStringLiteral("password"), usersFile(), QStringLiteral("alice") }, "pw\n").exitCode,
        0);
    struct stat st {
    };
    QVERIFY(::stat(QFile::encodeName(usersFile()).constData(), &st) == 0);
    QCOMPARE(st.st_uid, uid_t(65534));
    QCOMPARE(st.st_gid, gid_t(65534));
    // Masking with 07777 compares the permission bits together with setuid, setgid and sticky, so
    // any of those being added would fail too.
    QCOMPARE(st.st_mode & 07777, mode_t(0640));
}

// A writable users file in a folder that takes no new file is written where it is. Root writes
// into any folder, so as root the tool runs as nobody, in a folder of root's.
void TestKelmoraUsers::writeInReadOnlyFolder()
{
    QStringList asUser;
    if (::geteuid() == 0) {
        // As root, the file goes to 65534 and the folder stays root's with 0755, so the tool,
        // started through setpriv as 65534, can write the file but cannot create anything beside
        // it. Without root, 0500 on the folder has the same effect for the test's own user.
        QVERIFY(::chown(QFile::encodeName(usersFile()).constData(), 65534, 65534) == 0);
        QVERIFY(::chmod(QFile::encodeName(pDir->path()).constData(), 0755) == 0);
        asUser = QStringList { QStringLiteral("setpriv"), QStringLiteral("--reuid=65534"),
            QStringLiteral("--regid=65534"), QStringLiteral("--clear-groups") };
    } else {
        QVERIFY(::chmod(QFile::encodeName(pDir->path()).constData(), 0500) == 0);
    }
    // Puts write permission back on the folder however the test ends, so its files can be removed
    // later.
    const auto restore
        = qScopeGuard([this] { ::chmod(QFile::encodeName(pDir->path()).constData(), 0700); });
    const ToolRun run = tool({ QStringLiteral("testversion"), usersFile(), QStringLiteral("alice"),
                                 QStringLiteral("on") },
        QByteArray(), asUser);
    QVERIFY2(run.exitCode == 0, qPrintable(run.err));
    const QorLib::TQorIniFile ini(usersFile());
    QCOMPARE(ini.ReadInteger(QStringLiteral("alice"), QStringLiteral("UseTestVersion"), -1), 1);
    // Everything up to alice's UseTestVersion line must be unchanged, so only that line may
    // differ.
    QVERIFY(fileBytes().startsWith(OtherLines.left(OtherLines.indexOf("UseTestVersion"))));
    // Hidden files are counted too: the tool may leave no temporary or backup file beside the
    // users file.
    QCOMPARE(QDir(pDir->path()).entryList(QDir::Files | QDir::Hidden).size(), 1);
}

// A users file the Windows programs wrote in their code page: "Jörg" is found, and only the
// changed line differs afterwards, so the Windows programs still read the name.
void TestKelmoraUsers::windowsUsersFileKeepsItsBytes()
{
    // The names are single bytes in the Windows code page, not UTF-8, and a comment line holds
    // such a byte as well.
    const QByteArray before = "[J\xF6rg]\r\nPassword=OLD\r\n; caf\xE9\r\n[Ren\xE9]\r\nPassword=X\r\n";
    QFile file(usersFile());
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(before);
    file.close();
    QCOMPARE(tool({ QStringLiteral("password"), usersFile(), QStringLiteral("Jörg") }, "neu\n")
                 .exitCode,
        0);
    const QByteArray after = fileBytes();
    // `line` is the position of the first "Password=", which is Jörg's. The untouched rest of the
    // file must follow somewhere after the new value, so only that value changed.
    const qsizetype line = after.indexOf("Password=");
    QVERIFY(after.startsWith("[J\xF6rg]\r\nPassword="));
    QVERIFY(after.mid(line).indexOf("\r\n; caf\xE9\r\n[Ren\xE9]\r\nPassword=X\r\n") > 0);
    const QorLib::TQorIniFile ini(usersFile());
    QCOMPARE(QorLib::decrypt(
                 ini.ReadString(QStringLiteral("Jörg"), QStringLiteral("Password"), QString())),
        QStringLiteral("neu"));
    // list must decode the single code-page byte of the second section into "René".
    QVERIFY(tool({ QStringLiteral("list"), usersFile() }).out.contains(QStringLiteral("René")));
}

void TestKelmoraUsers::refusesFilesThatAreNotUsersFiles_data()
{
    QTest::addColumn<QString>("command");
    // A null QByteArray makes the test create a folder instead of a file. An empty-but-not-null
    // value would instead write an empty file, which another test treats as a new users file.
    QTest::addColumn<QByteArray>("contents"); // null: a folder
    QTest::addColumn<QString>("message"); // after the file's name
    const QString add = QStringLiteral("add");
    const QString settings = QStringLiteral(
        " is not a users file: none of its sections is a user's (no Password or UseTestVersion key)");
    const QByteArray launcherSettings = "[Config]\r\nFolder=/srv/kelmora/programs\r\n"
                                        "DataFolder=/srv/kelmora/files\r\n";
    // For add the message also says that nothing was changed. For list it ends after the reason.
    QTest::newRow("launcher settings, add") << add << launcherSettings << settings + QStringLiteral("; nothing was changed");
    QTest::newRow("launcher settings, list") << QStringLiteral("list") << launcherSettings << settings;
    QTest::newRow("machine settings, password")
        << QStringLiteral("password")
        << QByteArray("[Security]\r\nScrambleKey=Pelican\r\n[Update]\r\nServicePassword=3C7A\r\n")
        << settings;
    QTest::newRow("a letter") << add << QByteArray("Dear Anna,\n\nyour new password is below.\n")
                              << QStringLiteral(" is not a users file: line 1 is no key of a user section");
    QTest::newRow("a script")
        << add << QByteArray("#!/bin/sh\n[ -x /opt/kelmora ] && echo ok\n")
        << QStringLiteral(" is not a users file: line 1 is no key of a user section");
    // The length is given as 20 because the header holds NUL bytes, which would otherwise cut the
    // literal short.
    QTest::newRow("a program")
        << add << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0", 20)
        << QStringLiteral(" is not a users file: it holds binary data");
    QTest::newRow("a user section after a letter's text")
        << add << QByteArray("Hello\r\n[anna]\r\nPassword=41\r\n")
        << QStringLiteral(" is not a users file: line 1 is no key of a user section");
    QTest::newRow("a folder") << add << QByteArray() << QStringLiteral(" is a folder, not a users file");
}

// A section appended to a settings file, a letter or a program would damage it, and exit 0
// would tell the administrator it worked.
void TestKelmoraUsers::refusesFilesThatAreNotUsersFiles()
{
    QFETCH(QString, command);
    QFETCH(QByteArray, contents);
    QFETCH(QString, message);
    const QString target = pDir->filePath(QStringLiteral("target"));
    if (contents.isNull()) {
        QVERIFY(QDir().mkpath(target));
    } else {
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(contents);
    }
    QStringList args { command, target };
    // list takes only the file. Every other command also gets the user name anna, and "pw\n" is
    // there for those that read a password.
    if (command != QLatin1String("list"))
        args.append(QStringLiteral("anna"));
    const ToolRun run = tool(args, "pw\n");
    QCOMPARE(run.exitCode, 1);
    // The message must follow the full path of the target, so the administrator sees which file
    // was refused.
    QVERIFY2(run.err.contains(target + message), qPrintable(run.err));
    QCOMPARE(run.out, QString());
    // A folder has no bytes to compare. A file must keep exactly the contents it was given.
    if (!contents.isNull()) {
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), contents);
    }
}

// `touch Users.data`, as the README says, then the first user.
void TestKelmoraUsers::emptyFileIsANewUsersFile()
{
    QFile file(usersFile());
    // Truncating leaves a file of zero bytes, which the tool must accept as a users file with no
    // users yet.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.close();
    QCOMPARE(tool({ QStringLiteral("add"), usersFile(), QStringLiteral("anna") }, "pw\n").exitCode, 0);
    const ToolRun run = tool({ QStringLiteral("list"), usersFile() });
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.startsWith(QStringLiteral("anna\t")), qPrintable(run.out));
}

// QCoreApplication only: these tests start processes and read files, and need no GUI.
QTEST_GUILESS_MAIN(TestKelmoraUsers)
#include "tst_kelmorausers.moc"
