// The name/value list: import rules, update rules, counters, exports and files.
#include "common/lib/qorfiles.h"
#include "common/lib/qornamevaluelist.h"
#include "common/lib/qortext.h"
#include "textfixtures.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace QorLib;

namespace {

// Marks a row whose name is not put into the table at all, which is not the same as an empty
// stored value given as QString(); it is only compared against, never stored.
const QString kAbsent = QStringLiteral("<absent>");

// Builds a QString from UTF-8 source text, so literals such as "straße" and "é" keep their
// non-ASCII letters.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Splits a "|"-separated literal into entries and drops empty pieces; an empty entry can't be
// written this way, which is why the empty-line row builds its list by hand.
QStringList lines(const char *text)
{
    return u8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

// Returns what exportlist writes, as a value, so one QCOMPARE can check the whole table.
QStringList exported(const tnamevaluelist &list)
{
    QStringList result;
    list.exportlist(&result);
    return result;
}

// Writes the file directly, so that the tests of loading do not depend on saving.
void writeFile(const QString &path, const QByteArray &content)
{
    // A failing QVERIFY or QCOMPARE here records the failure and returns from this helper only;
    // the calling test then goes on.
    QFile file(path);
    // Truncate makes a rewrite with shorter content leave none of the earlier bytes behind.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Comparing the byte count with the content size catches a short write before any load is
    // tested.
    QCOMPARE(file.write(content), content.size());
}

// Reads a saved file back as lines split at CRLF, the line end the save tests expect;
// SkipEmptyParts drops the empty piece after the final CRLF, and a file that can't be opened gives
// an empty list.
QStringList readLines(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromLocal8Bit(file.readAll()).split(u8("\r\n"), Qt::SkipEmptyParts);
}

} // namespace

// Each private slot is one test; a slot ending in _data only fills a table of rows, and the slot
// of the same name runs once per row, reading the columns with QFETCH.
class TestNameValueList : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void importlist_data();
    void importlist();
    void importReplacesTheTableAndIgnoresAbsentList();
    void getvalueOfAbsentAndNormalisedNames();
    void setnamevalue_data();
    void setnamevalue();
    void updatenamevalueUpdatesWithoutTheFlag();
    void addnamevalueCounts();
    void addnamevalueOnTextAndAtTheEdgeOfTheRange();
    void removeAndPresence();
    void getvaluelist_data();
    void getvaluelist();
    void exportsSortIgnoringCase();
    void exportsUnsortedHoldTheSameEntries();
    void importcsvlist_data();
    void importcsvlist();
    void savetofileAndLoadfromfileRoundTrip();
    void loadfromfileReadsAFileOnceUntilClear();
    void loadfromfileOfAnAbsentFileEmptiesTheTable();
    void savetocsvUsesTheListSeparator();

private:
    // Holds every file the file tests write; it is deleted with the test object, so runs don't see
    // each other's files.
    QTemporaryDir pDir;
};

void TestNameValueList::initTestCase()
{
    // Runs once before any test; without a usable temporary directory none of the file tests can
    // run.
    QVERIFY(pDir.isValid());
    // Starts the text library with the C locale before any test calls into it.
    textstartup(QLocale::c());
}

void TestNameValueList::importlist_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<bool>("upcasename");
    QTest::addColumn<bool>("upcasevalues");
    QTest::addColumn<QStringList>("expected");
    // The second "A" line is dropped, not merged: the name keeps the value of its first line.
    QTest::newRow("first occurrence wins") << lines("A=1|A=2") << false << false << lines("A=1");
    // The name keeps the blank before "=" while the value is trimmed, so "Name = value " becomes
    // name "Name " and value "value".
    QTest::newRow("blanks around the delimiter")
        << lines("Name = value ") << false << false << lines("Name =value");
    // Without a delimiter the whole line is the name and the trimmed line is the value: " word "
    // gives name " word " and value "word".
    QTest::newRow("line without delimiter")
        << lines(" word ") << false << false << lines(" word =word");
    QTest::newRow("value keeps later delimiters")
        << lines("k=a=b") << false << false << lines("k=a=b");
    QTest::newRow("names differ in case")
        << lines("abc=x|ABC=y") << false << false << lines("abc=x|ABC=y");
    // With upcasename both "abc" and "ABC" become "ABC", so the second line is a duplicate and the
    // first value "x" stays.
    QTest::newRow("upper-case names merge")
        << lines("abc=x|ABC=y") << true << false << lines("ABC=x");
    // Upper-casing can lengthen a value: the sharp s in "straße" becomes "SS".
    QTest::newRow("upper-case values") << lines("k=straße") << false << true << lines("k=STRASSE");
    // An empty input line still makes an entry, with empty name and value, exported as "=".
    QTest::newRow("empty line is an empty name") << QStringList { QString(), u8("a=1") } << false
                                                 << false << QStringList { u8("="), u8("a=1") };
}

void TestNameValueList::importlist()
{
    QFETCH(QStringList, input);
    QFETCH(bool, upcasename);
    QFETCH(bool, upcasevalues);
    QFETCH(QStringList, expected);
    tnamevaluelist list;
    // The flags are set before the import because they decide how each line is stored.
    list.upcasename = upcasename;
    list.upcasevalues = upcasevalues;
    list.importlist(&input);
    QCOMPARE(exported(list), expected);
    // The count must equal the number of exported lines, so export neither drops nor adds entries.
    QCOMPARE(list.count(), expected.size());
}

void TestNameValueList::importReplacesTheTableAndIgnoresAbsentList()
{
    const QStringList first = lines("a=1|b=2");
    tnamevaluelist list(&first);
    QCOMPARE(list.count(), 2);
    // A null list leaves the table as it was, while a real list replaces the whole table; "a" and
    // "b" are gone afterwards.
    list.importlist(nullptr);
    QCOMPARE(list.count(), 2);
    const QStringList second = lines("c=3");
    list.importlist(&second);
    QCOMPARE(exported(list), lines("c=3"));
    QCOMPARE(tnamevaluelist(nullptr).count(), 0);
}

void TestNameValueList::getvalueOfAbsentAndNormalisedNames()
{
    tnamevaluelist list;
    // An absent name yields Notpresentcode, which is empty until set.
    QCOMPARE(list.getvalue(u8("x")), QString());
    list.Notpresentcode = u8("?");
    QCOMPARE(list.getvalue(u8("x")), u8("?"));

    // With upcasename off names are stored as given, blanks included, so only the exact " Key "
    // finds the value.
    list.setnamevalue(u8(" Key "), u8("exact"));
    QCOMPARE(list.getvalue(u8(" Key ")), u8("exact"));
    QCOMPARE(list.getvalue(u8("Key")), u8("?"));

    // Turning upcasename on affects only later calls; "straße" is then stored as "STRASSE".
    list.upcasename = true;
    list.setnamevalue(u8("straße"), u8("v"));
    QVERIFY(list.namepresent(u8("STRASSE")));
    // Only getvalue trims the name it is given.
    QCOMPARE(list.getvalue(u8("  Straße\t")), u8("v"));
    // namepresent upper-cases but does not trim, so " straße " looks for " STRASSE " and misses.
    QVERIFY(!list.namepresent(u8(" straße ")));
}

// Each row gives the flags, the value stored before the call, the new value, and the return value,
// updstatus and stored value expected afterwards; only adding a new name returns true.
void TestNameValueList::setnamevalue_data()
{
    QTest::addColumn<bool>("allowupdate");
    QTest::addColumn<bool>("allowlater");
    QTest::addColumn<bool>("saveaslist");
    QTest::addColumn<QString>("stored"); // kAbsent: the name is not in the table
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("result");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");

    QTest::newRow("new name added")
        << false << false << false << kAbsent << u8("v") << true << int(nvupdateadd) << u8("v");
    QTest::newRow("update not allowed") << false << false << false << u8("old") << u8("new")
                                        << false << int(nvupdatenone) << u8("old");
    QTest::newRow("update allowed") << true << false << false << u8("old") << u8("new") << false
                                    << int(nvupdateamend) << u8("new");
    QTest::newRow("same value is no change")
        << true << false << false << u8("v") << u8("v") << false << int(nvupdatenone) << u8("v");
    // With allowlater the new value replaces the old only when it compares greater as text:
    // "261214" is after "261201".
    QTest::newRow("later value replaces") << true << true << false << u8("261201") << u8("261214")
                                          << false << int(nvupdateamend) << u8("261214");
    QTest::newRow("earlier value kept") << true << true << false << u8("261201") << u8("261130")
                                        << false << int(nvupdatenone) << u8("261201");
    // The comparison is by character code, not case-folded: "B" (66) is before "a" (97), so "a"
    // stays.
    QTest::newRow("later by character codes")
        << true << true << false << u8("a") << u8("B") << false << int(nvupdatenone) << u8("a");
    // With saveaslist the new value is appended after ";", even though the test sets listdelim to
    // ",".
    QTest::newRow("list appends") << true << false << true << u8("a") << u8("b") << false
                                  << int(nvupdateamend) << u8("a;b");
    // A value that holds ";" is quoted before it is appended, so a later split keeps "b;c" as one
    // item.
    QTest::newRow("list quotes a value with ;") << true << false << true << u8("a") << u8("b;c")
                                                << false << int(nvupdateamend) << u8("a;\"b;c\"");
    // In list mode allowlater is ignored: "a", though before "b", is still appended.
    QTest::newRow("list ignores the later rule")
        << true << true << true << u8("b") << u8("a") << false << int(nvupdateamend) << u8("b;a");
    QTest::newRow("list needs the update flag")
        << false << false << true << u8("a") << u8("b") << false << int(nvupdatenone) << u8("a");
    // Onto an empty stored value the new value goes alone, with no leading ";".
    QTest::newRow("list onto an empty value")
        << true << false << true << QString() << u8("b") << false << int(nvupdateamend) << u8("b");
}

void TestNameValueList::setnamevalue()
{
    QFETCH(bool, allowupdate);
    QFETCH(bool, allowlater);
    QFETCH(bool, saveaslist);
    QFETCH(QString, stored);
    QFETCH(QString, value);
    QFETCH(bool, result);
    QFETCH(int, status);
    QFETCH(QString, expected);

    tnamevaluelist list;
    // The entry goes straight into dict, so the starting state doesn't depend on the update rules
    // under test.
    if (stored != kAbsent)
        list.dict.insert(u8("name"), stored);
    list.allowupdate = allowupdate;
    list.allowlater = allowlater;
    list.saveaslist = saveaslist;
    // Set to "," so the test can show that setnamevalue leaves listdelim as ";" afterwards.
    list.listdelim = QLatin1Char(',');
    // 99 matches no row's expected status, so each row proves the call wrote updstatus.
    list.updstatus = 99;

    QCOMPARE(list.setnamevalue(u8("name"), value), result);
    QCOMPARE(int(list.updstatus), status);
    QCOMPARE(list.getvalue(u8("name")), expected);
    QCOMPARE(list.listdelim, QChar(u';'));
    // However the row goes, the table ends with exactly one entry.
    QCOMPARE(list.count(), 1);
}

void TestNameValueList::updatenamevalueUpdatesWithoutTheFlag()
{
    tnamevaluelist list;
    // updatenamevalue returns true when it adds the name and false when it amends it, even while
    // allowupdate is false, and it leaves allowupdate false.
    QVERIFY(list.updatenamevalue(u8("k"), u8("1")));
    QVERIFY(!list.updatenamevalue(u8("k"), u8("2")));
    QCOMPARE(int(list.updstatus), int(nvupdateamend));
    QCOMPARE(list.getvalue(u8("k")), u8("2"));
    QVERIFY(!list.allowupdate);
}

void TestNameValueList::addnamevalueCounts()
{
    // addnamevalue reads the stored value as a number and adds the step: 0+2=2, 2+2=4, 4+2=6; only
    // the first call adds the name and returns true.
    tnamevaluelist list;
    const QList<bool> expectedResults { true, false, false };
    const QList<quint8> expectedStatus { nvupdateadd, nvupdateamend, nvupdateamend };
    const QStringList expectedValues = lines("2|4|6");
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list.addnamevalue(u8("n"), 2), expectedResults.at(i));
        QCOMPARE(list.updstatus, expectedStatus.at(i));
        QCOMPARE(list.getvalue(u8("n")), expectedValues.at(i));
    }
    // Negative steps work and may cross zero: 6-10 gives "-4".
    list.addnamevalue(u8("n"), -10);
    QCOMPARE(list.getvalue(u8("n")), u8("-4"));
}

void TestNameValueList::addnamevalueOnTextAndAtTheEdgeOfTheRange()
{
    tnamevaluelist list;
    list.dict.insert(u8("text"), u8("abc"));
    list.dict.insert(u8("edge"), u8("2147483647"));
    list.dict.insert(u8("hex"), u8("$10"));
    // Text that isn't a number counts as 0, so "abc" plus 5 stores "5"; false because the name
    // already existed.
    QVERIFY(!list.addnamevalue(u8("text"), 5));
    QCOMPARE(list.getvalue(u8("text")), u8("5"));
    // 2147483647+1 gives 2147483648, with no wrap to a negative 32-bit value.
    list.addnamevalue(u8("edge"), 1);
    QCOMPARE(list.getvalue(u8("edge")), u8("2147483648"));
    // Past the 32-bit range the counter goes on from what it stored, not from 0.
    list.addnamevalue(u8("edge"), 1);
    QCOMPARE(list.getvalue(u8("edge")), u8("2147483649"));
    list.dict.insert(u8("top"), u8("9223372036854775807"));
    // At the largest 64-bit value, adding 1 leaves the stored text unchanged.
    list.addnamevalue(u8("top"), 1);
    QCOMPARE(list.getvalue(u8("top")), u8("9223372036854775807"));
    // "$10" is read as hexadecimal 16; adding 1 stores "17" in decimal.
    list.addnamevalue(u8("hex"), 1);
    QCOMPARE(list.getvalue(u8("hex")), u8("17"));
}

void TestNameValueList::removeAndPresence()
{
    tnamevaluelist list;
    list.upcasename = true;
    list.setnamevalue(u8("abc"), u8("1"));
    QVERIFY(list.namepresent(u8("Abc")));
    // removename normalises the name as namepresent does, so "aBC" removes "ABC".
    QVERIFY(list.removename(u8("aBC")));
    QVERIFY(!list.namepresent(u8("ABC")));
    // Removing a name that isn't there still returns true.
    QVERIFY(list.removename(u8("never there")));
    QCOMPARE(list.count(), 0);
}

void TestNameValueList::getvaluelist_data()
{
    // getvaluelist splits the stored value at ";", honouring quotes; an empty value gives an empty
    // list, and an absent name gives an empty list unless Notpresentcode is set.
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("notPresent");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("split at ;") << u8("a;b;c") << QString() << lines("a|b|c");
    QTest::newRow("quotes honoured") << u8("a;\"b;c\";d") << QString() << lines("a|b;c|d");
    QTest::newRow("single value") << u8("x") << QString() << lines("x");
    QTest::newRow("empty value") << QString() << QString() << QStringList();
    QTest::newRow("absent name") << kAbsent << QString() << QStringList();
    QTest::newRow("absent name, not-present code") << kAbsent << u8("?") << lines("?");
}

void TestNameValueList::getvaluelist()
{
    QFETCH(QString, stored);
    QFETCH(QString, notPresent);
    QFETCH(QStringList, expected);
    tnamevaluelist list;
    list.Notpresentcode = notPresent;
    if (stored != kAbsent)
        list.dict.insert(u8("k"), stored);
    // Preloaded with "old" to show the list is replaced, not appended to.
    QStringList values = lines("old");
    // The overload with an out list returns the number of items; the one-argument overload returns
    // the same items.
    QCOMPARE(list.getvaluelist(u8("k"), values), int(expected.size()));
    QCOMPARE(values, expected);
    QCOMPARE(list.getvaluelist(u8("k")), expected);
}

void TestNameValueList::exportsSortIgnoringCase()
{
    const QStringList input = lines("b=z|C=x|A=Y|é=w|e=v");
    const tnamevaluelist list(&input);
    // Exports sort by name ignoring case, with "é" after "e".
    QCOMPARE(exported(list), lines("A=Y|b=z|C=x|e=v|é=w"));

    QStringList names = lines("stale");
    // Whatever the names list held before is replaced.
    list.exportnames(&names);
    QCOMPARE(names, lines("A|b|C|e|é"));

    QStringList values;
    list.exportvalues(&values);
    // Values are sorted by their own text, not in the order of their names.
    QCOMPARE(values, lines("v|w|x|Y|z"));

    // Null output lists are accepted and nothing is written.
    list.exportlist(nullptr);
    list.exportnames(nullptr);
    list.exportvalues(nullptr);
}

void TestNameValueList::exportsUnsortedHoldTheSameEntries()
{
    const QStringList input = lines("b=2|A=1|c=3");
    tnamevaluelist list(&input);
    // With sortexport off no order is promised, so both exports are sorted before comparing; the
    // check is that they hold the same entries.
    list.sortexport = false;
    QStringList all = exported(list);
    QStringList names;
    list.exportnames(&names);
    QCOMPARE(all.size(), 3);
    sortstringlist(all);
    sortstringlist(names);
    QCOMPARE(all, lines("A=1|b=2|c=3"));
    QCOMPARE(names, lines("A|b|c"));
}

void TestNameValueList::importcsvlist_data()
{
    QTest::addColumn<QStringList>("input");
    QTest::addColumn<QChar>("listSeparator");
    QTest::addColumn<QStringList>("expected");
    // The delimiter is detected from the input; the system list separator matters only when the
    // first line doesn't decide it.
    QTest::newRow("semicolon, comma system") << lines("x;1|y;2") << QChar(u',') << lines("x=1|y=2");
    QTest::newRow("semicolon, semicolon system")
        << lines("x;1|y;2") << QChar(u';') << lines("x=1|y=2");
    // Tab is chosen before ";", and the value " 1;2" is trimmed to "1;2".
    QTest::newRow("tab, value trimmed") << lines("x\t 1;2") << QChar(u',') << lines("x=1;2");
    // When the list separator "," is in the first line it wins over tab: name "x\t1", value "2".
    QTest::newRow("list separator present wins")
        << lines("x\t1,2") << QChar(u',') << lines("x\t1=2");
    QTest::newRow("only the first delimiter separates")
        << lines("a,1,2") << QChar(u';') << lines("a=1,2");
    // ";" chosen from the first line holds for all lines; "y,2" has no ";" and so becomes its own
    // name and value.
    QTest::newRow("first line decides") << lines("x;1|y,2") << QChar(u',') << lines("x=1|y,2=y,2");
    // No delimiter in the first line falls back to the list separator ";"; "plain" becomes name
    // and value.
    QTest::newRow("no delimiter: list separator")
        << lines("plain|k;v") << QChar(u';') << lines("k=v|plain=plain");
    QTest::newRow("empty list") << QStringList() << QChar(u',') << QStringList();
}

void TestNameValueList::importcsvlist()
{
    QFETCH(QStringList, input);
    QFETCH(QChar, listSeparator);
    QFETCH(QStringList, expected);
    // ScopedGlobal sets the separator for this row and restores it on any exit, including an early
    // QCOMPARE return.
    const ScopedGlobal<QChar> separator(QorFormatsettings.ListSeparator, listSeparator);
    tnamevaluelist list;
    list.importcsvlist(&input);
    QCOMPARE(exported(list), expected);
    // importcsvlist must not leave its chosen delimiter in tagdelimiter.
    QCOMPARE(tagdelimiter, QChar(u'='));
    // A null list keeps the imported table.
    list.importcsvlist(nullptr);
    QCOMPARE(list.count(), expected.size());
}

void TestNameValueList::savetofileAndLoadfromfileRoundTrip()
{
    const QString path = pDir.filePath(u8("roundtrip.txt"));
    const QStringList input = lines("b=2|A=1|name with blanks=value with blanks");
    const tnamevaluelist saved(&input);
    saved.savetofile(path);
    // The file holds one "name=value" line per entry, in export order, blanks kept.
    QCOMPARE(readLines(path), lines("A=1|b=2|name with blanks=value with blanks"));

    tnamevaluelist loaded;
    loaded.loadfromfile(path);
    // fileloaded records the path that was read.
    QCOMPARE(loaded.fileloaded, path);
    QCOMPARE(exported(loaded), exported(saved));
}

void TestNameValueList::loadfromfileReadsAFileOnceUntilClear()
{
    const QString path = pDir.filePath(u8("once.txt"));
    // CRLF line ends match what savetofile writes.
    writeFile(path, "k=first\r\n");
    tnamevaluelist list;
    list.loadfromfile(path);
    QCOMPARE(list.getvalue(u8("k")), u8("first"));

    writeFile(path, "k=second\r\n");
    list.setnamevalue(u8("added"), u8("kept"));
    // A path equal to fileloaded is not read again: the file's new value and the entry added
    // meanwhile both remain.
    list.loadfromfile(path);
    QCOMPARE(list.getvalue(u8("k")), u8("first"));
    QVERIFY(list.namepresent(u8("added")));

    // clear empties both the table and fileloaded, so the next load reads the file afresh and
    // replaces the table.
    list.clear();
    QCOMPARE(list.count(), 0);
    QVERIFY(list.fileloaded.isEmpty());
    list.loadfromfile(path);
    QCOMPARE(list.getvalue(u8("k")), u8("second"));
    QVERIFY(!list.namepresent(u8("added")));
}

void TestNameValueList::loadfromfileOfAnAbsentFileEmptiesTheTable()
{
    const QStringList input = lines("a=1");
    tnamevaluelist list(&input);
    const QString path = pDir.filePath(u8("absent.txt"));
    // Loading a missing file still empties the table and records the path.
    list.loadfromfile(path);
    QCOMPARE(list.count(), 0);
    QCOMPARE(list.fileloaded, path);
}

void TestNameValueList::savetocsvUsesTheListSeparator()
{
    // savetocsv writes ";" between name and value.
    const ScopedGlobal<QChar> separator(QorFormatsettings.ListSeparator, QLatin1Char(';'));
    const QString path = pDir.filePath(u8("export.csv"));
    tnamevaluelist list;
    list.setnamevalue(u8("b"), u8("2"));
    list.setnamevalue(u8("a=x"), u8("1;2"));
    list.savetocsv(path);
    // Neither the name "a=x" nor the value "1;2" is quoted, and lines come sorted.
    QCOMPARE(readLines(path), lines("a=x;1;2|b;2"));

    tnamevaluelist back;
    const QStringList written = readLines(path);
    // Reading back detects ";" from the first line; "b" comes back as "2".
    back.importcsvlist(&written);
    QCOMPARE(back.getvalue(u8("b")), u8("2"));
}

QTEST_GUILESS_MAIN(TestNameValueList)
#include "tst_namevaluelist.moc"
