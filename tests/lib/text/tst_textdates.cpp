// Compact date and time texts, fixed dates and "now".
#include "common/lib/qortext.h"
#include "textfixtures.h"

#include <QTest>

using namespace QorLib;

namespace {

// Data-driven QTest cases pin down the compact date texts: yymmdd and yymmddhhmmss output, yymmdd
// and dd.mm.yyyy parsing, day and year swapping, and Americandate detection from the short date
// format. Each _data slot builds rows that QTest feeds one at a time to the slot of the same name
// through QFETCH. Tests that depend on the clock compare against readings taken around the call,
// through matchesNow or before and after bounds, rather than against a fixed time. The
// daylight-saving test sets the TZ variable and puts the saved value back before it asserts
// anything.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

// Builds a local QDateTime from its parts, with the time parts defaulting to midnight, so at(2000,
// 1, 1) is 00:00:00 on that day.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

// "Now" is checked against the clock read just before and just after the call, so that a day
// changing in between cannot fail the test.
template <typename Read> bool matchesNow(const QString &result, Read readExpected)
{
    const QString before = readExpected();
    // The second reading is taken only when the first does not match, because || short-circuits,
    // so a result computed just before or just after a date change still matches one of the two
    // readings.
    return result == before || result == readExpected();
}

} // namespace

class TestTextDates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nowyymmddOfAGivenDate_data();
    void nowyymmddOfAGivenDate();
    void nowyymmddOfZeroOrNegativeIsToday_data();
    void nowyymmddOfZeroOrNegativeIsToday();
    void todayTexts();
    void swopdayyear_data();
    void swopdayyear();
    void nowTimesAreCurrent();
    void yymmddtodt_data();
    void yymmddtodt();
    void yymmddtodtFallsBackToNow_data();
    void yymmddtodtFallsBackToNow();
    void dttoyymmddhhmmss_data();
    void dttoyymmddhhmmss();
    void ddmmyyyyhhmmsstodt_data();
    void ddmmyyyyhhmmsstodt();
    void ddmmyyyyhhmmsstodtInADaylightSavingGap();
    void setAmericandate_data();
    void setAmericandate();
    void DateTimeToStrUsesTheFormatSettings();
};

void TestTextDates::nowyymmddOfAGivenDate_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("expected");
    // Years count from 2000 and are cut to two digits, so 2026 gives 26; the time of day is
    // dropped, so 23:59:59 still gives 261214.
    QTest::newRow("14 December 2026") << at(2026, 12, 14, 23, 59, 59) << u8("261214");
    QTest::newRow("first day of 2000") << at(2000, 1, 1) << u8("000101");
    // 1999 is year -1 relative to 2000, and tostr2(-1) keeps its minus sign, so the text is still
    // six characters long.
    QTest::newRow("1999 begins with minus one") << at(1999, 12, 31) << u8("-11231");
    // The row expects the UTC date, 2 January, whatever the local zone of the machine running the
    // test.
    QTest::newRow("UTC value keeps its own date")
        << QDateTime(QDate(2026, 1, 2), QTime(3, 0), Qt::UTC) << u8("260102");
}

void TestTextDates::nowyymmddOfAGivenDate()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, expected);
    QCOMPARE(nowyymmdd(date), expected);
    // For these dates both functions must give the same text.
    QCOMPARE(dttoyymmdd(date), expected);
}

void TestTextDates::nowyymmddOfZeroOrNegativeIsToday_data()
{
    QTest::addColumn<QDateTime>("date");
    // A null QDateTime counts as day 0; day 0 or any earlier date makes nowyymmdd return today's
    // date instead of formatting the input.
    QTest::newRow("null is day 0") << QDateTime();
    QTest::newRow("day 0 itself") << at(1899, 12, 30);
    QTest::newRow("before day 0") << at(1800, 6, 1, 12);
}

void TestTextDates::nowyymmddOfZeroOrNegativeIsToday()
{
    QFETCH(QDateTime, date);
    const QString result = nowyymmdd(date);
    // The expected text comes from dttoyymmdd on the current local time, so this case also relies
    // on dttoyymmdd formatting today correctly.
    QVERIFY(matchesNow(result, [] { return dttoyymmdd(QDateTime::currentDateTime()); }));
}

void TestTextDates::todayTexts()
{
    const auto today = [] { return QDate::currentDate(); };
    const auto ddmmyy = [&] {
        const QDate d = today();
        // year() - 2000 turns 2026 into 26 before tostr2 pads or cuts it to two characters.
        return tostr2(d.day()) + tostr2(d.month()) + tostr2(d.year() - 2000);
    };
    QVERIFY(matchesNow(nowddmmyy(), ddmmyy));
    QVERIFY(matchesNow(NowDD(), [&] { return tostr2(today().day()); }));
    QCOMPARE(NowDD().size(), 2);
    // Without an argument, nowyymmdd is today's ddmmyy text with day and year swapped; for example
    // 141226 becomes 261214.
    QVERIFY(matchesNow(nowyymmdd(), [&] { return QorLib::swopdayyear(ddmmyy()); }));
}

void TestTextDates::swopdayyear_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("yymmdd to ddmmyy") << u8("261214") << u8("141226");
    QTest::newRow("and back") << u8("141226") << u8("261214");
    // Only texts of exactly six characters are swapped; five, seven and zero characters come back
    // unchanged.
    QTest::newRow("five characters") << u8("26121") << u8("26121");
    QTest::newRow("seven characters") << u8("2612141") << u8("2612141");
    QTest::newRow("empty") << QString() << QString();
}

void TestTextDates::swopdayyear()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::swopdayyear(text), expected);
}

void TestTextDates::nowTimesAreCurrent()
{
    const QDateTime utc = NowUTC();
    // NowUTC must carry the Qt::UTC spec; only its date is then compared, against the UTC clock.
    QCOMPARE(utc.timeSpec(), Qt::UTC);
    QVERIFY(matchesNow(utc.date().toString(Qt::ISODate),
        [] { return QDateTime::currentDateTimeUtc().date().toString(Qt::ISODate); }));

    const auto hhmmss = [](const QDateTime &t) {
        return tostr2(t.time().hour()) + tostr2(t.time().minute()) + tostr2(t.time().second());
    };
    // Both the UTC and the local clock are tried. Six-digit hhmmss texts compare as strings in
    // time order, so before <= result <= after shows the call read the clock between the two
    // samples.
    for (const bool inUtc : { true, false }) {
        const auto clock = [inUtc] {
            return inUtc ? QDateTime::currentDateTimeUtc() : QDateTime::currentDateTime();
        };
        const QString before = hhmmss(clock());
        const QString result = NowHhMmSs(inUtc);
        const QString after = hhmmss(clock());
        QCOMPARE(result.size(), 6);
        // Ordered unless midnight passed during the call.
        QVERIFY((before <= result && result <= after) || after < before);
    }
}

void TestTextDates::yymmddtodt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("midnight of the date") << u8("261214") << at(2026, 12, 14);
    QTest::newRow("leap day") << u8("000229") << at(2000, 2, 29);
    // A year part of -1 reads back as 1999, the inverse of what the output functions write for
    // that year.
    QTest::newRow("1999 written as -1") << u8("-11231") << at(1999, 12, 31);
    // Non-digit characters in the year part read as 0, which gives 2000.
    QTest::newRow("letters read as 0") << u8("xx0102") << at(2000, 1, 2);
    // Only the first six characters are read; the trailing 1200 sets no time, so the result is
    // midnight.
    QTest::newRow("extra characters ignored") << u8("2612141200") << at(2026, 12, 14);
}

void TestTextDates::yymmddtodt()
{
    QFETCH(QString, text);
    QFETCH(QDateTime, expected);
    QCOMPARE(QorLib::yymmddtodt(text), expected);
}

void TestTextDates::yymmddtodtFallsBackToNow_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    // Invalid or unparseable texts raise nothing; yymmddtodt returns the current local date and
    // time instead, which the test bounds between two clock readings.
    QTest::newRow("month 13") << u8("261399");
    QTest::newRow("30 February") << u8("260230");
    QTest::newRow("too short for a day") << u8("2612");
    QTest::newRow("garbage") << u8("\x01\x02");
}

void TestTextDates::yymmddtodtFallsBackToNow()
{
    QFETCH(QString, text);
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime result = QorLib::yymmddtodt(text);
    const QDateTime after = QDateTime::currentDateTime();
    QVERIFY(before <= result && result <= after);
}

void TestTextDates::dttoyymmddhhmmss_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all parts two digits") << at(2026, 12, 14, 9, 5, 7) << u8("261214090507");
    QTest::newRow("end of day") << at(2030, 1, 31, 23, 59, 59) << u8("300131235959");
    // Null counts as day 0. Its year part 01 matches the tostr2 row for -101, which is 1899 -
    // 2000.
    QTest::newRow("null is day 0") << QDateTime() << u8("011230000000");
}

void TestTextDates::dttoyymmddhhmmss()
{
    QFETCH(QDateTime, date);
    QFETCH(QString, expected);
    QCOMPARE(QorLib::dttoyymmddhhmmss(date), expected);
    // The first six characters of the long form must equal the short yymmdd form.
    QCOMPARE(QorLib::dttoyymmdd(date), expected.left(6));
}

void TestTextDates::ddmmyyyyhhmmsstodt_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("dotted date, colon time")
        << u8("14.12.2026 09:05:07") << true << at(2026, 12, 14, 9, 5, 7);
    // The separators are not checked: slash, dash and x all pass. The order is day, month,
    // four-digit year, then hour, minute, second.
    QTest::newRow("any separators")
        << u8("01/02/2030-23x59x58") << true << at(2030, 2, 1, 23, 59, 58);
    // The time may be left out, which gives midnight; 29.02.2028 is valid because 2028 is a leap
    // year.
    QTest::newRow("date only is midnight") << u8("29.02.2028") << true << at(2028, 2, 29);
    QTest::newRow("30 February") << u8("30.02.2026 00:00:00") << false << QDateTime();
    QTest::newRow("hour 24") << u8("14.12.2026 24:00:00") << false << QDateTime();
    QTest::newRow("second 60") << u8("14.12.2026 00:00:60") << false << QDateTime();
    QTest::newRow("day 0") << u8("00.12.2026 00:00:00") << false << QDateTime();
    QTest::newRow("year 0") << u8("01.01.0000 00:00:00") << false << QDateTime();
    QTest::newRow("negative year") << u8("01.01.-001 00:00:00") << false << QDateTime();
    // Year-first text is rejected, not reordered.
    QTest::newRow("ISO order") << u8("2026-12-14 09:05:07") << false << QDateTime();
    QTest::newRow("empty") << QString() << false << QDateTime();
}

void TestTextDates::ddmmyyyyhhmmsstodt()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QDateTime, expected);
    // Valid rows must return without raising. Invalid rows must raise EConvertError with the input
    // text in its message. A failing QVERIFY2 returns from the slot, so the compare after it is
    // skipped.
    try {
        const QDateTime result = QorLib::ddmmyyyyhhmmsstodt(text);
        QVERIFY2(valid, "no conversion error raised");
        QCOMPARE(result, expected);
    } catch (const EConvertError &error) {
        // The error message is printed when a row marked valid raises.
        QVERIFY2(!valid, qPrintable(error.Message()));
        QVERIFY(error.Message().contains(text));
    }
}

void TestTextDates::ddmmyyyyhhmmsstodtInADaylightSavingGap()
{
    // Central European rules: on 29 March 2026 the clock jumps from 02:00 to 03:00.
    const QByteArray savedTz = qgetenv("TZ");
    // Both conversions run while this rule is in effect. TZ is restored before any QVERIFY can
    // return early, so a failure cannot leave it changed.
    qputenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    const QDateTime result = QorLib::ddmmyyyyhhmmsstodt(u8("29.03.2026 02:30:00"));
    const QDateTime ordinary = QorLib::ddmmyyyyhhmmsstodt(u8("29.03.2026 04:30:00"));
    savedTz.isNull() ? qunsetenv("TZ") : qputenv("TZ", savedTz);
    QVERIFY(result.isValid());
    QCOMPARE(result.date(), QDate(2026, 3, 29));
    // 02:30 does not exist on that day, and the expected result is moved forward by the skipped
    // hour to 03:30; 04:30, outside the gap, is kept as it is.
    QCOMPARE(result.time(), QTime(3, 30));
    QCOMPARE(ordinary.time(), QTime(4, 30));
}

void TestTextDates::setAmericandate_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<bool>("expected");
    // In these rows the answer is true only for formats that put the month before the day and also
    // have a year; quoted literal text such as 'Day' is skipped.
    QTest::newRow("US") << u8("M/d/yy") << true;
    QTest::newRow("US, long year") << u8("MM/dd/yyyy") << true;
    QTest::newRow("German") << u8("dd.MM.yy") << false;
    QTest::newRow("ISO") << u8("yyyy-MM-dd") << false;
    QTest::newRow("day, month name, year") << u8("d MMM yyyy") << false;
    QTest::newRow("literal text skipped") << u8("'Day' M/d/yy") << true;
    QTest::newRow("no year") << u8("M/d") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestTextDates::setAmericandate()
{
    QFETCH(QString, format);
    QFETCH(bool, expected);
    const ScopedGlobal<QString> shortDate(QorFormatsettings.ShortDateFormat, format);
    // Americandate starts as the opposite of the expected answer, so the second compare proves
    // that setAmericandate writes the global as well as returning the value.
    const ScopedGlobal<bool> american(Americandate, !expected);
    QCOMPARE(QorLib::setAmericandate(), expected);
    QCOMPARE(Americandate, expected);
}

void TestTextDates::DateTimeToStrUsesTheFormatSettings()
{
    const ScopedGlobal<QString> shortDate(QorFormatsettings.ShortDateFormat, u8("dd.MM.yyyy"));
    const ScopedGlobal<QString> time(QorFormatsettings.ShortTimeFormat, u8("HH:mm:ss"));
    // The result is the short date format and the short time format joined by one blank.
    QCOMPARE(DateTimeToStr(at(2026, 12, 14, 9, 5, 7)), u8("14.12.2026 09:05:07"));
    // A null QDateTime gives an empty string, not a day-0 text.
    QCOMPARE(DateTimeToStr(QDateTime()), QString());
}

QTEST_GUILESS_MAIN(TestTextDates)
#include "tst_textdates.moc"
