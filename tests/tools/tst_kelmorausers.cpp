// The users tool as administrators run it: a real process on a real users file.

#include "platform/qoriniprofile.h"
#include "qorlib.h"
#include "qorscramble.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QByteArray OtherLines = "; site users\r\n"
                              "[alice]\r\n"
                              "Password=\r\n"
                              "UseTestVersion=0\r\n"
                              "Note=kept as it is\r\n"
                              "\r\n"
                              "[Reports]\r\n"
                              "Printer=Front desk\r\n";

struct ToolRun {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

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

private:
    ToolRun tool(const QStringList &args, const QByteArray &input = QByteArray());
    QString usersFile() const { return pDir->filePath(QStringLiteral("Users.data")); }
    QByteArray fileBytes() const;

    std::unique_ptr<QTemporaryDir> pDir;
};

ToolRun TestKelmoraUsers::tool(const QStringList &args, const QByteArray &input)
{
    QProcess process;
    process.start(QString::fromLocal8Bit(qgetenv("KELMORA_USERS_TOOL")), args);
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
    }
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QByteArray TestKelmoraUsers::fileBytes() const
{
    QFile file(usersFile());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestKelmoraUsers::init()
{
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
    const ToolRun run = tool({QStringLiteral("add"), usersFile(), QStringLiteral("bob"),
                              QStringLiteral("--test")},
                             "s3cret pass\n");
    QCOMPARE(run.exitCode, 0);
    QVERIFY(fileBytes().startsWith(OtherLines));
    const QorLib::TQorIniFile ini(usersFile());
    QCOMPARE(QorLib::decrypt(ini.ReadString(QStringLiteral("BOB"), QStringLiteral("password"),
                                            QString())),
             QStringLiteral("s3cret pass"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("bob"), QStringLiteral("UseTestVersion"), -1), 1);
}

void TestKelmoraUsers::changePasswordAndFlag()
{
    QCOMPARE(tool({QStringLiteral("password"), usersFile(), QStringLiteral("alice")}, "new=pw;\r\n")
                 .exitCode,
             0);
    QCOMPARE(tool({QStringLiteral("testversion"), usersFile(), QStringLiteral("alice"),
                   QStringLiteral("on")})
                 .exitCode,
             0);
    const QorLib::TQorIniFile ini(usersFile());
    QCOMPARE(QorLib::decrypt(ini.ReadString(QStringLiteral("alice"), QStringLiteral("Password"),
                                            QString())),
             QStringLiteral("new=pw;"));
    QCOMPARE(ini.ReadInteger(QStringLiteral("alice"), QStringLiteral("UseTestVersion"), -1), 1);
    QCOMPARE(ini.ReadString(QStringLiteral("alice"), QStringLiteral("Note"), QString()),
             QStringLiteral("kept as it is"));
}

void TestKelmoraUsers::removeUser()
{
    QCOMPARE(tool({QStringLiteral("remove"), usersFile(), QStringLiteral("ALICE")}).exitCode, 0);
    const QorLib::TQorIniFile ini(usersFile());
    QVERIFY(!ini.SectionExists(QStringLiteral("alice")));
    QCOMPARE(ini.ReadString(QStringLiteral("Reports"), QStringLiteral("Printer"), QString()),
             QStringLiteral("Front desk"));
}

void TestKelmoraUsers::listUsers()
{
    const ToolRun run = tool({QStringLiteral("list"), usersFile()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY2(run.out.contains(QStringLiteral("alice\t-\tno password")), qPrintable(run.out));
}

void TestKelmoraUsers::scrambleFromStandardInput()
{
    const ToolRun run = tool({QStringLiteral("scramble")}, "Winter 2026\n");
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.out.trimmed(), QorLib::encrypt(QStringLiteral("Winter 2026")));
}

void TestKelmoraUsers::failures_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("message");
    const QString missing = QStringLiteral("/nonexistent/Users.data");
    QTest::newRow("missing file") << QStringList{QStringLiteral("list"), missing}
                                  << QStringLiteral("Users file not found: ") + missing;
    QTest::newRow("user exists") << QStringList{QStringLiteral("add"), QString(),
                                                QStringLiteral("Alice")}
                                 << QStringLiteral("User already exists: Alice");
    QTest::newRow("no such user") << QStringList{QStringLiteral("remove"), QString(),
                                                 QStringLiteral("carol")}
                                  << QStringLiteral("No such user: carol");
    QTest::newRow("bracket in name") << QStringList{QStringLiteral("add"), QString(),
                                                    QStringLiteral("a]b")}
                                     << QStringLiteral("Not a valid user name: \"a]b\"");
    QTest::newRow("unknown command") << QStringList{QStringLiteral("rename"), QString(),
                                                    QStringLiteral("x")}
                                     << QStringLiteral("Usage:");
}

void TestKelmoraUsers::failures()
{
    QFETCH(QStringList, args);
    QFETCH(QString, message);
    if (args.size() > 1 && args.at(1).isEmpty())
        args[1] = usersFile();
    const QByteArray before = fileBytes();
    const ToolRun run = tool(args, "pw\n");
    QVERIFY(run.exitCode != 0);
    QVERIFY2(run.err.contains(message), qPrintable(run.err));
    QCOMPARE(fileBytes(), before);
}

QTEST_GUILESS_MAIN(TestKelmoraUsers)
#include "tst_kelmorausers.moc"
