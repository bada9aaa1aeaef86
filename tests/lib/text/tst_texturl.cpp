// URL text: the system's own percent-encoding and its decoding.
#include "common/lib/qortext.h"

#include <QTest>

using namespace QorLib;

namespace {

// Reads the literal as UTF-8, so the rows with é, €, Ł and the emoji hold those characters and not
// their bytes taken one by one.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestTextUrl : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void urlencode_data();
    void urlencode();
    void urldecode_data();
    void urldecode();
    void urldecodeWithoutPlusFlagKeepsPlus();
    void everyLatin1CharacterRoundTrips_data();
    void everyLatin1CharacterRoundTrips();
    void longQueryStringDecodes();
};

// Each UTF-16 unit is escaped on its own. A unit below 256 gives one %XX, and any other unit gives
// its high byte then its low byte, so Ł (321, hex 141) becomes %01%41 and the emoji's two units
// give four escapes. Only letters and digits pass unchanged, whatever the flags.
void TestTextUrl::urlencode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plusforspace");
    QTest::addColumn<bool>("keepreserved");
    QTest::addColumn<QString>("expected");
    QTest::newRow("plus for space, reserved encoded")
        << u8("a b&c") << true << false << u8("a+b%26c");
    QTest::newRow("plus for space, reserved kept") << u8("a b&c") << true << true << u8("a+b&c");
    QTest::newRow("space as %20") << u8("a b") << false << false << u8("a%20b");
    QTest::newRow("letters and digits stay") << u8("AZaz09") << false << false << u8("AZaz09");
    // Even with keepreserved set, the marks -._~ and % are escaped; keepreserved spares only the
    // set shown in the next rows.
    QTest::newRow("unreserved marks are encoded")
        << u8("-._~%") << false << true << u8("%2D%2E%5F%7E%25");
    QTest::newRow("reserved kept")
        << u8("!#$&'()*+,/:;=?@[]") << false << true << u8("!#$&'()*+,/:;=?@[]");
    QTest::newRow("reserved encoded")
        << u8("!#$&'()*+,/:;=?@[]") << false << false
        << u8("%21%23%24%26%27%28%29%2A%2B%2C%2F%3A%3B%3D%3F%40%5B%5D");
    QTest::newRow("controls") << QString(QChar(0)) + u8("\n") << false << false << u8("%00%0A");
    QTest::newRow("Latin-1 one byte") << u8("é") << false << true << u8("%E9");
    QTest::newRow("code 321 high and low byte") << u8("Ł") << false << false << u8("%01%41");
    QTest::newRow("euro sign") << u8("€") << false << false << u8("%20%AC");
    QTest::newRow("surrogate pair unit by unit") << u8("😀") << false << false << u8("%D8%3D%DE%00");
    QTest::newRow("empty") << QString() << true << true << QString();
}

void TestTextUrl::urlencode()
{
    QFETCH(QString, text);
    QFETCH(bool, plusforspace);
    QFETCH(bool, keepreserved);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::urlencode(text, plusforspace, keepreserved), expected);
}

// Each %XX becomes the one character with that code, and bytes are never joined as UTF-8. Decoding
// runs once, so %2541 yields %41. A text holding a line feed or a double quote comes back whole,
// escapes included.
void TestTextUrl::urldecode_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("plusisspace");
    QTest::addColumn<QString>("expected");
    QTest::newRow("escape and plus") << u8("a%41+b") << true << u8("aA b");
    QTest::newRow("plus kept") << u8("a%41+b") << false << u8("aA+b");
    QTest::newRow("lower-case hexadecimal") << u8("%e9t%C3") << false << u8("ét\u00c3");
    QTest::newRow("no UTF-8 decoding") << u8("%C3%A9") << false << u8("\u00c3\u00a9");
    QTest::newRow("two escapes are two characters")
        << u8("%01%41") << false << QString(QChar(1)) + u8("A");
    QTest::newRow("decoded once") << u8("%2541") << false << u8("%41");
    QTest::newRow("line feed: unchanged") << u8("a%41+\n") << true << u8("a%41+\n");
    QTest::newRow("double quote: unchanged") << u8("\"%41\"") << true << u8("\"%41\"");
    // An escape cut short by the end of the text stays as written. Two characters after % that are
    // not hexadecimal are still consumed and give character 0.
    QTest::newRow("percent at the end") << u8("50%") << false << u8("50%");
    QTest::newRow("percent and one character at the end") << u8("x%4") << false << u8("x%4");
    QTest::newRow("not hexadecimal gives character 0")
        << u8("%zzx") << false << QString(QChar(0)) + u8("x");
    // Through the Windows programs' code page (1252 by default): what it cannot hold is lost.
    QTest::newRow("text beyond ASCII through the code page")
        << u8("é€日本😀") << false << u8("é€???");
    // A lone high surrogate cannot pass the code page and becomes one ?, just as the emoji's pair
    // did in the row above.
    QTest::newRow("unpaired surrogate unrepresentable")
        << QString(QChar(0xD800)) + u8("a") << false << u8("?a");
    QTest::newRow("empty") << QString() << true << QString();
}

void TestTextUrl::urldecode()
{
    QFETCH(QString, text);
    QFETCH(bool, plusisspace);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::urldecode(text, plusisspace), expected);
}

void TestTextUrl::urldecodeWithoutPlusFlagKeepsPlus()
{
    // Without the second argument a + stays, while %20 is still decoded.
    QCOMPARE(QorLib::urldecode(u8("a+b%20c")), u8("a+b c"));
}

void TestTextUrl::everyLatin1CharacterRoundTrips_data()
{
    QTest::addColumn<bool>("plus");
    QTest::addColumn<bool>("keepreserved");
    QTest::newRow("plus, reserved kept") << true << true;
    QTest::newRow("%20, reserved encoded") << false << false;
}

// Encodes all 256 codes and decodes them with the same plus setting. The decoder returns a text
// holding a line feed or double quote unchanged, so the encoded form must escape both for the
// round trip to hold.
void TestTextUrl::everyLatin1CharacterRoundTrips()
{
    QFETCH(bool, plus);
    QFETCH(bool, keepreserved);
    QString all;
    for (int code = 0; code < 256; ++code)
        all += QChar(char16_t(code));
    if (keepreserved)
        all.remove(QLatin1Char('+')); // a kept "+" reads back as a blank
    const QString encoded = QorLib::urlencode(all, plus, keepreserved);
    QVERIFY(!encoded.contains(QLatin1Char('\n')));
    QVERIFY(!encoded.contains(QLatin1Char('"')));
    QCOMPARE(QorLib::urldecode(encoded, plus), all);
}

void TestTextUrl::longQueryStringDecodes()
{
    QString encoded;
    // 20000 copies of %41b+ (five characters each) decode to A, b and a blank (three characters
    // each), so 60000 in all.
    for (int i = 0; i < 20000; ++i)
        encoded += u8("%41b+");
    const QString decoded = QorLib::urldecode(encoded, true);
    QCOMPARE(decoded.size(), 60000);
    QCOMPARE(decoded.left(6), u8("Ab Ab "));
    QCOMPARE(decoded.count(QLatin1Char('A')), 20000);
}

QTEST_GUILESS_MAIN(TestTextUrl)
#include "tst_texturl.moc"
