// Finding files by masks, and the size and time of one file.
#include "common/lib/qorfiles.h"
#include "common/lib/qortext.h"
#include "filefixtures.h"

using namespace FileFixtures;
using namespace QorLib;

namespace {

// Every fixture file gets this modification time, so the listing and size-and-time tests can
// compare times exactly rather than within a tolerance.
const QDateTime kBuildTime(QDate(2025, 11, 2), QTime(16, 5, 0));

} // namespace

class TestQorFindFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void masks_data();
    void masks();
    void listsStayParallel();
    void onlySubFolders();
    void missingFolderOrList();
    void entriesWithTimes();
    void sizeAndTime_data();
    void sizeAndTime();
    void sizeAndTimeAsText();

private:
    // Lives for the whole test case, so every test function searches the same files made once in
    // initTestCase.
    QTemporaryDir pDir;
    QString pPrograms;
};

// A programs folder as a Windows file server shows it.
void TestQorFindFiles::initTestCase()
{
    // The folder is named sub.exe so that it matches *.exe: the mask rows then show that folders
    // are listed only with the 0x10 attribute, and sizeAndTime shows that a folder is not a file.
    pPrograms = pDir.path() + QStringLiteral("/progs");
    QVERIFY(QDir().mkpath(pPrograms + QStringLiteral("/sub.exe")));
    QVERIFY(QDir().mkpath(pPrograms + QStringLiteral("/lang_files")));
    // Each file holds its own name as bytes, so its size is its name's length: Kelmora.EXE gives
    // 11, tool.exe 8 and dbxmys.DLL 10, the sizes checked later.
    const QStringList files { QStringLiteral("Kelmora.EXE"), QStringLiteral("tool.exe"),
        QStringLiteral("dbxmys.DLL"), QStringLiteral("readme"), QStringLiteral("a[1].txt"),
        QStringLiteral(".hidden.exe"), QStringLiteral("Kelmora.exe.X01") };
    for (const QString &name : files) {
        QVERIFY(writeBytes(pPrograms + QLatin1Char('/') + name, name.toUtf8()));
        QVERIFY(setModified(pPrograms + QLatin1Char('/') + name, kBuildTime));
    }
    // The link broken.exe points at gone, which never exists, so a dangling link matches *.exe yet
    // no test expects it to be listed.
    QVERIFY(QFile::link(
        pPrograms + QStringLiteral("/gone"), pPrograms + QStringLiteral("/broken.exe")));
}

void TestQorFindFiles::masks_data()
{
    QTest::addColumn<QString>("masks");
    QTest::addColumn<int>("attributes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QStringList>("names");
    // Within one mask the expected names are in letter order regardless of case, so Kelmora.EXE
    // comes before tool.exe.
    QTest::newRow("*.exe in any letter case")
        << "*.exe" << 0 << 0 << textList({ "Kelmora.EXE", "tool.exe" });
    QTest::newRow("upper-case mask")
        << "*.EXE" << 0 << 0 << textList({ "Kelmora.EXE", "tool.exe" });
    QTest::newRow("masks in their order")
        << "*.dll;*.exe" << 0 << 0 << textList({ "dbxmys.DLL", "Kelmora.EXE", "tool.exe" });
    QTest::newRow("blanks around masks")
        << "*.dll; readme " << 0 << 0 << textList({ "dbxmys.DLL", "readme" });
    QTest::newRow("quoted mask") << "\"*.dll\"" << 0 << 0 << textList({ "dbxmys.DLL" });
    QTest::newRow("question marks") << "t??l.*" << 0 << 0 << textList({ "tool.exe" });
    QTest::newRow("brackets are plain characters")
        << "a[1].*" << 0 << 0 << textList({ "a[1].txt" });
    // *.* matches readme, which has no dot, but neither .hidden.exe nor any folder is listed.
    QTest::newRow("every file") << "*.*" << 0 << 0
                                << textList({ "a[1].txt", "dbxmys.DLL", "Kelmora.EXE",
                                       "Kelmora.exe.X01", "readme", "tool.exe" });
    QTest::newRow("backups of one program")
        << "Kelmora.exe.X??" << 0 << 0 << textList({ "Kelmora.exe.X01" });
    // With 0x10 the folder sub.exe is sorted in among the files; lang_files does not match and
    // broken.exe is still absent.
    QTest::newRow("folders with the folder attribute")
        << "*.exe" << 0x10 << 0 << textList({ "Kelmora.EXE", "sub.exe", "tool.exe" });
    QTest::newRow("exact name") << "TOOL.EXE" << 0 << 0 << textList({ "tool.exe" });
    // A search that finds nothing returns 1, and so does an empty mask string.
    QTest::newRow("nothing matches") << "*.ocx" << 0 << 1 << QStringList();
    QTest::newRow("no masks") << "" << 0 << 1 << QStringList();
}

void TestQorFindFiles::masks()
{
    QFETCH(QString, masks);
    QFETCH(int, attributes);
    QFETCH(int, result);
    QFETCH(QStringList, names);
    // Starting with an entry shows that the list is emptied before it is filled, including when
    // nothing matches.
    QStringList found { QStringLiteral("left over") };
    QCOMPARE(
        findfilesbymask(pPrograms, masks, &found, nullptr, nullptr, attributes, false), result);
    QCOMPARE(found, names);

    QStringList full;
    // The last argument asks for full paths; the folder is passed with a trailing slash and the
    // expected paths have only one slash before the name.
    QCOMPARE(findfilesbymask(
                 pPrograms + QLatin1Char('/'), masks, &full, nullptr, nullptr, attributes, true),
        result);
    for (QString &name : names)
        name.prepend(pPrograms + QLatin1Char('/'));
    QCOMPARE(full, names);
}

void TestQorFindFiles::listsStayParallel()
{
    QStringList names;
    QStringList sizes { QStringLiteral("left over") };
    QStringList times { QStringLiteral("left over") };
    // The sizes and times lists get one entry per name, in the same order, with sizes as decimal
    // text and times as DateTimeToStr gives them.
    QCOMPARE(findfilesbymask(pPrograms, QStringLiteral("*.exe;*.dll"), &names, &sizes, &times), 0);
    QCOMPARE(names, textList({ "Kelmora.EXE", "tool.exe", "dbxmys.DLL" }));
    QCOMPARE(sizes, textList({ "11", "8", "10" }));
    QCOMPARE(times, QStringList(3, DateTimeToStr(kBuildTime)));
    QCOMPARE(QorLibiostatus, 18);
}

void TestQorFindFiles::onlySubFolders()
{
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/a.exe")));
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/b")));
    QStringList names;
    QStringList sizes;
    QStringList times;
    // Only folders match, so with the default attributes the result is 1, all three lists stay
    // empty and the status is 2.
    QCOMPARE(findfilesbymask(dir.path(), QStringLiteral("*.exe;*.dll"), &names, &sizes, &times), 1);
    QVERIFY(names.isEmpty());
    QVERIFY(sizes.isEmpty());
    QVERIFY(times.isEmpty());
    QCOMPARE(QorLibiostatus, 2);
}

void TestQorFindFiles::missingFolderOrList()
{
    QStringList names { QStringLiteral("left over") };
    QCOMPARE(findfilesbymask(pDir.path() + QStringLiteral("/nowhere"), QStringLiteral("*.*"),
                 &names, nullptr, nullptr),
        1);
    QVERIFY(names.isEmpty());
    QCOMPARE(QorLibiostatus, 3);
    // No names list at all gives -1, unlike a search that finds nothing.
    QCOMPARE(findfilesbymask(pPrograms, QStringLiteral("*.*"), nullptr, nullptr, nullptr), -1);
}

// The server list's reading: every mask from one listing, grouped by mask, files only, with times.
void TestQorFindFiles::entriesWithTimes()
{
    // The result is grouped by mask in the order given: the .exe names first, then the .dll name,
    // with *.ocx adding nothing.
    const QList<TFoundFile> found = findfileentries(pPrograms, QStringLiteral("*.exe;*.ocx;*.dll"));
    QStringList names;
    for (const TFoundFile &file : found) {
        names.append(file.name);
        QCOMPARE(file.modified, kBuildTime);
    }
    QCOMPARE(names, textList({ "Kelmora.EXE", "tool.exe", "dbxmys.DLL" }));
    QVERIFY(findfileentries(pDir.path() + QStringLiteral("/nowhere"), QStringLiteral("*.*")).isEmpty());
}

void TestQorFindFiles::sizeAndTime_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("result");
    QTest::addColumn<qint64>("size");
    QTest::newRow("a file") << "tool.exe" << 0 << qint64(8);
    // A mask in the name takes the first match in name order, here Kelmora.EXE with 11 bytes.
    QTest::newRow("first match of a mask in name order") << "*.EXE" << 0 << qint64(11);
    QTest::newRow("question mark mask") << "dbxmys.???" << 0 << qint64(10);
    QTest::newRow("missing file") << "nothing.exe" << 2 << qint64(0);
    QTest::newRow("a folder") << "sub.exe" << 2 << qint64(0);
    QTest::newRow("a hidden file") << ".hidden.exe" << 2 << qint64(0);
    QTest::newRow("a broken link") << "broken.exe" << 2 << qint64(0);
    QTest::newRow("a mask matching nothing") << "*.ocx" << 2 << qint64(0);
    QTest::newRow("folder missing") << "nowhere/tool.exe" << 2 << qint64(0);
}

void TestQorFindFiles::sizeAndTime()
{
    QFETCH(QString, name);
    QFETCH(int, result);
    QFETCH(qint64, size);
    // Both outputs start with values no row expects, so the test proves that a failure sets the
    // size to 0 and the time to an invalid QDateTime.
    qint64 fsize = -1;
    QDateTime ftime = QDateTime::currentDateTime();
    QCOMPARE(findfilesizetime(pPrograms + QLatin1Char('/') + name, fsize, ftime), result);
    QCOMPARE(fsize, size);
    QCOMPARE(ftime, result == 0 ? kBuildTime : QDateTime());
}

void TestQorFindFiles::sizeAndTimeAsText()
{
    qint64 fsize = 0;
    // The QString overload gives the time as DateTimeToStr text and empties it when the file is
    // not found.
    QString ftime = QStringLiteral("stale");
    QCOMPARE(findfilesizetime(pPrograms + QStringLiteral("/readme"), fsize, ftime), 0);
    QCOMPARE(ftime, DateTimeToStr(kBuildTime));
    QVERIFY(!ftime.isEmpty());
    QCOMPARE(findfilesizetime(pPrograms + QStringLiteral("/missing"), fsize, ftime), 2);
    QCOMPARE(ftime, QString());
}

QTEST_GUILESS_MAIN(TestQorFindFiles)
#include "tst_qorfindfiles.moc"
