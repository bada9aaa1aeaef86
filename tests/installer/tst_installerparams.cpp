// The installer's command line: folders, the target of a run, the redirection file's name, and
// the decision to re-run elevated.
#include "elevation.h"
#include "installerparams.h"
#include "installfixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace InstallFixtures;

class TestInstallerParams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void serverFolder_data();
    void serverFolder();
    void localAndTargetFolder_data();
    void localAndTargetFolder();
    void redirectionFileNames_data();
    void redirectionFileNames();
    void elevationCommand_data();
    void elevationCommand();

private:
    QTemporaryDir pDir;
};

void TestInstallerParams::initTestCase()
{
    QVERIFY(pDir.isValid());
    qputenv("ALLUSERSPROFILE", pDir.path().toLocal8Bit());
}

void TestInstallerParams::serverFolder_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("expected");

    const QString ini = QStringLiteral("[Config]\r\nFolder=/srv/progs\r\n");
    QTest::newRow("SERVER used unchanged")
        << QStringList { QStringLiteral("SERVER=/srv/a") } << ini << QStringLiteral("/srv/a");
    QTest::newRow("name in any letter case") << QStringList { QStringLiteral("server=/srv/b/") }
                                             << QString() << QStringLiteral("/srv/b/");
    QTest::newRow("settings file gets a trailing delimiter")
        << QStringList() << ini << QStringLiteral("/srv/progs/");
    QTest::newRow("empty SERVER falls back")
        << QStringList { QStringLiteral("SERVER=") } << ini << QStringLiteral("/srv/progs/");
    QTest::newRow("neither set") << QStringList() << QString() << QString();
    QTest::newRow("settings file without the key")
        << QStringList() << QStringLiteral("[Config]\r\nDataFolder=/x\r\n") << QString();
}

void TestInstallerParams::serverFolder()
{
    QFETCH(QStringList, words);
    QFETCH(QString, ini);
    QFETCH(QString, expected);
    const QString settings = pDir.filePath(QStringLiteral("KelmoraStart.ini"));
    QFile::remove(settings);
    if (!ini.isEmpty())
        QVERIFY(writefile(settings, ini.toLatin1()));
    QCOMPARE(Kelmora::serverfolderfrom(words), expected);
}

void TestInstallerParams::localAndTargetFolder_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("local");
    QTest::addColumn<QString>("target");

    const QString own = QStringLiteral("/opt/kelmora/");
    QTest::newRow("own folder") << QStringList() << own << own;
    QTest::newRow("LOCAL") << QStringList { QStringLiteral("Install=K.exe"),
        QStringLiteral("LOCAL=/l/") }
                           << QStringLiteral("/l/") << QStringLiteral("/l/");
    QTest::newRow("redirection file's folder")
        << QStringList { QStringLiteral("Filesdircontents=/data"),
               QStringLiteral("Filesdirname=/opt/kelmora/files/filesdir.txt") }
        << own << QStringLiteral("/opt/kelmora/files");
    QTest::newRow("redirection without a file name")
        << QStringList { QStringLiteral("Filesdircontents=/data"), QStringLiteral("LOCAL=/l/") }
        << QStringLiteral("/l/") << QStringLiteral("/l/");
}

void TestInstallerParams::localAndTargetFolder()
{
    QFETCH(QStringList, words);
    QFETCH(QString, local);
    QFETCH(QString, target);
    const QString own = QStringLiteral("/opt/kelmora/");
    QCOMPARE(Kelmora::localfolderfrom(words, own), local);
    QCOMPARE(Kelmora::targetfolderfrom(words, own), target);
}

void TestInstallerParams::redirectionFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("launcher's name") << QStringLiteral("/opt/k/files/filesdir.txt") << true;
    QTest::newRow("other letter case") << QStringLiteral("/opt/k/files/FilesDir.TXT") << true;
    QTest::newRow("backslash folder") << QStringLiteral("C:\\k\\files\\filesdir.txt") << true;
    QTest::newRow("other file") << QStringLiteral("/etc/passwd") << false;
    QTest::newRow("name as a folder") << QStringLiteral("/tmp/filesdir.txt/x") << false;
    QTest::newRow("longer name") << QStringLiteral("/tmp/myfilesdir.txt") << false;
}

void TestInstallerParams::redirectionFileNames()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    QCOMPARE(Kelmora::isredirectionfile(name), accepted);
}

void TestInstallerParams::elevationCommand_data()
{
    QTest::addColumn<bool>("writable");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<QString>("ownPath");
    QTest::addColumn<QStringList>("expected"); // program first; empty: no re-run

    const QString own = QStringLiteral("/opt/k/KelmoraInstaller");
    const QStringList passed { QStringLiteral("DISPLAY=:1"),
        QStringLiteral("ALLUSERSPROFILE=/srv/all users"), QStringLiteral("Install=K.exe"),
        QStringLiteral("LOCAL=/opt/k/") };
    // The installer itself follows pkexec, so the prompt and a polkit action name it.
    const QStringList rerun = QStringList { QStringLiteral("pkexec"), own } + passed;
    const QString equals = QStringLiteral("/opt/a=b/KelmoraInstaller");
    QTest::newRow("writable folder") << true << false << own << QStringList();
    QTest::newRow("already elevated") << false << true << own << QStringList();
    QTest::newRow("protected folder") << false << false << own << rerun;
    QTest::newRow("program path with equals sign")
        << false << false << equals << QStringList { QStringLiteral("pkexec"), equals } + passed;
    QTest::newRow("no program path") << false << false << QString() << QStringList();
}

void TestInstallerParams::elevationCommand()
{
    QFETCH(bool, writable);
    QFETCH(bool, elevated);
    QFETCH(QString, ownPath);
    QFETCH(QStringList, expected);
    const QStringList words { QStringLiteral("Install=K.exe"), QStringLiteral("LOCAL=/opt/k/") };
    const Kelmora::TEnvironmentPairs environment { { QStringLiteral("DISPLAY"),
                                                       QStringLiteral(":1") },
        { QStringLiteral("ALLUSERSPROFILE"), QStringLiteral("/srv/all users") } };
    const auto command = Kelmora::elevationcommand(words, ownPath, writable, elevated, environment);
    QStringList got;
    if (command)
        got = QStringList { command->program } + command->arguments;
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestInstallerParams)
#include "tst_installerparams.moc"
