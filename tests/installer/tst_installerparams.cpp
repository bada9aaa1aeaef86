// The installer's command line: folders, the redirection file's name, and where the privileged
// helper finds its own folder and settings.
#include "installer/install/helperplace.h"
#include "installer/install/installerparams.h"
#include "installfixtures.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace InstallFixtures;

// Calls the installer's parsing functions directly, without starting the installer, and feeds each
// one from its own data table; nothing here needs a display or a child process.
class TestInstallerParams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void serverFolder_data();
    void serverFolder();
    void localFolder_data();
    void localFolder();
    void redirectionFileNames_data();
    void redirectionFileNames();
    void helperPlace_data();
    void helperPlace();
    void unknownParameters_data();
    void unknownParameters();

private:
    // One folder serves the whole test case and is made once in initTestCase; every serverFolder
    // row writes into it, so each row first removes any settings file the row before left there.
    QTemporaryDir pDir;
};

void TestInstallerParams::initTestCase()
{
    QVERIFY(pDir.isValid());
    // Set once, before any other slot runs, so every later serverfolderfrom call looks for
    // KelmoraStart.ini in the temporary folder, where serverFolder writes it.
    qputenv("ALLUSERSPROFILE", pDir.path().toLocal8Bit());
}

void TestInstallerParams::serverFolder_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("ini");
    QTest::addColumn<QString>("expected");

    // Lines end in CRLF. The rows show which value wins: a non-empty SERVER word wins and is kept
    // as given, with or without a trailing slash, while the settings value gains a slash, so
    // Folder=/srv/progs yields /srv/progs/.
    const QString ini = QStringLiteral("[Config]\r\nFolder=/srv/progs\r\n");
    QTest::newRow("SERVER used unchanged")
        << QStringList { QStringLiteral("SERVER=/srv/a") } << ini << QStringLiteral("/srv/a");
    QTest::newRow("name in any letter case") << QStringList { QStringLiteral("server=/srv/b/") }
                                             << QString() << QStringLiteral("/srv/b/");
    QTest::newRow("settings file gets a trailing delimiter")
        << QStringList() << ini << QStringLiteral("/srv/progs/");
    QTest::newRow("empty SERVER falls back")
        << QStringList { QStringLiteral("SERVER=") } << ini << QStringLiteral("/srv/progs/");
    // With neither a word nor the key the result is an empty string, and a settings file that
    // holds only other keys counts as no setting.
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
    // An empty ini column means the row runs with no settings file at all.
    if (!ini.isEmpty())
        QVERIFY(writefile(settings, ini.toLatin1()));
    QCOMPARE(Kelmora::serverfolderfrom(words), expected);
}

void TestInstallerParams::localFolder_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QString>("local");

    // The second argument is the fallback: it is returned for a missing or empty LOCAL, and a
    // non-empty LOCAL is returned unchanged, whatever other words stand beside it.
    const QString own = QStringLiteral("/opt/kelmora/");
    QTest::newRow("own folder") << QStringList() << own;
    QTest::newRow("LOCAL") << QStringList { QStringLiteral("Install=K.exe"),
        QStringLiteral("LOCAL=/l/") }
                           << QStringLiteral("/l/");
    QTest::newRow("empty LOCAL") << QStringList { QStringLiteral("LOCAL=") } << own;
}

void TestInstallerParams::localFolder()
{
    QFETCH(QStringList, words);
    QFETCH(QString, local);
    const QString own = QStringLiteral("/opt/kelmora/");
    QCOMPARE(Kelmora::localfolderfrom(words, own), local);
}

void TestInstallerParams::redirectionFileNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // A name is accepted only when its last path part is filesdir.txt in any letter case, after a
    // slash or a backslash; the same name as a middle part, or with letters before it, is refused.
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

void TestInstallerParams::helperPlace_data()
{
    QTest::addColumn<QString>("helper");
    QTest::addColumn<QString>("local"); // empty: refused
    QTest::addColumn<QString>("settings");
    // The two compile definitions are pasted after a leading slash as string literals, so install
    // is an absolute path with no trailing slash and etc ends with one.
    const QString install = QStringLiteral("/" KELMORA_TEST_INSTALL_DIR);
    const QString etc = QStringLiteral("/" KELMORA_TEST_SETTINGS_DIR "/");
    const QString other = QStringLiteral("/tmp/root");
    const QString helper = QStringLiteral("/kelmora-helper");
    // A helper directly in the install folder gives that folder plus a slash as the local folder,
    // and the same layout under /tmp/root keeps that prefix on both folders; any other place,
    // including a folder whose name only begins like the install folder, gives empty folders.
    QTest::newRow("installed") << install + helper << install + QLatin1Char('/') << etc;
    QTest::newRow("below another root")
        << other + install + helper << other + install + QLatin1Char('/') << other + etc;
    QTest::newRow("a build folder") << QStringLiteral("/home/dev/build/kelmora-helper") << QString() << QString();
    QTest::newRow("a look-alike folder") << install + QStringLiteral("-copy") + helper << QString() << QString();
}

// The helper's folder and settings come from where it stands, never from its caller.
void TestInstallerParams::helperPlace()
{
    QFETCH(QString, helper);
    QFETCH(QString, local);
    QFETCH(QString, settings);
    const Kelmora::Helper::TPlace place = Kelmora::Helper::placeof(helper);
    // A problem text and a place exclude each other: a refused place has a non-empty problem and
    // empty folders, and an accepted one has no problem.
    QCOMPARE(place.problem.isEmpty(), !local.isEmpty());
    QCOMPARE(place.localFolder, local);
    QCOMPARE(place.settingsFolder, settings);
}

void TestInstallerParams::unknownParameters_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<QStringList>("unknown");
    // The result holds the words that are not known, unchanged and in their order, so a word that
    // differs from a parameter only in letter case is known and yields nothing.
    QTest::newRow("the launcher's words") << QStringList { QStringLiteral("Install=Kelmora.exe"),
        QStringLiteral("SERVER=/srv/p/"), QStringLiteral("LOCAL=/opt/kelmora/") } << QStringList();
    QTest::newRow("every parameter, any letter case")
        << QStringList { QStringLiteral("filesdircontents=/f"), QStringLiteral("FilesDirName=/l/files/filesdir.txt"),
               QStringLiteral("restore=a.exe"), QStringLiteral("backup=02"), QStringLiteral("unhold=a.exe"),
               QStringLiteral("webupdate=a.exe"), QStringLiteral("quiet"), QStringLiteral("Language=de"),
               QStringLiteral("debug"), QStringLiteral("LocalFolder=/tmp") }
        << QStringList();
    QTest::newRow("misspelt") << QStringList { QStringLiteral("Install=K.exe"), QStringLiteral("LOCL=/opt/k"),
        QStringLiteral("QUEIT") } << QStringList { QStringLiteral("LOCL=/opt/k"), QStringLiteral("QUEIT") };
    // Not the Turkish upper case of "i": a dotless one is another letter, not a parameter.
    QTest::newRow("dotless i") << QStringList { QStringLiteral("\u0131nstall=K.exe") }
                               << QStringList { QStringLiteral("\u0131nstall=K.exe") };
    QTest::newRow("a value without a name") << QStringList { QStringLiteral("=x") }
                                            << QStringList { QStringLiteral("=x") };
}

void TestInstallerParams::unknownParameters()
{
    QFETCH(QStringList, words);
    QFETCH(QStringList, unknown);
    QCOMPARE(Kelmora::unknownparameters(words), unknown);
}

QTEST_GUILESS_MAIN(TestInstallerParams)
#include "tst_installerparams.moc"
