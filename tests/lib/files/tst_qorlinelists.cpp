// Loading and saving whole line lists, the safe replace of large CSV files and appending.
#include "common/lib/qorfiles.h"
#include "common/lib/qormessagehook.h"
#include "filefixtures.h"

#include <QStringEncoder>

using namespace FileFixtures;
using namespace QorLib;

namespace {

QStringList gMessages;

void recordMessage(const QString &aMessage, int aUseMode, const QString &aExplanatory)
{
    gMessages.append(
        QString::number(aUseMode) + QLatin1Char('|') + aExplanatory + QLatin1Char('|') + aMessage);
}

QStringList numberedLines(int count)
{
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines.append(QStringLiteral("%1;value %1").arg(i));
    return lines;
}

QByteArray withMark(QStringConverter::Encoding encoding, const QString &text)
{
    QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
    return encoder.encode(text);
}

QByteArray crlfText(const QStringList &lines)
{
    QByteArray bytes;
    for (const QString &line : lines)
        bytes += line.toUtf8() + "\r\n";
    return bytes;
}

} // namespace

class TestQorLineLists : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void loadRecognisesEncodings_data();
    void loadRecognisesEncodings();
    void loadAbsentOrWeb_data();
    void loadAbsentOrWeb();
    void loadLineByLine_data();
    void loadLineByLine();
    void saveChoosesSafeReplace_data();
    void saveChoosesSafeReplace();
    void safeReplaceLeavesNoHelperFiles_data();
    void safeReplaceLeavesNoHelperFiles();
    void saveEmptyListEmptiesFile();
    void saveKeepsTheEncoding_data();
    void saveKeepsTheEncoding();
    void saveOmaWarning_data();
    void saveOmaWarning();
    void saveFailureSetsStatus();
    void appendLines_data();
    void appendLines();
    void appendFailureSetsStatus();

private:
    QTemporaryDir pDir;
    QString path(const QString &name) const { return pDir.path() + QLatin1Char('/') + name; }
};

void TestQorLineLists::initTestCase()
{
    setLibraryMessageHandler(recordMessage);
}

void TestQorLineLists::init()
{
    gMessages.clear();
    QorLibiostatus = 0;
    QorCopyfileerrormess.clear();
}

void TestQorLineLists::loadRecognisesEncodings_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    const QStringList text { QStringLiteral("Gr\u00fc\u00dfe"), QStringLiteral("line 2") };
    // The same text as UTF-8 bytes without a mark. The load must tell these apart from the code
    // page bytes in the next row.
    QTest::newRow("8-bit code page") << QByteArray("Gr\xc3\xbc\xc3\x9f"
                                                   "e\r\nline 2\r\n")
                                     << text;
    QTest::newRow("Windows-1252") << QByteArray("Gr\xfc\xdf"
                                                "e\r\nline 2\r\n")
                                  << text;
    QTest::newRow("UTF-8 mark") << QByteArray("\xef\xbb\xbfGr\xc3\xbc\xc3\x9f"
                                              "e\nline 2")
                                << text;
    const QString crlf = text.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    QTest::newRow("UTF-16 little endian mark") << withMark(QStringConverter::Utf16LE, crlf) << text;
    QTest::newRow("UTF-16 big endian mark") << withMark(QStringConverter::Utf16BE, crlf) << text;
    // "a\rb\r\n\r\nc" breaks at the lone CR, at each CR LF and at the end of the data, giving "a",
    // "b", "", "c". A CR LF counts as one break, not two.
    QTest::newRow("lone CR ends a line")
        << QByteArray("a\rb\r\n\r\nc") << textList({ "a", "b", "", "c" });
    // A file holding only the UTF-8 mark loads as no lines at all, the same as an empty file.
    QTest::newRow("only a mark") << QByteArray("\xef\xbb\xbf") << QStringList();
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestQorLineLists::loadRecognisesEncodings()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    const QString name = path(QStringLiteral("encoded.txt"));
    QVERIFY(writeBytes(name, content));
    // The list starts with a stale entry, so the comparison also proves that a load replaces the
    // list instead of appending to it.
    QStringList t { QStringLiteral("left over") };
    LoadLinesFromFile(t, name);
    QCOMPARE(t, expected);
    QCOMPARE(QorLibiostatus, 0);
}

// A missing file or a folder gives an empty list and status 0. A name starting with a web scheme,
// in any letter case, gives status -4.
void TestQorLineLists::loadAbsentOrWeb_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("status");
    QTest::newRow("missing file") << "%T/missing.txt" << 0;
    QTest::newRow("a folder") << "%T" << 0;
    QTest::newRow("web address") << "https://example.org/list.txt" << -4;
    QTest::newRow("web address in capitals") << "HTTP://example.org/list.txt" << -4;
}

void TestQorLineLists::loadAbsentOrWeb()
{
    QFETCH(QString, name);
    QFETCH(int, status);
    name = expand(name, pDir);
    // The status is preset to 9, so the status 0 rows prove the load writes 0 rather than leaving
    // the old value.
    QorLibiostatus = 9;
    QStringList t { QStringLiteral("left over") };
    LoadLinesFromFile(t, name);
    QVERIFY(t.isEmpty());
    QCOMPARE(QorLibiostatus, status);
    // The error message names the file only when the status is nonzero. For a missing file or a
    // folder it must not.
    QCOMPARE(QorCopyfileerrormess.contains(name), status != 0);

    QorLibiostatus = 0;
    t = QStringList { QStringLiteral("left over") };
    // The line-by-line loader must empty the list and set the same status for the same name.
    LoadLinesIntoStrings(&t, name);
    QVERIFY(t.isEmpty());
    QCOMPARE(QorLibiostatus, status);
}

// In line-by-line loading, a CR just before LF or at the very end of the data is dropped. The
// UTF-8 mark is stripped only from the start of the file.
void TestQorLineLists::loadLineByLine_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("UTF-8 mark removed")
        << QByteArray("\xef\xbb\xbf[x]\r\na=1\r\n") << textList({ "[x]", "a=1" });
    QTest::newRow("LF line ends") << QByteArray("a\nb") << textList({ "a", "b" });
    // Line by line, only LF ends a line: a lone CR stays in its line rather than cut text away.
    QTest::newRow("lone CR kept inside the line")
        << QByteArray("a\rb\r\nc\r") << textList({ "a\rb", "c" });
    // A mark after the first line is ordinary text and stays as U+FEFF at the front of "b".
    QTest::newRow("mark only in the first line") << QByteArray(
        "a\r\n\xef\xbb\xbf"
        "b\r\n") << QStringList { QStringLiteral("a"), QStringLiteral("\ufeffb") };
    QTest::newRow("empty file") << QByteArray() << QStringList();
}

void TestQorLineLists::loadLineByLine()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    const QString name = path(QStringLiteral("lines.txt"));
    QVERIFY(writeBytes(name, content));
    QStringList t { QStringLiteral("left over") };
    LoadLinesIntoStrings(&t, name);
    QCOMPARE(t, expected);
    // With a null list pointer the call must simply return. The test passes only if it does not
    // crash.
    LoadLinesIntoStrings(nullptr, name);
}

// Writing through a temporary file happens only for more than 10000 lines with a name ending in
// ".csv" in any case. Exactly 10000 lines, another extension, or ".csv" not at the end all write
// straight to the file.
void TestQorLineLists::saveChoosesSafeReplace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("lines");
    QTest::addColumn<bool>("throughTemporary");
    QTest::newRow("10001 lines to x.CSV") << "x.CSV" << 10001 << true;
    QTest::newRow("10000 lines to x.csv") << "x.csv" << 10000 << false;
    QTest::newRow("10001 lines to x.txt") << "x.txt" << 10001 << false;
    QTest::newRow("10001 lines to x.csv.bak") << "x.csv.bak" << 10001 << false;
}

// A folder in the way of the ".$$$" file shows whether a save goes through it: the safe replace
// then cannot write and must leave the old file as it was.
void TestQorLineLists::saveChoosesSafeReplace()
{
    QFETCH(QString, name);
    QFETCH(int, lines);
    QFETCH(bool, throughTemporary);
    QTemporaryDir dir;
    const QString target = dir.path() + QLatin1Char('/') + name;
    QVERIFY(writeBytes(target, "old\r\n"));
    // The folder takes the name "<target>.$$$", so any save that goes through that temporary file
    // cannot create it.
    QVERIFY(QDir().mkpath(target + QStringLiteral(".$$$")));

    const QStringList t = numberedLines(lines);
    SaveLinesToFile(t, target);
    // Through the temporary file, "old\r\n" must survive unchanged. A direct write replaces it
    // with all the lines.
    QCOMPARE(readBytes(target), throughTemporary ? QByteArray("old\r\n") : crlfText(t));
    QCOMPARE(QorLibiostatus != 0, throughTemporary);
}

// Rows run the replace with an existing target, with no target, and with a leftover ".$save" file
// present beforehand.
void TestQorLineLists::safeReplaceLeavesNoHelperFiles_data()
{
    QTest::addColumn<bool>("oldFile");
    QTest::addColumn<bool>("staleSave");
    QTest::newRow("replaces an old file") << true << false;
    QTest::newRow("creates a new file") << false << false;
    QTest::newRow("stale .$save removed first") << true << true;
}

void TestQorLineLists::safeReplaceLeavesNoHelperFiles()
{
    QFETCH(bool, oldFile);
    QFETCH(bool, staleSave);
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/big.csv");
    if (oldFile)
        QVERIFY(writeBytes(target, "old\r\n"));
    if (staleSave)
        QVERIFY(writeBytes(target + QStringLiteral(".$save"), "stale\r\n"));

    // 12000 lines to a .csv name is above the 10000 threshold, so the save goes through the
    // temporary file.
    const QStringList t = numberedLines(12000);
    SaveLinesToFile(t, target);
    QCOMPARE(QorLibiostatus, 0);
    QCOMPARE(readBytes(target), crlfText(t));
    // Afterwards the folder holds only the target. No ".$$$" file and no ".$save" file may remain,
    // including the stale one.
    QCOMPARE(entriesOf(dir.path()), QStringList { QStringLiteral("big.csv") });
}

// A new file or a Windows-1252 file is written in the code page, and a UTF-8 file stays UTF-8. If
// any line holds a character the code page lacks, the whole list is written as UTF-8 without a
// mark, including lines the old file held in the code page.
void TestQorLineLists::saveKeepsTheEncoding_data()
{
    QTest::addColumn<QByteArray>("before"); // empty: no file yet
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("after");
    const QStringList munich { QStringLiteral("/srv/M\u00fcnchen") };
    QTest::newRow("new file in the code page")
        << QByteArray() << munich << QByteArray("/srv/M\xfcnchen\r\n");
    QTest::newRow("Windows-1252 file") << QByteArray("/srv/Z\xfcrich\r\n") << munich
                                       << QByteArray("/srv/M\xfcnchen\r\n");
    QTest::newRow("UTF-8 file") << QByteArray("/srv/Z\xc3\xbcrich\r\n") << munich
                                << QByteArray("/srv/M\xc3\xbcnchen\r\n");
    // Windows-1252 has no "\u0141": written in it, the line would read back with "?".
    const QString lodz = QStringLiteral("/srv/\u0141\u00f3d\u017a");
    const QByteArray lodzUtf8 = "/srv/\xc5\x81\xc3\xb3"
                                "d\xc5\xba\r\n";
    QTest::newRow("new file, a line outside the code page")
        << QByteArray() << QStringList { lodz } << lodzUtf8;
    QTest::newRow("Windows-1252 file, a line outside the code page")
        << QByteArray("/old\r\nForward=Z\xfcrich\r\n")
        << QStringList { lodz, QStringLiteral("/old"), QStringLiteral("Forward=Z\u00fcrich") }
        << lodzUtf8 + "/old\r\nForward=Z\xc3\xbcrich\r\n";
    // U+1F4C1 is a surrogate pair in QString. It must come out as the single four-byte UTF-8
    // sequence, even though the old file was plain ASCII.
    QTest::newRow("a character beyond the 16-bit range")
        << QByteArray("/old\r\n") << QStringList { QStringLiteral("/srv/\U0001F4C1") }
        << QByteArray("/srv/\xf0\x9f\x93\x81\r\n");
}

// The redirection file is shared with the Windows programs: a rewrite keeps its encoding, unless
// the code page cannot hold the text.
void TestQorLineLists::saveKeepsTheEncoding()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, after);
    const QString name = path(QStringLiteral("filesdir.txt"));
    // Any file left by an earlier row is removed, since pDir is shared. An empty "before" then
    // really means no file.
    QFile::remove(name);
    if (!before.isEmpty())
        QVERIFY(writeBytes(name, before));
    SaveLinesToFile(lines, name);
    QCOMPARE(QorLibiostatus, 0);
    QCOMPARE(readBytes(name), after);
    // Both loaders must read the written bytes back to the same lines, whichever encoding the save
    // picked.
    QStringList t;
    LoadLinesFromFile(t, name);
    QCOMPARE(t, lines);
    LoadLinesIntoStrings(&t, name);
    QCOMPARE(t, lines);
}

// An empty list truncates an existing file to zero bytes and still creates a missing one.
void TestQorLineLists::saveEmptyListEmptiesFile()
{
    const QString target = path(QStringLiteral("empty.txt"));
    QVERIFY(writeBytes(target, "old\r\n"));
    SaveLinesToFile({}, target);
    QVERIFY(QFileInfo::exists(target));
    QCOMPARE(QFileInfo(target).size(), 0);
    const QString created = path(QStringLiteral("new-empty.txt"));
    SaveLinesToFile({}, created);
    QVERIFY(QFileInfo::exists(created));
}

// The warning comes only for ".oma" or ".iso" names in any case, and only when some line starts
// exactly with "R=". A leading blank or a lowercase "r=" does not count, and a .txt name never
// warns.
void TestQorLineLists::saveOmaWarning_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<bool>("warned");
    QTest::newRow("OMA file with R= lines") << "a.OMA" << textList({ "H=1", "R=2" }) << true;
    QTest::newRow("ISO file with R= lines") << "a.iso" << textList({ "R=2" }) << true;
    QTest::newRow("OMA file without") << "a.oma" << textList({ "H=1", " R=2", "r=3" }) << false;
    QTest::newRow("text file with R= lines") << "a.txt" << textList({ "R=2" }) << false;
}

void TestQorLineLists::saveOmaWarning()
{
    QFETCH(QString, name);
    QFETCH(QStringList, lines);
    QFETCH(bool, warned);
    SaveLinesToFile(lines, path(name));
    // The file is written the same way in every row; the warning does not stop the save.
    QCOMPARE(readBytes(path(name)), crlfText(lines));
    const QStringList expected { QStringLiteral("1||Saving OMA file as a text file") };
    // Exactly one message is allowed, with mode 1 and an empty explanatory part. A repeated
    // warning fails the comparison.
    QCOMPARE(gMessages, warned ? expected : QStringList());
}

// A plain file named "blocker" stands where a folder is needed, so creating "blocker/a.txt" fails
// and the save sets status 3.
void TestQorLineLists::saveFailureSetsStatus()
{
    QVERIFY(writeBytes(path(QStringLiteral("blocker")), "x"));
    QorLibiostatus = 0;
    SaveLinesToFile({ QStringLiteral("a") }, path(QStringLiteral("blocker/a.txt")));
    QCOMPARE(QorLibiostatus, 3);
}

void TestQorLineLists::appendLines_data()
{
    // A null array means no file, while QByteArray("") would be an existing empty file.
    QTest::addColumn<QByteArray>("before"); // null: no file
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QByteArray>("after"); // null: still no file
    // With an empty list nothing is created, not even an empty file.
    QTest::newRow("empty list leaves no file") << QByteArray() << QStringList() << QByteArray();
    QTest::newRow("empty list leaves the file")
        << QByteArray("x\r\n") << QStringList() << QByteArray("x\r\n");
    QTest::newRow("creates a missing file")
        << QByteArray() << textList({ "a" }) << QByteArray("a\r\n");
    QTest::newRow("appends in order")
        << QByteArray("x\r\n") << textList({ "a", "", "b" }) << QByteArray("x\r\na\r\n\r\nb\r\n");
}

void TestQorLineLists::appendLines()
{
    QFETCH(QByteArray, before);
    QFETCH(QStringList, lines);
    QFETCH(QByteArray, after);
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/report.log");
    if (!before.isNull())
        QVERIFY(writeBytes(target, before));
    // The status is preset to 5. An empty list must return true without touching it, while a real
    // append sets it to 0.
    QorLibiostatus = 5;
    QVERIFY(AppendLinesToFile(lines, target));
    QCOMPARE(QFileInfo::exists(target), !after.isNull());
    if (!after.isNull())
        QCOMPARE(readBytes(target), after);
    QCOMPARE(QorLibiostatus, lines.isEmpty() ? 5 : 0);
}

void TestQorLineLists::appendFailureSetsStatus()
{
    QorLibiostatus = 0;
    // Appending into a missing folder returns false and sets status 2; the folder is not created.
    QVERIFY(!AppendLinesToFile(textList({ "z" }), path(QStringLiteral("no/report.log"))));
    QCOMPARE(QorLibiostatus, 2);
}

QTEST_GUILESS_MAIN(TestQorLineLists)
#include "tst_qorlinelists.moc"
