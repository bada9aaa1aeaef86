// Characters and case, name=value text, string lists and 8-bit strings.
#include "common/lib/qortext.h"
#include "textfixtures.h"

#include <QTest>

using namespace QorLib;

namespace {

// Builds a QString from UTF-8 source text so non-ASCII literals survive.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Splits a "|"-separated literal, dropping empty pieces.
QStringList words(const char *text)
{
    return u8(text).split(QLatin1Char('|'), Qt::SkipEmptyParts);
}

} // namespace

// Tests of the character, case, name=value, list and 8-bit string helpers; each _data slot feeds
// rows to the slot of the same name.
class TestTextCase : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void firstAndLastChar_data();
    void firstAndLastChar();
    void upcaseFoldsAllAlphabets();
    void casepos_data();
    void casepos();
    void partmatchstr_data();
    void partmatchstr();
    void replaceinstr_data();
    void replaceinstr();
    void quotestr_data();
    void quotestr();
    void trimmedRemovesBlanksAndControls_data();
    void trimmedRemovesBlanksAndControls();
    void nameAndValueParts_data();
    void nameAndValueParts();
    void nameAndValuePartsFollowTagdelimiter();
    void listentry_data();
    void listentry();
    void fastindexofname_data();
    void fastindexofname();
    void fastindexofnameFindsEveryEntryOfALargeSortedList();
    void sortstringlistIsLocaleAwareAndIgnoresCase_data();
    void sortstringlistIsLocaleAwareAndIgnoresCase();
    void stringToAnsiString_data();
    void stringToAnsiString();
    void ansiStringRoundTripsEveryByte();
};

// Sorted lists follow a real collation, as on a user's machine; the tests run under "C".
void TestTextCase::initTestCase()
{
    // en_US becomes the default locale for every test in this class.
    QLocale::setDefault(QLocale(u8("en_US")));
}

void TestTextCase::cleanupTestCase()
{
    // Puts the default back to C so nothing run afterwards in the process sees en_US.
    QLocale::setDefault(QLocale::c());
}

void TestTextCase::firstAndLastChar_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("first");
    QTest::addColumn<QChar>("last");
    // An empty string gives character 0 from both ends instead of failing.
    QTest::newRow("empty gives character 0") << QString() << QChar(0) << QChar(0);
    QTest::newRow("one character") << u8("x") << QChar(u'x') << QChar(u'x');
    QTest::newRow("several") << u8("abc") << QChar(u'a') << QChar(u'c');
}

void TestTextCase::firstAndLastChar()
{
    QFETCH(QString, text);
    QFETCH(QChar, first);
    QFETCH(QChar, last);
    QCOMPARE(firstchar(text), first);
    QCOMPARE(lastchar(text), last);
}

void TestTextCase::upcaseFoldsAllAlphabets()
{
    QCOMPARE(upcase(u8("abc xyz")), u8("ABC XYZ"));
    // Upper-casing covers accented Latin and Cyrillic letters, not only ASCII.
    QCOMPARE(upcase(u8("éàü")), u8("ÉÀÜ"));
    QCOMPARE(upcase(u8("привет")), u8("ПРИВЕТ"));
    QCOMPARE(upcase(QString()), QString());
}

void TestTextCase::casepos_data()
{
    // casepos returns a 1-based position ignoring case, or 0 when there is no match; "LO" in
    // "hello" starts at 4.
    QTest::addColumn<QString>("substr");
    QTest::addColumn<QString>("mainstr");
    QTest::addColumn<int>("expected");
    QTest::newRow("found ignoring case") << u8("LO") << u8("hello") << 4;
    QTest::newRow("at the start") << u8("he") << u8("Hello") << 1;
    QTest::newRow("absent") << u8("x") << u8("hello") << 0;
    // An empty substring counts as not found.
    QTest::newRow("empty substr") << QString() << u8("hello") << 0;
    QTest::newRow("empty mainstr") << u8("a") << QString() << 0;
    QTest::newRow("longer than mainstr") << u8("hello!") << u8("hello") << 0;
    QTest::newRow("other alphabet") << u8("вет") << u8("ПРИВЕТ") << 4;
    // Upper-casing lengthens the sharp s; the position must still be one of the original text.
    QTest::newRow("after a sharp s") << u8("X") << u8("straßex") << 7;
}

void TestTextCase::casepos()
{
    QFETCH(QString, substr);
    QFETCH(QString, mainstr);
    QFETCH(int, expected);
    QCOMPARE(QorLib::casepos(substr, mainstr), expected);
}

void TestTextCase::partmatchstr_data()
{
    // partmatchstr compares up to the shorter length, folding only ASCII letters; both empty
    // match, while one empty against text does not.
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("expected");
    QTest::newRow("both empty") << QString() << QString() << true;
    QTest::newRow("first empty") << QString() << u8("x") << false;
    QTest::newRow("second empty") << u8("x") << QString() << false;
    QTest::newRow("prefix in other case") << u8("http") << u8("HTTPS://host") << true;
    // Only the first four characters are compared: "Forw" against "forw".
    QTest::newRow("longer first") << u8("Forward=site") << u8("forw") << true;
    QTest::newRow("equal") << u8("abc") << u8("abc") << true;
    QTest::newRow("differs inside") << u8("abc") << u8("abd") << false;
    QTest::newRow("only ASCII letters fold") << u8("é") << u8("É") << false;
    // "@" (64) and "`" (96) differ by 32 as case pairs do, but only letters fold.
    QTest::newRow("symbols do not fold") << u8("@") << u8("`") << false;
}

void TestTextCase::partmatchstr()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, expected);
    QCOMPARE(QorLib::partmatchstr(a, b), expected);
}

void TestTextCase::replaceinstr_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("fromphrase");
    QTest::addColumn<QString>("tophrase");
    QTest::addColumn<QString>("expected");
    QTest::newRow("case ignored") << u8("xaby") << u8("AB") << u8("-") << u8("x-y");
    QTest::newRow("every occurrence") << u8("abAbaB") << u8("ab") << u8("1") << u8("111");
    // Inserted text isn't searched again: each "a" becomes "aa", giving six letters and no endless
    // loop.
    QTest::newRow("replaced text not rescanned")
        << u8("aaa") << u8("a") << u8("aa") << u8("aaaaaa");
    // The match continues after the replaced text: "a" becomes "Aa" once and "b" is kept, giving
    // "Aab".
    QTest::newRow("tophrase holds fromphrase") << u8("ab") << u8("a") << u8("Aa") << u8("Aab");
    QTest::newRow("to empty") << u8("a-b-c") << u8("-") << QString() << u8("abc");
    // An empty search phrase leaves the text unchanged.
    QTest::newRow("empty fromphrase") << u8("abc") << QString() << u8("x") << u8("abc");
    QTest::newRow("absent") << u8("abc") << u8("x") << u8("y") << u8("abc");
    QTest::newRow("empty text") << QString() << u8("a") << u8("b") << QString();
    QTest::newRow("other alphabet") << u8("ПриВЕТ мир") << u8("привет") << u8("hi") << u8("hi мир");
    // Positions refer to the original text even though "Straße" upper-cases to a longer string.
    QTest::newRow("after a sharp s")
        << u8("Straße AB ab") << u8("ab") << u8("x") << u8("Straße x x");
}

void TestTextCase::replaceinstr()
{
    QFETCH(QString, text);
    QFETCH(QString, fromphrase);
    QFETCH(QString, tophrase);
    QFETCH(QString, expected);

    const QString original = text;
    // replacedstr returns the result and leaves its argument untouched.
    QCOMPARE(replacedstr(text, fromphrase, tophrase), expected);
    QCOMPARE(text, original);

    // replaceinstr changes the text in place and must reach the same result.
    QorLib::replaceinstr(text, fromphrase, tophrase);
    QCOMPARE(text, expected);
}

void TestTextCase::quotestr_data()
{
    // quotestr wraps text in double quotes unless it already starts and ends with a quote at
    // different positions; empty text stays empty.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty stays empty") << QString() << QString();
    QTest::newRow("plain") << u8("a b") << u8("\"a b\"");
    QTest::newRow("already quoted") << u8("\"a\"") << u8("\"a\"");
    QTest::newRow("two quotes") << u8("\"\"") << u8("\"\"");
    // A lone quote is both first and last character, so it counts as unquoted and is wrapped into
    // three quotes.
    QTest::newRow("lone quote") << u8("\"") << u8("\"\"\"");
    QTest::newRow("opening quote only") << u8("\"a") << u8("\"\"a\"");
}

void TestTextCase::quotestr()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::quotestr(text), expected);
}

void TestTextCase::trimmedRemovesBlanksAndControls_data()
{
    // trimmed removes blanks and control characters, NUL included, from both ends.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("blanks and line ends") << u8("\t a b \r\n") << u8("a b");
    QTest::newRow("control characters") << QString(u8("\x01x\x1f")) << u8("x");
    QTest::newRow("NUL at both ends") << QString(QChar(0)) + u8("x") + QChar(0) << u8("x");
    QTest::newRow("only blanks") << u8("   ") << QString();
    // U+00A0 is not treated as a blank and stays.
    QTest::newRow("no-break space is kept") << u8("\u00a0x") << u8("\u00a0x");
}

void TestTextCase::trimmedRemovesBlanksAndControls()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::trimmed(text), expected);
}

void TestTextCase::nameAndValueParts_data()
{
    // findnamepart takes the text before the first delimiter untrimmed; findvaluepart takes the
    // text after it trimmed; without a delimiter both use the whole line.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::newRow("blanks around delimiter") << u8("Name = value ") << u8("Name ") << u8("value");
    QTest::newRow("no delimiter") << u8(" word ") << u8(" word ") << u8("word");
    QTest::newRow("first delimiter separates") << u8("a=b=c") << u8("a") << u8("b=c");
    QTest::newRow("empty name") << u8("=v") << QString() << u8("v");
    QTest::newRow("empty value") << u8("k=") << u8("k") << QString();
    QTest::newRow("empty line") << QString() << QString() << QString();
}

void TestTextCase::nameAndValueParts()
{
    QFETCH(QString, line);
    QFETCH(QString, name);
    QFETCH(QString, value);
    QCOMPARE(findnamepart(line), name);
    QCOMPARE(findvaluepart(line), value);
    // findvaluepartupper must equal upcase of the value in every row.
    QCOMPARE(findvaluepartupper(line), upcase(value));
}

void TestTextCase::nameAndValuePartsFollowTagdelimiter()
{
    // With tagdelimiter ";", "=" is plain text inside the name.
    const ScopedGlobal<QChar> delimiter(tagdelimiter, QLatin1Char(';'));
    QCOMPARE(findnamepart(u8("a=1;b")), u8("a=1"));
    QCOMPARE(findvaluepart(u8("a=1; b ")), u8("b"));
    QCOMPARE(findvaluepartupper(u8("x;straße")), u8("STRASSE"));
}

void TestTextCase::listentry_data()
{
    // listentry returns an empty string for a null list or any index outside 0 to count-1.
    QTest::addColumn<bool>("present");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first") << true << 0 << u8("a");
    QTest::newRow("last") << true << 2 << u8("c");
    QTest::newRow("at count") << true << 3 << QString();
    QTest::newRow("negative") << true << -1 << QString();
    QTest::newRow("absent list") << false << 0 << QString();
}

void TestTextCase::listentry()
{
    QFETCH(bool, present);
    QFETCH(int, index);
    QFETCH(QString, expected);
    const QStringList list = words("a|b|c");
    QCOMPARE(QorLib::listentry(present ? &list : nullptr, index), expected);
}

void TestTextCase::fastindexofname_data()
{
    // In sorted mode the list must be in sortstringlist order; a name matches only the whole text
    // before the delimiter.
    QTest::addColumn<QStringList>("list");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("sorted");
    QTest::addColumn<bool>("caseSensitive");
    QTest::addColumn<int>("expected");

    const QStringList sorted = words("alpha=1|Beta=2|beta2=x|gamma=|zeta=last");
    QTest::newRow("sorted, found") << sorted << u8("gamma") << true << false << 3;
    QTest::newRow("sorted, first") << sorted << u8("alpha") << true << false << 0;
    QTest::newRow("sorted, last") << sorted << u8("zeta") << true << false << 4;
    QTest::newRow("sorted, other case") << sorted << u8("BETA") << true << false << 1;
    // "beta" doesn't stop the search from finding "beta2" as a full name.
    QTest::newRow("sorted, longer name not taken") << sorted << u8("beta2") << true << false << 2;
    // "gam" is only a prefix of "gamma", so it isn't found.
    QTest::newRow("sorted, only a prefix present") << sorted << u8("gam") << true << false << -1;
    QTest::newRow("sorted, before all") << sorted << u8("aa") << true << false << -1;
    QTest::newRow("sorted, after all") << sorted << u8("zz") << true << false << -1;
    QTest::newRow("sorted, empty list") << QStringList() << u8("a") << true << false << -1;

    const QStringList cased = words("Alpha=1|beta=2");
    QTest::newRow("sorted, case counts") << cased << u8("alpha") << true << true << -1;
    QTest::newRow("sorted, case matches") << cased << u8("Alpha") << true << true << 0;

    const QStringList unsorted = words("zeta=1|a=x=y|plain|Key=first|key=second");
    QTest::newRow("unsorted, found") << unsorted << u8("zeta") << false << false << 0;
    QTest::newRow("unsorted, separator in value") << unsorted << u8("a") << false << false << 1;
    // Names end at the first "=", so no entry has the name "a=x".
    QTest::newRow("unsorted, name with separator") << unsorted << u8("a=x") << false << false << -1;
    // An entry without a delimiter has no name to match.
    QTest::newRow("unsorted, entry without separator")
        << unsorted << u8("plain") << false << false << -1;
    // Ignoring case, the first of "Key" and "key" is found; with case counting, "key" finds the
    // second.
    QTest::newRow("unsorted, first of two") << unsorted << u8("KEY") << false << false << 3;
    QTest::newRow("unsorted, case counts") << unsorted << u8("key") << false << true << 4;
    QTest::newRow("unsorted, absent") << unsorted << u8("b") << false << false << -1;
}

void TestTextCase::fastindexofname()
{
    QFETCH(QStringList, list);
    QFETCH(QString, name);
    QFETCH(bool, sorted);
    QFETCH(bool, caseSensitive);
    QFETCH(int, expected);
    if (sorted) {
        // The rows are written in the list's own order; the search depends on it.
        QStringList resorted = list;
        // The sorted rows are checked against sortstringlist with the same case mode.
        sortstringlist(resorted, caseSensitive);
        QCOMPARE(resorted, list);
    }
    QCOMPARE(
        QorLib::fastindexofname(list, name, sorted, QLatin1Char('='), caseSensitive), expected);
}

void TestTextCase::fastindexofnameFindsEveryEntryOfALargeSortedList()
{
    QStringList list;
    for (int i = 0; i < 500; ++i)
        list.append(QStringLiteral("Name%1=%2").arg(i * 7 % 1000).arg(i));
    sortstringlist(list);
    for (int i = 0; i < list.size(); ++i) {
        const QString name = findnamepart(list.at(i));
        // Every name is found at its own index even when searched in lower case, and a name with
        // "x" appended is absent.
        QCOMPARE(QorLib::fastindexofname(list, name.toLower(), true), i);
        QCOMPARE(QorLib::fastindexofname(list, name + u8("x"), true), -1);
    }
    // "Name7=1" exists (i=1), but with ":" as delimiter no entry has a name, so the search fails.
    QCOMPARE(QorLib::fastindexofname(list, u8("Name7"), true, QLatin1Char(':')), -1);
}

void TestTextCase::sortstringlistIsLocaleAwareAndIgnoresCase_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QStringList>("expected");
    // The C locale has no collation: characters compare by code, letter case folded.
    QTest::newRow("C") << u8("C") << words("_|A|a|b|C|e|f|z|ä|é");
    // Under en_US "ä" and "é" sort next to "a" and "e".
    QTest::newRow("US English") << u8("en_US") << words("_|A|a|ä|b|C|e|é|f|z");
    // Under Swedish collation "ä" sorts after "z".
    QTest::newRow("Swedish") << u8("sv_SE") << words("_|A|a|b|C|e|é|f|z|ä");
}

void TestTextCase::sortstringlistIsLocaleAwareAndIgnoresCase()
{
    QFETCH(QString, locale);
    QFETCH(QStringList, expected);
    // The default locale is restored before any QCOMPARE, because a failing comparison returns
    // early; the comparisons are captured first for the same reason.
    const QLocale saved;
    QLocale::setDefault(QLocale(locale));
    QStringList list = words("b|A|f|é|_|a|e|C|z|ä");
    sortstringlist(list);
    const bool equalIgnoringCase = comparetext(u8("abc"), u8("ABC")) == 0;
    const bool differentWithCase = comparetext(u8("abc"), u8("ABC"), true) != 0;
    const bool ordered = comparetext(u8("a"), u8("B")) < 0;
    QLocale::setDefault(saved);
    QCOMPARE(list, expected);
    QVERIFY(equalIgnoringCase);
    QVERIFY(differentWithCase);
    QVERIFY(ordered);
}

void TestTextCase::stringToAnsiString_data()
{
    // StringtoAnsistring writes one byte for a character below 256 and two bytes, high then low,
    // otherwise: 321 is 0x141, giving 0x01 0x41.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ASCII") << u8("Abc") << QByteArray("Abc");
    QTest::newRow("Latin-1 one byte") << u8("é") << QByteArray("\xe9");
    QTest::newRow("NUL kept") << QString(QChar(0)) << QByteArray(1, '\0');
    QTest::newRow("code 321 high then low") << QString(QChar(321)) << QByteArray("\x01\x41");
    QTest::newRow("euro sign") << u8("€") << QByteArray("\x20\xac");
    // The length 2 is given because the second byte is NUL.
    QTest::newRow("unpaired surrogate") << QString(QChar(0xD800)) << QByteArray("\xd8\x00", 2);
}

void TestTextCase::stringToAnsiString()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(StringtoAnsistring(text), bytes);
}

void TestTextCase::ansiStringRoundTripsEveryByte()
{
    QByteArray all;
    for (int b = 0; b < 256; ++b)
        all.append(char(b));
    // Each of the 256 byte values must map to the character with the same code and back.
    const QString text = AnsiStringtoString(all);
    QCOMPARE(text.size(), 256);
    for (int b = 0; b < 256; ++b)
        QCOMPARE(int(text.at(b).unicode()), b);
    QCOMPARE(StringtoAnsistring(text), all);
}

QTEST_GUILESS_MAIN(TestTextCase)
#include "tst_textcase.moc"
