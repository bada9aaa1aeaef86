// Text-file handles: opening with error codes and the I/O status, line reading and writing,
// closing, and the log routine.
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/qorfiles.h"
#include "filefixtures.h"

#include <QDir>

using namespace FileFixtures;
using namespace QorLib;

// The tests read the process-wide QorLibIOError and QorLibiostatus, which init resets before each
// run.
class TestQorTextFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void openForReadErrors_data();
    void openForReadErrors();
    void openForReadWhileAnotherWrites();
    void openForWriteModes_data();
    void openForWriteModes();
    void openForWriteFailureSetsStatus();
    void readLines_data();
    void readLines();
    void writeLinesInCodePage();
    void codePageCarries_data();
    void codePageCarries();
    void keepInUtf8_data();
    void keepInUtf8();
    void closeErrors();
    void clearioresultTakesPendingCode();
    void logFileAppends();
    void logFileFailures_data();
    void logFileFailures();

private:
    // One folder serves the whole run, so files outlive their row; tests that need a fresh file
    // remove it first.
    QTemporaryDir pDir;
    QString path(const QString &name) const { return pDir.path() + QLatin1Char('/') + name; }
};

void TestQorTextFiles::init()
{
    // QorLibIOError holds the code that clearioresult hands back and clears, while QorLibiostatus
    // keeps the last failure; both are zeroed so a code from an earlier test cannot pass for a new
    // one.
    QorLibIOError = 0;
    QorLibiostatus = 0;
}

void TestQorTextFiles::openForReadErrors_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("needsPermissions");
    QTest::addColumn<int>("expected");
    QTest::newRow("existing file") << "plain.txt" << false << 0;
    // Codes by cause: 2 for a missing file, 3 for a path that runs through a regular file, 5 for a
    // folder or a file that may not be read.
    QTest::newRow("missing file") << "missing.txt" << false << 2;
    QTest::newRow("below a regular file") << "plain.txt/inner.txt" << false << 3;
    QTest::newRow("a folder") << "folder" << false << 5;
    QTest::newRow("unreadable file") << "locked.txt" << true << 5;
}

void TestQorTextFiles::openForReadErrors()
{
    QFETCH(QString, name);
    QFETCH(bool, needsPermissions);
    QFETCH(int, expected);
    if (needsPermissions && !permissionsApply())
        QSKIP("running as the administrator: permission bits do not deny access");
    QVERIFY(writeBytes(path(QStringLiteral("plain.txt")), "a\r\n"));
    QVERIFY(writeBytes(path(QStringLiteral("locked.txt")), "a\r\n"));
    // Only the owner's write bit remains, so the owner may no longer read it.
    QVERIFY(QFile::setPermissions(path(QStringLiteral("locked.txt")), QFileDevice::WriteOwner));
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
    // A sentinel: a successful open must leave QorLibiostatus alone, while a failure overwrites it
    // with the same code it puts into QorLibIOError.
    QorLibiostatus = 77;

    TextFile f;
    QCOMPARE(opentextfileforread(f, path(name)), expected == 0);
    QCOMPARE(QorLibIOError, expected);
    QCOMPARE(QorLibiostatus, expected == 0 ? 77 : expected);
    QCOMPARE(f.isOpen(), expected == 0);
}

void TestQorTextFiles::openForReadWhileAnotherWrites()
{
    const QString name = path(QStringLiteral("shared.txt"));
    TextFile writer;
    QVERIFY(opentextfileforwrite(writer, name, false));
    QCOMPARE(writer.writeLine(QStringLiteral("first")), 0);
    // Closing writes out "first", since written lines may stay buffered until the close; the
    // handle is then opened again to append and kept open.
    QVERIFY(closetextfile(writer));
    QVERIFY(opentextfileforwrite(writer, name, true));

    TextFile reader;
    // Reading must succeed while another handle holds the file open for writing.
    QVERIFY(opentextfileforread(reader, name));
    QString line;
    QVERIFY(reader.readLine(line));
    QCOMPARE(line, QStringLiteral("first"));
    QVERIFY(closetextfile(reader));
    QVERIFY(closetextfile(writer));
}

void TestQorTextFiles::openForWriteModes_data()
{
    QTest::addColumn<bool>("present");
    QTest::addColumn<bool>("flag");
    QTest::addColumn<QByteArray>("expected");
    // The flag true appends and false replaces; either way a missing file is created.
    QTest::newRow("append to a present file") << true << true << QByteArray("old\r\nnew\r\n");
    QTest::newRow("replace a present file") << true << false << QByteArray("new\r\n");
    QTest::newRow("append creates a missing file") << false << true << QByteArray("new\r\n");
    QTest::newRow("replace creates a missing file") << false << false << QByteArray("new\r\n");
}

void TestQorTextFiles::openForWriteModes()
{
    QFETCH(bool, present);
    QFETCH(bool, flag);
    QFETCH(QByteArray, expected);
    const QString name = path(QStringLiteral("mode.txt"));
    // Needed because the folder is shared, so the previous row's file would otherwise still be
    // there.
    QFile::remove(name);
    if (present)
        QVERIFY(writeBytes(name, "old\r\n"));
    TextFile f;
    QVERIFY(opentextfileforwrite(f, name, flag));
    QCOMPARE(f.writeLine(QStringLiteral("new")), 0);
    QVERIFY(closetextfile(f));
    QCOMPARE(readBytes(name), expected);
    // A clean open, write and close leaves the status at the zero set by init.
    QCOMPARE(QorLibiostatus, 0);
}

void TestQorTextFiles::openForWriteFailureSetsStatus()
{
    QVERIFY(writeBytes(path(QStringLiteral("blocker")), "x"));
    TextFile f;
    // The parent is a regular file, so nothing can be created below it; this gives code 3, as
    // reading below a file does.
    QVERIFY(!opentextfileforwrite(f, path(QStringLiteral("blocker/out.txt")), false));
    QCOMPARE(QorLibIOError, 3);
    QCOMPARE(QorLibiostatus, 3);
    QVERIFY(!f.isOpen());
    // Writing through a handle that never opened gives 103, the same code as closing one.
    QCOMPARE(f.writeLine(QStringLiteral("x")), 103);
}

void TestQorTextFiles::readLines_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("CR LF") << QByteArray("a\r\nb\r\n") << textList({ "a", "b" });
    QTest::newRow("LF") << QByteArray("a\nb\n") << textList({ "a", "b" });
    // A last line with no terminator is still returned.
    QTest::newRow("mixed, last line without end")
        << QByteArray("a\r\nb\nc") << textList({ "a", "b", "c" });
    // Three lines, not four: the final CR LF ends the last empty line and does not start another.
    QTest::newRow("empty lines kept") << QByteArray("\r\na\r\n\r\n") << textList({ "", "a", "" });
    // Only LF ends a line; a CR alone stays in the text.
    QTest::newRow("lone CR stays in the line") << QByteArray("a\rb\r\n") << textList({ "a\rb" });
    // An empty file gives no lines at all, not one empty line.
    QTest::newRow("empty file") << QByteArray() << QStringList();
    QTest::newRow("8-bit code page text")
        << QByteArray("caf\xc3\xa9=1\r\n") << QStringList { QStringLiteral("caf\u00e9=1") };
    // A line of 100000 characters must come back whole, so reading has to join it across buffer
    // fills.
    QTest::newRow("line longer than the read buffer") << QByteArray(100000, 'x')
            + "\r\nz" << QStringList { QString(100000, QLatin1Char('x')), QStringLiteral("z") };
}

void TestQorTextFiles::readLines()
{
    QFETCH(QByteArray, content);
    QFETCH(QStringList, expected);
    const QString name = path(QStringLiteral("lines.txt"));
    QVERIFY(writeBytes(name, content));
    TextFile f;
    QVERIFY(opentextfileforread(f, name));
    QStringList lines;
    QString line;
    // atEnd is checked before each read; afterwards the file must still be at its end and one more
    // readLine must fail.
    while (!f.atEnd() && f.readLine(line))
        lines.append(line);
    QVERIFY(f.atEnd());
    QVERIFY(!f.readLine(line));
    QVERIFY(closetextfile(f));
    QCOMPARE(lines, expected);
}

void TestQorTextFiles::writeLinesInCodePage()
{
    const QString name = path(QStringLiteral("written.txt"));
    TextFile f;
    QVERIFY(opentextfileforwrite(f, name, false));
    // With 20000 lines, the CR LF count at the end proves that each line was written and ended,
    // none lost or doubled.
    for (int i = 0; i < 20000; ++i)
        QCOMPARE(f.writeLine(QStringLiteral("caf\u00e9 %1").arg(i)), 0);
    QVERIFY(closetextfile(f));
    const QByteArray bytes = readBytes(name);
    // The expected bytes go through toSystem8Bit, so the check holds whatever the system's 8-bit
    // encoding is.
    QVERIFY(
        bytes.startsWith(Platform::toSystem8Bit(QStringLiteral("caf\u00e9 0\r\ncaf\u00e9 1\r\n"))));
    QVERIFY(bytes.endsWith(Platform::toSystem8Bit(QStringLiteral("caf\u00e9 19999\r\n"))));
    QCOMPARE(bytes.count("\r\n"), 20000);
}

void TestQorTextFiles::codePageCarries_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("carried");
    // Empty text counts as carried.
    QTest::newRow("empty") << QString() << true;
    QTest::newRow("ASCII") << QStringLiteral("/srv/files") << true;
    QTest::newRow("Latin-1") << QStringLiteral("/srv/Z\u00fcrich") << true;
    QTest::newRow("Windows-1252 beyond Latin-1") << QStringLiteral("\u20ac \u0160") << true;
    // A character at a position the code page leaves undefined still counts as carried.
    QTest::newRow("a byte Windows-1252 leaves undefined") << QStringLiteral("a\u0081") << true;
    QTest::newRow("Polish") << QStringLiteral("/srv/\u0141\u00f3d\u017a") << false;
    // The result must be false although the text already holds a real question mark beside the Ł.
    QTest::newRow("a question mark that was one") << QStringLiteral("?\u0141") << false;
    // A character outside the 16-bit range cannot be carried.
    QTest::newRow("beyond the 16-bit range") << QStringLiteral("\U0001F4C1") << false;
}

// The shared files' code page is Windows-1252 unless Kelmora.ini says otherwise.
void TestQorTextFiles::codePageCarries()
{
    QFETCH(QString, text);
    QFETCH(bool, carried);
    QCOMPARE(codepagecarries(text), carried);
    // The list form fails if any member fails; "plain" always passes, so the list's result equals
    // that of the text alone.
    QCOMPARE(codepagecarries(QStringList { QStringLiteral("plain"), text }), carried);
}

void TestQorTextFiles::keepInUtf8_data()
{
    QTest::addColumn<QByteArray>("before"); // "<none>": no file; "<folder>": a folder in its place
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("converted");
    QTest::addColumn<QByteArray>("after");

    // The UTF-8 byte-order mark.
    const QByteArray mark = "\xef\xbb\xbf";
    const QByteArray settings = "[Config]\r\nFolder=/srv/progs\r\n";
    // A missing file is created holding only the mark and reported as converted.
    QTest::newRow("no file yet") << QByteArray("<none>") << 0 << true << mark;
    QTest::newRow("plain ASCII") << settings << 0 << true << mark + settings;
    // Bytes that are not valid UTF-8 are read as Windows-1252, re-encoded as UTF-8, and the mark
    // is put in front.
    QTest::newRow("Windows-1252") << QByteArray("; Z\xfcrich\r\n") + settings << 0 << true
                                  << mark + "; Z\xc3\xbcrich\r\n" + settings;
    // Text that is already valid UTF-8 is left byte for byte with no mark added, and done stays
    // false.
    QTest::newRow("UTF-8 already") << QByteArray("; Z\xc3\xbcrich\r\n") + settings << 0 << false
                                   << QByteArray("; Z\xc3\xbcrich\r\n") + settings;
    QTest::newRow("UTF-8 with its mark") << mark + settings << 0 << false << mark + settings;
    // A folder in the file's place fails with 5, and the test stops there.
    QTest::newRow("a folder in its place") << QByteArray("<folder>") << 5 << false << QByteArray();
}

// A settings file that must hold a folder name the code page cannot: the ini writer keeps the
// file's encoding, so the file is put into UTF-8 first.
void TestQorTextFiles::keepInUtf8()
{
    QFETCH(QByteArray, before);
    QFETCH(int, error);
    QFETCH(bool, converted);
    QFETCH(QByteArray, after);
    const QString name = path(QStringLiteral("KelmoraStart.ini"));
    QFile::remove(name);
    // Clears a folder left by an earlier row, since the temporary folder is shared.
    QDir(name).removeRecursively();
    if (before == "<folder>")
        QVERIFY(QDir().mkpath(name));
    else if (before != "<none>")
        QVERIFY(writeBytes(name, before));

    // done starts opposite to the expected value, so the check proves the call sets it in both
    // directions rather than leaving it alone.
    bool done = !converted;
    QCOMPARE(keepinutf8(name, done), error);
    QCOMPARE(done, converted);
    if (error != 0)
        return;
    QCOMPARE(readBytes(name), after);

    const QString lodz = QStringLiteral("/srv/\u0141\u00f3d\u017a");
    // After the call the ini writer must store a name outside the code page, read it back
    // unchanged and leave it in the file as UTF-8 bytes ended by CR LF.
    TQorIniFile ini(name);
    QVERIFY(ini.WriteString(QStringLiteral("Config"), QStringLiteral("Folder"), lodz));
    QCOMPARE(TQorIniFile(name).ReadString(QStringLiteral("Config"), QStringLiteral("Folder"),
                 QString()),
        lodz);
    QVERIFY(readBytes(name).contains("Folder=" + lodz.toUtf8() + "\r\n"));
}

void TestQorTextFiles::closeErrors()
{
    TextFile never;
    QVERIFY(!closetextfile(never));
    // Closing a handle that never opened fails and sets the status to 103.
    QCOMPARE(QorLibiostatus, 103);

    if (!QFileInfo::exists(QStringLiteral("/dev/full")))
        QSKIP("no /dev/full on this machine to make a write fail");
    // Resets the 103 from the first half.
    QorLibiostatus = 0;
    TextFile full;
    QVERIFY(opentextfileforwrite(full, QStringLiteral("/dev/full"), true));
    // The write reports success because the line is only buffered; the full device fails on the
    // close, giving 112 in both globals.
    QCOMPARE(full.writeLine(QStringLiteral("buffered until the close")), 0);
    QVERIFY(!closelogfile(full));
    QCOMPARE(QorLibIOError, 112);
    QCOMPARE(QorLibiostatus, 112);
}

void TestQorTextFiles::clearioresultTakesPendingCode()
{
    TextFile f;
    QVERIFY(!opentextfileforread(f, path(QStringLiteral("missing"))));
    // The pending code 2 is returned once and cleared, so a second call gives 0, while
    // QorLibiostatus keeps 2.
    QCOMPARE(clearioresult(), 2);
    QCOMPARE(QorLibIOError, 0);
    QCOMPARE(clearioresult(), 0);
    QCOMPARE(QorLibiostatus, 2);
}

void TestQorTextFiles::logFileAppends()
{
    const QString name = path(QStringLiteral("app.log"));
    // The empty string at the end writes an empty line.
    const QStringList first { QStringLiteral("12/05/2026 10:00:00 started"), QString() };
    QVERIFY(writetologfile(name, first));
    QVERIFY(writetologfile(name, { QStringLiteral("second") }));
    // An empty list appends nothing and still counts as success.
    QVERIFY(writetologfile(name, {}));
    QCOMPARE(readBytes(name), QByteArray("12/05/2026 10:00:00 started\r\n\r\nsecond\r\n"));
    // The list passed in must be left unchanged.
    QCOMPARE(first.size(), 2);
    QCOMPARE(QorLibiostatus, 0);

    TextFile f;
    // openlogfile appends to the existing log rather than replacing it.
    QVERIFY(openlogfile(f, name));
    QCOMPARE(f.writeLine(QStringLiteral("third")), 0);
    QVERIFY(closelogfile(f));
    QVERIFY(readBytes(name).endsWith("second\r\nthird\r\n"));
}

void TestQorTextFiles::logFileFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    // Codes: 2 when the folder is missing, 5 when the name is a folder, 112 when the device is
    // full.
    QTest::newRow("folder missing") << "%T/nowhere/app.log" << 2;
    QTest::newRow("a folder in the way") << "%T" << 5;
    QTest::newRow("full device") << "/dev/full" << 112;
}

void TestQorTextFiles::logFileFailures()
{
    QFETCH(QString, name);
    QFETCH(int, expected);
    // Rows use %T for the test folder; expand turns the name into a real path before the call.
    name = expand(name, pDir);
    if (name.startsWith(QLatin1String("/dev/")) && !QFileInfo::exists(name))
        QSKIP("no /dev/full on this machine to make a write fail");
    QorLibiostatus = 0;
    QVERIFY(!writetologfile(name, { QStringLiteral("line") }));
    QCOMPARE(QorLibIOError, expected);
    // A failed log write must not create the missing folder.
    QVERIFY(!QFileInfo::exists(pDir.path() + QStringLiteral("/nowhere")));
}

QTEST_GUILESS_MAIN(TestQorTextFiles)
#include "tst_qortextfiles.moc"
