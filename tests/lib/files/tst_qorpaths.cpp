// Paths, the program's folders and the redirection file.
#include "common/lib/qorfiles.h"
#include "common/lib/qorparams.h"
#include "filefixtures.h"

using namespace FileFixtures;
using namespace QorLib;

class TestQorPaths : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addtrailingRule_data();
    void addtrailingRule();
    void addtrailingUsesPlatformDelimiter();
    void extractfilenameonlyCutsExtension_data();
    void extractfilenameonlyCutsExtension();
    void safefilenameReplaces_data();
    void safefilenameReplaces();
    void programDataPath_data();
    void programDataPath();
    void dataFolderChoice_data();
    void dataFolderChoice();
    void dataFolderFallsBackToFilesFolder();
    void dataFolderFollowsHome_data();
    void dataFolderFollowsHome();
    void configFolderIsCreated();
    void programTempFolder();
    void redirectionFile_data();
    void redirectionFile();
    void filesFolderIsCached();
};

// addtrailing adds a delimiter only when the text ends in neither slash nor backslash. The added
// delimiter is a slash if the text already contains one, otherwise the delimiter passed in; empty
// text stays empty.
void TestQorPaths::addtrailingRule_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("backslash appended") << "C:\\data"
                                        << "C:\\data\\";
    QTest::newRow("slash elsewhere wins") << "a/b"
                                          << "a/b/";
    // Both kinds appear in "C:\\x/y"; the slash present decides, giving "C:\\x/y/".
    QTest::newRow("slash after backslashes wins") << "C:\\x/y"
                                                  << "C:\\x/y/";
    QTest::newRow("ends in backslash") << "C:\\data\\"
                                       << "C:\\data\\";
    QTest::newRow("ends in slash") << "/srv/x/"
                                   << "/srv/x/";
    QTest::newRow("empty stays empty") << ""
                                       << "";
}

void TestQorPaths::addtrailingRule()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(addtrailing(text, QStringLiteral("\\")), expected);
}

// Without a delimiter argument the platform delimiter is added. A text already ending in a
// backslash is left as it is.
void TestQorPaths::addtrailingUsesPlatformDelimiter()
{
    QCOMPARE(
        addtrailing(QStringLiteral("data")), QStringLiteral("data") + Platform::pathDelimiter());
    // The platform delimiter here is "/", yet the backslash already at the end is enough and
    // nothing is added.
    QCOMPARE(addtrailing(QStringLiteral("C:\\data\\")), QStringLiteral("C:\\data\\"));
}

// extractfilenameonly takes the last path component, split at slash or backslash, and cuts it at
// its last dot. Dots in folder names play no part.
void TestQorPaths::extractfilenameonlyCutsExtension_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("windows path, two dots") << "C:\\x\\report.final.csv"
                                            << "report.final";
    QTest::newRow("unix path") << "/srv/progs/Kelmora.exe"
                               << "Kelmora";
    QTest::newRow("no extension") << "/srv/progs/README"
                                  << "README";
    QTest::newRow("dot only in the folder") << "/srv/v1.2/README"
                                            << "README";
    QTest::newRow("name alone") << "a.b.txt"
                                << "a.b";
    // The only dot in ".profile" is at the start, so the whole name counts as the extension and
    // the result is empty.
    QTest::newRow("leading dot is the extension") << "/home/.profile"
                                                  << "";
}

void TestQorPaths::extractfilenameonlyCutsExtension()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(extractfilenameonly(path), expected);
}

// With punctOnly true, safefilename replaces only the nineteen listed marks with "_". With it
// false, every character that is not an ASCII letter or digit is replaced.
void TestQorPaths::safefilenameReplaces_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("punctOnly");
    QTest::addColumn<QString>("expected");
    const QString punctuation = QStringLiteral("!\"#$&'+/:<=>?@\\`{|}");
    QTest::newRow("the nineteen punctuation marks")
        << punctuation << true << QString(19, QLatin1Char('_'));
    // Blank, %, *, ;, brackets, parentheses, non-ASCII letters, hyphen, dot, underscore, tilde and
    // comma are not among the nineteen, so they pass through.
    QTest::newRow("others kept with punctuation only")
        << QStringLiteral("a b%c*d;e[f](g)\u00e9\u03a9-._~,") << true
        << QStringLiteral("a b%c*d;e[f](g)\u00e9\u03a9-._~,");
    QTest::newRow("mixed name") << QStringLiteral("Q1: A/B?") << true << QStringLiteral("Q1_ A_B_");
    QTest::newRow("only letters and digits kept")
        << QStringLiteral("Report 2026-01.csv") << false << QStringLiteral("Report_2026_01_csv");
    QTest::newRow("accented letters replaced")
        << QStringLiteral("caf\u00e9") << false << QStringLiteral("caf_");
    QTest::newRow("empty") << QString() << false << QString();
}

void TestQorPaths::safefilenameReplaces()
{
    QFETCH(QString, text);
    QFETCH(bool, punctOnly);
    QFETCH(QString, expected);
    QCOMPARE(safefilename(text, punctOnly), expected);
}

// ProgramDataPath is ALLUSERSPROFILE with a delimiter added when missing. When the variable is
// unset or empty, the result is "/etc/kelmora/".
void TestQorPaths::programDataPath_data()
{
    QTest::addColumn<bool>("set");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    QTest::newRow("variable gets a delimiter") << true << "/srv/all"
                                               << "/srv/all/";
    QTest::newRow("variable with delimiter") << true << "/srv/all/"
                                             << "/srv/all/";
    QTest::newRow("not set") << false << ""
                             << "/etc/kelmora/";
    QTest::newRow("set but empty") << true << ""
                                   << "/etc/kelmora/";
}

void TestQorPaths::programDataPath()
{
    QFETCH(bool, set);
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const QByteArray saved = qgetenv("ALLUSERSPROFILE");
    if (set)
        qputenv("ALLUSERSPROFILE", value.toLocal8Bit());
    else
        qunsetenv("ALLUSERSPROFILE");
    const QString result = ProgramDataPath();
    // The saved value is written back before the comparison, so a failing row does not leave the
    // changed variable for later tests.
    qputenv("ALLUSERSPROFILE", saved);
    QCOMPARE(result, expected);
}

// A non-empty LOCALFOLDER value is the base, with the name matched in any case and the last one
// winning. Otherwise the user's folder is the base, unless only the shared folder already holds
// "Corvane". The result is the base followed directly by "Corvane/".
void TestQorPaths::dataFolderChoice_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<bool>("commonHasFolder");
    QTest::addColumn<bool>("userHasFolder");
    QTest::addColumn<QString>("expected");
    const QStringList none;
    QTest::newRow("user's documents") << none << false << false << "%T/user/Corvane/";
    QTest::newRow("shared documents hold the folder")
        << none << true << false << "%T/common/Corvane/";
    QTest::newRow("both hold it: the user's wins") << none << true << true << "%T/user/Corvane/";
    QTest::newRow("LOCALFOLDER with delimiter")
        << QStringList { QStringLiteral("LOCALFOLDER=%T/data/") } << true << false
        << "%T/data/Corvane/";
    // The base is joined without a delimiter, so "%T/data" gives "%T/dataCorvane/".
    QTest::newRow("LOCALFOLDER joined to the last name")
        << QStringList { QStringLiteral("LOCALFOLDER=%T/data") } << false << false
        << "%T/dataCorvane/";
    QTest::newRow("parameter name in any case, last wins")
        << QStringList { QStringLiteral("localfolder=%T/a/"), QStringLiteral("LocalFolder=%T/b/") }
        << false << false << "%T/b/Corvane/";
    // An empty value counts as no parameter, and the default choice applies.
    QTest::newRow("empty LOCALFOLDER ignored")
        << QStringList { QStringLiteral("LOCALFOLDER=") } << false << false << "%T/user/Corvane/";
}

void TestQorPaths::dataFolderChoice()
{
    QFETCH(QStringList, params);
    QFETCH(bool, commonHasFolder);
    QFETCH(bool, userHasFolder);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/common")));
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/user")));
    if (commonHasFolder)
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/common/Corvane")));
    if (userHasFolder)
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/user/Corvane")));
    // Parameters get the same %T expansion as the expected folder.
    for (QString &param : params)
        param = expand(param, dir);

    const QString result = mydocumentspathfor(
        params, dir.path() + QStringLiteral("/common"), dir.path() + QStringLiteral("/user"));
    QCOMPARE(result, expand(expected, dir));
    // The chosen folder must exist afterwards, so the function creates it. For example, the first
    // row has no "user/Corvane" beforehand.
    QVERIFY(QFileInfo(result).isDir());
}

// If the folder cannot be created, here because a plain file sits inside the LOCALFOLDER path, or
// if no folders are given, the result is the files folder from win32findfilesfolder.
void TestQorPaths::dataFolderFallsBackToFilesFolder()
{
    QTemporaryDir dir;
    const QString blocker = dir.path() + QStringLiteral("/plain-file");
    QVERIFY(writeBytes(blocker, "x"));
    const QStringList params { QStringLiteral("LOCALFOLDER=") + blocker + QStringLiteral("/") };
    QCOMPARE(mydocumentspathfor(params, QString(), dir.path()), win32findfilesfolder());
    QCOMPARE(mydocumentspathfor({}, QString(), QString()), win32findfilesfolder());
}

// MyDocumentsPath is built from HOME: "Documents" there by default, or the folder
// XDG_DOCUMENTS_DIR names in .config/user-dirs.dirs, with $HOME replaced.
void TestQorPaths::dataFolderFollowsHome_data()
{
    QTest::addColumn<QByteArray>("userDirs");
    QTest::addColumn<QString>("expected");
    QTest::newRow("Documents in the home folder") << QByteArray() << "%T/Documents/Corvane/";
    QTest::newRow("documents folder of user-dirs.dirs")
        << QByteArray("XDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n") << "%T/Papers/Corvane/";
}

void TestQorPaths::dataFolderFollowsHome()
{
    QFETCH(QByteArray, userDirs);
    QFETCH(QString, expected);
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    // XDG_CONFIG_HOME is cleared so that user-dirs.dirs is looked up under HOME/.config, where the
    // row writes it.
    qunsetenv("XDG_CONFIG_HOME");
    if (!userDirs.isEmpty()) {
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/.config")));
        // "Papers" is made beforehand but "Documents" in the first row is not, so the function
        // must create it.
        QVERIFY(QDir().mkpath(home.path() + QStringLiteral("/Papers")));
        QVERIFY(writeBytes(home.path() + QStringLiteral("/.config/user-dirs.dirs"), userDirs));
    }
    const QString result = MyDocumentsPath();
    QCOMPARE(result, expand(expected, home));
    QVERIFY(QFileInfo(result).isDir());
}

// configfilesfolder is "Config_files/" below the documents data folder and is created on demand.
void TestQorPaths::configFolderIsCreated()
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    const QString folder = configfilesfolder();
    QCOMPARE(folder, home.path() + QStringLiteral("/Documents/Corvane/Config_files/"));
    QVERIFY(QFileInfo(folder).isDir());
}

// TempPath is TMPDIR with a trailing "/", and QorTempPath adds "Corvane/" to it. A second
// createtempfolder on the existing folder must not disturb anything.
void TestQorPaths::programTempFolder()
{
    QTemporaryDir temp;
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", temp.path().toLocal8Bit());
    const QString folder = QorTempPath();
    const QString tempPath = TempPath();
    createtempfolder();
    createtempfolder();
    // TMPDIR is restored before the checks, so a failing QCOMPARE cannot leave it changed.
    qputenv("TMPDIR", saved);
    QCOMPARE(tempPath, temp.path() + QStringLiteral("/"));
    QCOMPARE(folder, temp.path() + QStringLiteral("/Corvane/"));
    QVERIFY(QFileInfo(folder).isDir());
}

// The default result is "files/" below the given program folder, even when that folder does not
// exist. The first line of its filesdir.txt may redirect to another existing folder, and a
// "Forward=" key on the second line sets the forward value.
void TestQorPaths::redirectionFile_data()
{
    QTest::addColumn<bool>("filesFolder");
    QTest::addColumn<QByteArray>("redirection"); // null: no redirection file
    QTest::addColumn<QString>("expectedFolder");
    QTest::addColumn<QString>("expectedForward");
    const QString local = QStringLiteral("%T/exe/files/");
    QTest::newRow("no files folder") << false << QByteArray() << local << "";
    QTest::newRow("files folder without redirection") << true << QByteArray() << local << "";
    QTest::newRow("redirection to an existing folder")
        << true << QByteArray("%T/shared\r\n") << "%T/shared/"
        << "";
    // Blanks around the path are trimmed, either line end is accepted, and a delimiter is added
    // only when missing.
    QTest::newRow("redirection with delimiter, LF line end")
        << true << QByteArray("%T/shared/\n") << "%T/shared/"
        << "";
    QTest::newRow("redirection with blanks around")
        << true << QByteArray("  %T/shared  \r\n") << "%T/shared/"
        << "";
    // A redirection to a folder that does not exist is ignored and the local folder kept. A
    // Forward line still counts, as the lower-case row shows.
    QTest::newRow("redirection to a missing folder")
        << true << QByteArray("%T/nowhere\r\n") << local << "";
    // Empty bytes, unlike the null array of the first two rows, still write an empty file.
    QTest::newRow("empty redirection file") << true << QByteArray("") << local << "";
    QTest::newRow("forward line") << true
                                  << QByteArray("%T/shared\r\nForward=https://example.org/x\r\n")
                                  << "%T/shared/"
                                  << "https://example.org/x";
    QTest::newRow("forward in lower case, value trimmed")
        << true << QByteArray("%T/nowhere\r\nforward=  abc \r\n") << local << "abc";
    QTest::newRow("other second line")
        << true << QByteArray("%T/shared\r\nOther=1\r\n") << "%T/shared/"
        << "";
    // The blank line pushes the Forward key to the third line, where it is ignored.
    QTest::newRow("forward on the third line ignored")
        << true << QByteArray("%T/shared\r\n\r\nForward=x\r\n") << "%T/shared/"
        << "";
}

void TestQorPaths::redirectionFile()
{
    QFETCH(bool, filesFolder);
    QFETCH(QByteArray, redirection);
    QFETCH(QString, expectedFolder);
    QFETCH(QString, expectedForward);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/exe")));
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/shared")));
    if (filesFolder)
        QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/exe/files")));
    if (!redirection.isNull()) {
        // The temporary folder replaces %T inside the bytes before they are written.
        const QByteArray content = redirection.replace("%T", dir.path().toLocal8Bit());
        QVERIFY(writeBytes(dir.path() + QStringLiteral("/exe/files/filesdir.txt"), content));
    }
    QorLibiostatus = 0;
    // The value is preset so each row proves it is overwritten, set to empty where no Forward line
    // applies.
    QString forward = QStringLiteral("stale");
    QCOMPARE(findfilesfolderin(dir.path() + QStringLiteral("/exe/"), forward),
        expand(expectedFolder, dir));
    QCOMPARE(forward, expectedForward);
    QCOMPARE(QorLibiostatus, 0);
}

// win32findfilesfolder looks in the executable's folder and keeps the answer in
// Win32findfilesfolderresult. While that is non-empty, it is returned as it stands without a new
// lookup.
void TestQorPaths::filesFolderIsCached()
{
    Win32findfilesfolderresult.clear();
    QString forward;
    const QString expected = findfilesfolderin(findexepath(), forward);
    QCOMPARE(win32findfilesfolder(), expected);
    QCOMPARE(Win32findfilesfolderresult, expected);
    Win32findfilesfolderresult = QStringLiteral("/cached/");
    QCOMPARE(win32findfilesfolder(), QStringLiteral("/cached/"));
    // The cache is cleared so later calls look up again instead of returning "/cached/".
    Win32findfilesfolderresult.clear();
}

QTEST_GUILESS_MAIN(TestQorPaths)
#include "tst_qorpaths.moc"
