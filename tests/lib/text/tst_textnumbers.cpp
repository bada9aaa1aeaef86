// Numbers and truth values.
#include "common/lib/qortext.h"
#include "textfixtures.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace QorLib;

namespace {

// QTest cases fix the number and truth-value conversions: integer and float parsing,
// decimal-separator repair, rounding to 64-bit integers, fixed-decimal output, numeric checks,
// zero padding, two-digit cutting and hexadecimal with a trailing H. For the rejected inputs
// shown, the parsers return zero. Each _data slot supplies rows to the slot of the same name. Rows
// that depend on the separator set either the DecimalSeparator global or
// QorFormatsettings.DecimalSeparator around one call, showing that parsing reads the former while
// xfloattostr and floattostr read the latter.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestTextNumbers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void xinttostrBothWidths();
    void xstrtoint_data();
    void xstrtoint();
    void fixdecimalseparator_data();
    void fixdecimalseparator();
    void xstrtofloat_data();
    void xstrtofloat();
    void xstrtointround_data();
    void xstrtointround();
    void xfloattostr_data();
    void xfloattostr();
    void floattostrShortForms();
    void isnumeric_data();
    void isnumeric();
    void boolstr();
    void AddLeadZeros_data();
    void AddLeadZeros();
    void tostr2_data();
    void tostr2();
    void hextoint64_data();
    void hextoint64();
};

void TestTextNumbers::xinttostrBothWidths()
{
    QCOMPARE(xinttostr(qint32(-42)), u8("-42"));
    // The 32-bit and 64-bit overloads are both run at their extremes, including the qint32
    // minimum, whose magnitude has no positive qint32.
    QCOMPARE(xinttostr(std::numeric_limits<qint32>::min()), u8("-2147483648"));
    QCOMPARE(xinttostr(std::numeric_limits<qint64>::max()), u8("9223372036854775807"));
}

void TestTextNumbers::xstrtoint_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expected");
    QTest::newRow("plain") << u8("42") << 42;
    // Leading and trailing whitespace, including tab, CR and LF, is trimmed before parsing.
    QTest::newRow("trimmed") << u8(" \t42\r\n") << 42;
    QTest::newRow("negative") << u8("-17") << -17;
    QTest::newRow("plus sign") << u8("+5") << 5;
    // Hexadecimal needs a $, 0x or 0X prefix after an optional sign; the same digits without a
    // prefix give 0.
    QTest::newRow("dollar hexadecimal") << u8("$1F") << 31;
    QTest::newRow("0x hexadecimal") << u8("0x1f") << 31;
    QTest::newRow("0X hexadecimal") << u8("0XFF") << 255;
    QTest::newRow("negative hexadecimal") << u8("-$10") << -16;
    QTest::newRow("largest") << u8("2147483647") << std::numeric_limits<qint32>::max();
    QTest::newRow("smallest") << u8("-2147483648") << std::numeric_limits<qint32>::min();
    // Values outside the 32-bit range give 0, not a clipped or wrapped value; 2147483648 is one
    // above the qint32 maximum.
    QTest::newRow("above range") << u8("2147483648") << 0;
    QTest::newRow("below range") << u8("-2147483649") << 0;
    QTest::newRow("far out of range") << u8("99999999999999999999999") << 0;
    QTest::newRow("hexadecimal out of range") << u8("$100000000") << 0;
    // Zero is also the failure result, so a text of 0 and an invalid text give the same answer.
    QTest::newRow("decimal point") << u8("1.5") << 0;
    QTest::newRow("inner blank") << u8("1 2") << 0;
    QTest::newRow("hex digits without prefix") << u8("1F") << 0;
    QTest::newRow("sign only") << u8("-") << 0;
    QTest::newRow("prefix only") << u8("$") << 0;
    QTest::newRow("empty") << QString() << 0;
    // Digits from other scripts are refused.
    QTest::newRow("other script digits") << u8("\u0663") << 0;
}

void TestTextNumbers::xstrtoint()
{
    QFETCH(QString, text);
    QFETCH(int, expected);
    QCOMPARE(QorLib::xstrtoint(text), expected);
}

void TestTextNumbers::fixdecimalseparator_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QChar comma = QLatin1Char(',');
    const QChar dot = QLatin1Char('.');
    QTest::newRow("comma system, dot text") << comma << u8("3.5") << u8("3,5");
    // In a comma system only the first dot is replaced, and only when the text has no comma: 1.2.3
    // becomes 1,2.3, while 1.234,5 stays as it is.
    QTest::newRow("comma system, first dot only") << comma << u8("1.2.3") << u8("1,2.3");
    QTest::newRow("comma system, both present") << comma << u8("1.234,5") << u8("1.234,5");
    QTest::newRow("dot system, comma text") << dot << u8("3,5") << u8("3.5");
    // A dot system mirrors this: a comma is replaced only when no dot is present.
    QTest::newRow("dot system, both present") << dot << u8("1,000.5") << u8("1,000.5");
    QTest::newRow("dot system, plain") << dot << u8("35") << u8("35");
    // A separator that is neither comma nor dot leaves the text unchanged.
    QTest::newRow("other separator") << QChar(0x066B) << u8("3.5") << u8("3.5");
}

void TestTextNumbers::fixdecimalseparator()
{
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const ScopedGlobal<QChar> decimal(DecimalSeparator, separator);
    QCOMPARE(QorLib::fixdecimalseparator(text), expected);
}

void TestTextNumbers::xstrtofloat_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    const QChar comma = QLatin1Char(',');
    const QChar dot = QLatin1Char('.');
    QTest::newRow("dot system, dot") << dot << u8("3.5") << 3.5;
    // The wrong separator is repaired and the text trimmed before parsing, so 3,5 reads as 3.5 in
    // a dot system.
    QTest::newRow("dot system, comma fixed") << dot << u8("3,5") << 3.5;
    QTest::newRow("dot system, trimmed negative") << dot << u8(" -2.25\t") << -2.25;
    QTest::newRow("dot system, exponent") << dot << u8("1e3") << 1000.0;
    // 1,000.5 holds both marks, so nothing is replaced and the leftover comma makes the parse
    // fail, which gives 0.
    QTest::newRow("dot system, thousands refused") << dot << u8("1,000.5") << 0.0;
    QTest::newRow("dot system, letters") << dot << u8("abc") << 0.0;
    QTest::newRow("dot system, empty") << dot << QString() << 0.0;
    // Infinity, NaN and overflow to infinity are all refused with 0.
    QTest::newRow("dot system, infinity refused") << dot << u8("inf") << 0.0;
    QTest::newRow("dot system, not a number refused") << dot << u8("nan") << 0.0;
    QTest::newRow("dot system, overflow") << dot << u8("1e999") << 0.0;
    QTest::newRow("comma system, dot fixed") << comma << u8("3.5") << 3.5;
    QTest::newRow("comma system, comma") << comma << u8("3,5") << 3.5;
    QTest::newRow("comma system, signed") << comma << u8("+0,25") << 0.25;
    // Thousands grouping is not accepted in a comma system either; 1.234,5 gives 0.
    QTest::newRow("comma system, thousands dot") << comma << u8("1.234,5") << 0.0;
    QTest::newRow("comma system, two commas") << comma << u8("1,2,3") << 0.0;
}

void TestTextNumbers::xstrtofloat()
{
    QFETCH(QChar, separator);
    QFETCH(QString, text);
    QFETCH(double, expected);
    const ScopedGlobal<QChar> decimal(DecimalSeparator, separator);
    QCOMPARE(QorLib::xstrtofloat(text), expected);
}

void TestTextNumbers::xstrtointround_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    // Rounding is half to even: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2, while 1,5 is repaired
    // to 1.5 and rounds to 2.
    QTest::newRow("half to even, down") << u8("2.5") << qint64(2);
    QTest::newRow("half to even, up") << u8("3.5") << qint64(4);
    QTest::newRow("negative half") << u8("-2.5") << qint64(-2);
    QTest::newRow("below half") << u8("2.4") << qint64(2);
    QTest::newRow("above half") << u8("2.6") << qint64(3);
    QTest::newRow("comma fixed") << u8("1,5") << qint64(2);
    // The result is 64-bit, so 5000000000.4 is kept even though it exceeds qint32; 1e300 does not
    // fit in qint64 and gives 0.
    QTest::newRow("beyond 32 bits") << u8("5000000000.4") << qint64(5000000000);
    QTest::newRow("beyond 64 bits") << u8("1e300") << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("not a number") << u8("x") << qint64(0);
}

void TestTextNumbers::xstrtointround()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    // The dot separator makes the comma row a repair whatever the machine locale is.
    const ScopedGlobal<QChar> decimal(DecimalSeparator, QLatin1Char('.'));
    QCOMPARE(QorLib::xstrtointround(text), expected);
}

void TestTextNumbers::xfloattostr_data()
{
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<int>("digits");
    QTest::addColumn<int>("precision");
    QTest::addColumn<double>("x");
    QTest::addColumn<QString>("expected");
    const QChar dot = QLatin1Char('.');
    // digits is the number of decimals written. precision limits the integer digits: when there
    // are more, the output switches to exponent form, so 12345 with precision 3 gives 1.23E+04.
    QTest::newRow("two decimals") << dot << 2 << 10 << 3.14159 << u8("3.14");
    QTest::newRow("padded decimals") << dot << 3 << 10 << -1.5 << u8("-1.500");
    QTest::newRow("no decimals") << dot << 0 << 10 << 7.25 << u8("7");
    QTest::newRow("no thousands separators") << dot << 2 << 10 << 1234567.891 << u8("1234567.89");
    QTest::newRow("zero") << dot << 2 << 10 << 0.0 << u8("0.00");
    // -0.001 rounded to two decimals is written without a minus sign.
    QTest::newRow("negative zero after rounding") << dot << 2 << 10 << -0.001 << u8("0.00");
    QTest::newRow("too many integer digits") << dot << 2 << 3 << 12345.0 << u8("1.23E+04");
    QTest::newRow("comma separator") << QChar(u',') << 2 << 10 << 3.14159 << u8("3,14");
    // NaN and infinity give an empty string.
    QTest::newRow("not a number") << dot << 2 << 10 << std::nan("") << QString();
    QTest::newRow("infinity") << dot << 2 << 10 << std::numeric_limits<double>::infinity()
                              << QString();
}

void TestTextNumbers::xfloattostr()
{
    QFETCH(QChar, separator);
    QFETCH(int, digits);
    QFETCH(int, precision);
    QFETCH(double, x);
    QFETCH(QString, expected);
    // xfloattostr reads QorFormatsettings.DecimalSeparator, not the DecimalSeparator global.
    const ScopedGlobal<QChar> decimal(QorFormatsettings.DecimalSeparator, separator);
    QCOMPARE(QorLib::xfloattostr(digits, precision, x), expected);
}

void TestTextNumbers::floattostrShortForms()
{
    const ScopedGlobal<QChar> decimal(QorFormatsettings.DecimalSeparator, QLatin1Char('.'));
    // floattostr2 writes two decimals. floattostr10 pads on the left to width 10 but does not cut
    // longer results: -12345678.50 is 12 characters.
    QCOMPARE(floattostr2(3.14159), u8("3.14"));
    QCOMPARE(floattostr10(3.14), u8("      3.14"));
    QCOMPARE(floattostr10(-12345678.5), u8("-12345678.50"));
    QCOMPARE(floattostr2(std::nan("")), QString());
}

void TestTextNumbers::isnumeric_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("expected");
    // After trimming, isnumeric accepts ASCII digits with one optional leading sign and at most
    // one dot or comma. Text that trims to nothing and a lone separator count as numeric, but the
    // empty string does not.
    QTest::newRow("whole") << u8("12") << true;
    QTest::newRow("negative decimal") << u8("-1.5") << true;
    QTest::newRow("decimal comma") << u8("1,5") << true;
    QTest::newRow("lone full stop") << u8(".") << true;
    QTest::newRow("trimmed") << u8(" +7 ") << true;
    QTest::newRow("blanks only") << u8("   ") << true;
    QTest::newRow("two separators") << u8("1,000.5") << false;
    // Exponent form is refused here even though xstrtofloat accepts it.
    QTest::newRow("exponent") << u8("1e5") << false;
    QTest::newRow("lone plus") << u8("+") << false;
    QTest::newRow("sign inside") << u8("1-2") << false;
    QTest::newRow("two signs") << u8("+-1") << false;
    QTest::newRow("trailing letter") << u8("12a") << false;
    QTest::newRow("other script digit") << u8("\u0663") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestTextNumbers::isnumeric()
{
    QFETCH(QString, text);
    QFETCH(bool, expected);
    QCOMPARE(QorLib::isnumeric(text), expected);
}

void TestTextNumbers::boolstr()
{
    // Truth values are written in upper case.
    QCOMPARE(QorLib::boolstr(true), u8("TRUE"));
    QCOMPARE(QorLib::boolstr(false), u8("FALSE"));
}

void TestTextNumbers::AddLeadZeros_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("expected");
    QTest::newRow("padded") << u8("5") << 3 << u8("005");
    // Zeros go in front of the whole trimmed text, so the sign ends up after them: -5 padded to
    // width 3 is 0-5.
    QTest::newRow("sign is not moved") << u8("-5") << 3 << u8("0-5");
    QTest::newRow("trimmed first") << u8(" 7 ") << 2 << u8("07");
    // Longer text is not cut, a negative length leaves the text unchanged, and empty text becomes
    // all zeros.
    QTest::newRow("already long enough") << u8("1234") << 2 << u8("1234");
    QTest::newRow("empty") << QString() << 2 << u8("00");
    QTest::newRow("negative length") << u8("x") << -1 << u8("x");
}

void TestTextNumbers::AddLeadZeros()
{
    QFETCH(QString, text);
    QFETCH(int, length);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::AddLeadZeros(text, length), expected);
}

void TestTextNumbers::tostr2_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("expected");
    // tostr2 pads to two digits and keeps the last two characters of the decimal text: 2026 gives
    // 26, 123 gives 23, -1 stays -1, -12 gives 12, -101 gives 01 and the int minimum gives 48.
    QTest::newRow("one digit padded") << 5 << u8("05");
    QTest::newRow("zero") << 0 << u8("00");
    QTest::newRow("two digits") << 26 << u8("26");
    QTest::newRow("year") << 2026 << u8("26");
    QTest::newRow("three digits") << 123 << u8("23");
    QTest::newRow("minus one kept") << -1 << u8("-1");
    QTest::newRow("minus twelve cut") << -12 << u8("12");
    QTest::newRow("year 1899 from 2000") << -101 << u8("01");
    QTest::newRow("smallest") << std::numeric_limits<int>::min() << u8("48");
}

void TestTextNumbers::tostr2()
{
    QFETCH(int, value);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::tostr2(value), expected);
}

void TestTextNumbers::hextoint64_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("expected");
    // One trailing H or h is dropped, and the rest must be hex digits only, with no blank, prefix
    // or sign; 1HH still ends in H after one removal, so it fails.
    QTest::newRow("final H removed") << u8("1FH") << qint64(31);
    QTest::newRow("lower case") << u8("ffh") << qint64(255);
    QTest::newRow("not hexadecimal") << u8("1G") << qint64(0);
    QTest::newRow("only one H removed") << u8("1HH") << qint64(0);
    QTest::newRow("H alone") << u8("H") << qint64(0);
    QTest::newRow("empty") << QString() << qint64(0);
    QTest::newRow("blank") << u8(" 1") << qint64(0);
    QTest::newRow("prefix not accepted") << u8("0x1F") << qint64(0);
    QTest::newRow("sign not accepted") << u8("-1") << qint64(0);
    // Sixteen digits fill the 64 bits, so all F reads as -1; a seventeenth digit pushes the top
    // digit out, so 10000000000000001 gives 1.
    QTest::newRow("largest") << u8("7FFFFFFFFFFFFFFF") << std::numeric_limits<qint64>::max();
    QTest::newRow("all bits") << u8("FFFFFFFFFFFFFFFF") << qint64(-1);
    QTest::newRow("17 digits wrap") << u8("10000000000000001") << qint64(1);
}

void TestTextNumbers::hextoint64()
{
    QFETCH(QString, text);
    QFETCH(qint64, expected);
    QCOMPARE(QorLib::hextoint64(text), expected);
}

QTEST_GUILESS_MAIN(TestTextNumbers)
#include "tst_textnumbers.moc"
