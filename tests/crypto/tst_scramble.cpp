// The scrambled text form of passwords and its conversions, with the key given explicitly.
#include "common/crypto/qorscramble.h"
#include "common/lib/qormessagehook.h"

#include <QTest>

using namespace QorLib;

namespace {

// Reports made through the library hook during the current test, each stored as
// "message|mode|explanation"; init clears the list.
QStringList gMessages;

// Installed by init; it formats each report as one string so that tests can compare whole lists.
void recordMessage(const QString &aMessage, int aUseMode, const QString &aExplanatory)
{
    gMessages << QStringLiteral("%1|%2|%3").arg(aMessage).arg(aUseMode).arg(aExplanatory);
}

// Returns the 256 characters with codes 0 to 255, NUL included, which is every value a byte can
// hold.
QString allCodes()
{
    QString s;
    for (int code = 0; code < 256; ++code)
        s += QChar(char16_t(code));
    return s;
}

// True when every character is a digit or an upper-case letter from A to F; an empty string also
// gives true.
bool isUpperHex(const QString &s)
{
    for (const QChar ch : s) {
        if (!ch.isDigit() && (ch < QLatin1Char('A') || ch > QLatin1Char('F')))
            return false;
    }
    return true;
}

// Key passed explicitly in place of DefaultScrambleKey.
const QString SiteKey = QStringLiteral("Granite Quay 1987");

} // namespace

class TestScramble : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void hexchar_data();
    void hexchar();
    void hexval_data();
    void hexval();
    void tohex_data();
    void tohex();
    void fromhex_data();
    void fromhex();
    void byteStrings();

    void roundTrip_data();
    void roundTrip();
    void knownAnswer();
    void unscrambleForgivingText_data();
    void unscrambleForgivingText();
    void characterAboveByte_data();
    void characterAboveByte();
    void unusableKey_data();
    void unusableKey();
    void otherKeyReadsOtherText();
};

// Each test starts with no recorded messages and the recording handler in place; cleanup removes
// the handler so that it does not outlive the test.
void TestScramble::init()
{
    gMessages.clear();
    setLibraryMessageHandler(recordMessage);
}

void TestScramble::cleanup()
{
    setLibraryMessageHandler(nullptr);
}

// Values 0 to 15 map to '0'-'9' and 'A'-'F' with no message. Any other value, negative or 16 and
// above, gives '0' and records exactly one "hex char error" report with mode 0 and an empty
// explanation.
void TestScramble::hexchar_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QChar>("expected");
    QTest::addColumn<bool>("complains");
    QTest::newRow("0") << 0 << QChar(u'0') << false;
    QTest::newRow("9") << 9 << QChar(u'9') << false;
    QTest::newRow("10") << 10 << QChar(u'A') << false;
    QTest::newRow("15") << 15 << QChar(u'F') << false;
    QTest::newRow("16") << 16 << QChar(u'0') << true;
    QTest::newRow("-1") << -1 << QChar(u'0') << true;
    QTest::newRow("255") << 255 << QChar(u'0') << true;
}

void TestScramble::hexchar()
{
    QFETCH(int, value);
    QFETCH(QChar, expected);
    QFETCH(bool, complains);
    QCOMPARE(QorLib::hexchar(value), expected);
    const QStringList expectedMessages
        = complains ? QStringList { QStringLiteral("hex char error|0|") } : QStringList {};
    QCOMPARE(gMessages, expectedMessages);
}

// Only ASCII hex digits of either case have a value; every other character, including digits and
// letters of other scripts, gives 0.
void TestScramble::hexval_data()
{
    QTest::addColumn<QChar>("digit");
    QTest::addColumn<int>("expected");
    QTest::newRow("0") << QChar(u'0') << 0;
    QTest::newRow("9") << QChar(u'9') << 9;
    QTest::newRow("A") << QChar(u'A') << 10;
    QTest::newRow("F") << QChar(u'F') << 15;
    QTest::newRow("a") << QChar(u'a') << 10;
    QTest::newRow("f") << QChar(u'f') << 15;
    QTest::newRow("G") << QChar(u'G') << 0;
    QTest::newRow("g") << QChar(u'g') << 0;
    QTest::newRow("@") << QChar(u'@') << 0;
    QTest::newRow("space") << QChar(u' ') << 0;
    QTest::newRow("arabic-indic five") << QChar(u'\u0665') << 0;
    QTest::newRow("fullwidth A") << QChar(u'\uFF21') << 0;
}

void TestScramble::hexval()
{
    QFETCH(QChar, digit);
    QFETCH(int, expected);
    QCOMPARE(QorLib::hexval(digit), expected);
}

// Each character becomes two upper-case hex digits of its low 8 bits, so U+0141 turns into "41"
// and nothing is reported.
void TestScramble::tohex_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("letters") << QStringLiteral("Az") << QStringLiteral("417A");
    QTest::newRow("lowest and highest byte")
        << QString(QChar(u'\0')) + QChar(u'\u00FF') << QStringLiteral("00FF");
    QTest::newRow("above 255 keeps low 8 bits")
        << QString(QChar(u'\u0141')) << QStringLiteral("41");
}

void TestScramble::tohex()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::tohex(text), expected);
    QVERIFY(gMessages.isEmpty());
}

// Digits are read in pairs and a trailing odd digit is dropped, so "417" gives 'A' and "4" gives
// nothing. A non-hex character counts as 0, so "4z" is 0x40, which is '@'.
void TestScramble::fromhex_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<QString>("expected");
    QTest::newRow("empty") << QString() << QString();
    QTest::newRow("upper case") << QStringLiteral("417A") << QStringLiteral("Az");
    QTest::newRow("lower case") << QStringLiteral("417a") << QStringLiteral("Az");
    QTest::newRow("odd length") << QStringLiteral("417") << QStringLiteral("A");
    QTest::newRow("single digit") << QStringLiteral("4") << QString();
    QTest::newRow("non-digits count as 0") << QStringLiteral("4z") << QStringLiteral("@");
    QTest::newRow("highest byte") << QStringLiteral("FF") << QString(QChar(u'\u00FF'));
}

void TestScramble::fromhex()
{
    QFETCH(QString, hex);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::fromhex(hex), expected);
}

// Each character maps to one byte holding its low 8 bits, and back again. Codes 0 to 255 survive
// both ways, while U+0141 narrows to 0x41.
void TestScramble::byteStrings()
{
    const QString codes = allCodes();
    const QByteArray bytes = strtoidbytes(codes);
    QCOMPARE(bytes.size(), 256);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(quint8(bytes.at(i)), quint8(i));
    QCOMPARE(idbytestostr(bytes), codes);
    QCOMPARE(strtoidbytes(QStringLiteral("\u0141x")), QByteArray("\x41x"));
}

// Covers the empty password, the full byte range and a password longer than 255 characters.
void TestScramble::roundTrip_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("empty") << QString();
    QTest::newRow("one character") << QStringLiteral("x");
    QTest::newRow("ordinary") << QStringLiteral("Secret123");
    QTest::newRow("spaces and symbols") << QStringLiteral(" p@ss w0rd! ");
    QTest::newRow("latin-1 letters") << QStringLiteral("Grüße");
    QTest::newRow("every code 0..255") << allCodes();
    QTest::newRow("300 characters") << QString(300, QChar(u'q'));
}

void TestScramble::roundTrip()
{
    QFETCH(QString, password);
    // Two upper-case hex digits per character, and the same text again on a second call, so the
    // output depends only on the password and the key.
    const QString scrambled = encrypt(password, SiteKey);
    QCOMPARE(scrambled.size(), 2 * password.size());
    QVERIFY(isUpperHex(scrambled));
    QCOMPARE(encrypt(password, SiteKey), scrambled);
    bool ok = false;
    QCOMPARE(decrypt(scrambled, SiteKey, &ok), password);
    QVERIFY(ok);
    // Unscrambling accepts lower-case hex and, for non-empty text, ignores one extra trailing
    // digit.
    QCOMPARE(decrypt(scrambled.toLower(), SiteKey), password);
    if (!password.isEmpty())
        QCOMPARE(decrypt(scrambled + QLatin1Char('7'), SiteKey), password);
    // No step of a successful round trip may report a message.
    QVERIFY(gMessages.isEmpty());
}

// Stored users files hold values like this one: a change to the cipher that alters it would
// make every stored password unreadable.
void TestScramble::knownAnswer()
{
    // The expected text is fixed and compared as a whole; it is not derived here.
    const QString scrambled = encrypt(QStringLiteral("Secret123"), DefaultScrambleKey);
    QCOMPARE(scrambled, QStringLiteral("BB4136E56916E34583"));
    QCOMPARE(decrypt(scrambled, DefaultScrambleKey), QStringLiteral("Secret123"));
}

// Malformed text still decodes with ok set. The result has one character per complete pair of
// digits, so seven digits give three characters and "A" gives none.
void TestScramble::unscrambleForgivingText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expectedLength");
    QTest::newRow("empty") << QString() << 0;
    QTest::newRow("single digit") << QStringLiteral("A") << 0;
    QTest::newRow("failure marker") << QString(ScrambleFailedMarker) << 3;
    QTest::newRow("odd length") << QStringLiteral("0123456") << 3;
    QTest::newRow("not hexadecimal") << QStringLiteral("zzzz") << 2;
}

void TestScramble::unscrambleForgivingText()
{
    QFETCH(QString, text);
    QFETCH(int, expectedLength);
    bool ok = false;
    QCOMPARE(decrypt(text, SiteKey, &ok).size(), expectedLength);
    QVERIFY(ok);
}

// Keeping only the low 8 bits would store another password than the one typed.
void TestScramble::characterAboveByte_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("alone") << QStringLiteral("\u0141");
    QTest::newRow("among others") << QStringLiteral("Pass\u20ACword");
    QTest::newRow("surrogate pair") << QStringLiteral("key\U0001F511");
}

// Any character above 255, including each half of a surrogate pair, makes the whole result the
// failure marker rather than a scrambled text.
void TestScramble::characterAboveByte()
{
    QFETCH(QString, password);
    QCOMPARE(encrypt(password, SiteKey), QString(ScrambleFailedMarker));
}

void TestScramble::unusableKey_data()
{
    QTest::addColumn<QString>("key");
    QTest::newRow("empty") << QString();
    // Its table construction would search forever.
    QTest::newRow("key that cannot build a table") << QStringLiteral("mvrznavjoiyptnrcc");
}

// Failing closed matters: an empty result would let an empty password through.
void TestScramble::unusableKey()
{
    // With an unusable key, scrambling returns the failure marker even for an empty password, and
    // unscrambling non-empty text returns empty with ok false.
    QFETCH(QString, key);
    QCOMPARE(encrypt(QStringLiteral("Secret123"), key), QString(ScrambleFailedMarker));
    bool ok = true;
    QCOMPARE(decrypt(encrypt(QStringLiteral("Secret123"), SiteKey), key, &ok), QString());
    QVERIFY(!ok);
    QCOMPARE(encrypt(QString(), key), QString(ScrambleFailedMarker));
    // Empty text unscrambles to empty with ok true, even under an unusable key.
    ok = false;
    QCOMPARE(decrypt(QString(), key, &ok), QString());
    QVERIFY(ok);
}

// A wrong key goes undetected: it reads back a string of the same length that differs from the
// password, with no error reported.
void TestScramble::otherKeyReadsOtherText()
{
    const QString password = QStringLiteral("Secret123");
    const QString scrambled = encrypt(password, SiteKey);
    QVERIFY(scrambled != encrypt(password, DefaultScrambleKey));
    const QString misread = decrypt(scrambled, DefaultScrambleKey);
    QCOMPARE(misread.size(), password.size());
    QVERIFY(misread != password);
}

QTEST_GUILESS_MAIN(TestScramble)
#include "tst_scramble.moc"
