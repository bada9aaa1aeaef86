// The text half of the library start-up: locale conventions copied into the globals.
#include "common/lib/qortext.h"

#include <QTest>

using namespace QorLib;

namespace {

// QTest cases check that textstartup copies a QLocale's separators, short date and time formats
// and month names into QorFormatsettings and a set of mirror globals, and creates the QorLiblog
// list, while textshutdown sets QorLiblog back to null. cleanup runs after every test function, so
// a log list left by one test is gone before the next begins. Later cases show that xfloattostr,
// xstrtofloat, DateTimeToStr and detectcsvdelimiter follow whichever locale was started last.
QString u8(const char *text)
{
    return QString::fromUtf8(text);
}

} // namespace

class TestTextStartup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void startupFillsTheGlobals_data();
    void startupFillsTheGlobals();
    void startupDefaultsToTheSystemLocale();
    void conversionsFollowTheStartedLocale();
    void logListLivesFromStartupToShutdown();
};

void TestTextStartup::cleanup()
{
    textshutdown();
}

void TestTextStartup::startupFillsTheGlobals_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QChar>("decimal");
    QTest::addColumn<QChar>("list");
    QTest::addColumn<QChar>("date");
    QTest::addColumn<QString>("timeFormat");
    QTest::addColumn<bool>("american");
    // The expected time format is 24-hour HH:mm:ss except for en_US, which keeps its 12-hour
    // format; among these rows only en_US sets Americandate.
    QTest::newRow("C") << u8("C") << QChar(u'.') << QChar(u',') << QChar(u'/') << u8("HH:mm:ss")
                       << false;
    QTest::newRow("German") << u8("de_DE") << QChar(u',') << QChar(u';') << QChar(u'.')
                            << u8("HH:mm:ss") << false;
    QTest::newRow("US English") << u8("en_US") << QChar(u'.') << QChar(u',') << QChar(u'/')
                                << u8("h:mm:ss AP") << true;
    QTest::newRow("French") << u8("fr_FR") << QChar(u',') << QChar(u';') << QChar(u'/')
                            << u8("HH:mm:ss") << false;
}

void TestTextStartup::startupFillsTheGlobals()
{
    QFETCH(QString, locale);
    QFETCH(QChar, decimal);
    QFETCH(QChar, list);
    QFETCH(QChar, date);
    QFETCH(QString, timeFormat);
    QFETCH(bool, american);
    const QLocale system(locale);

    // The locale is passed in directly, so the result does not depend on the machine's system
    // locale.
    textstartup(system);

    const TFormatSettings &fs = QorFormatsettings;
    QCOMPARE(fs.DecimalSeparator, decimal);
    QCOMPARE(fs.ListSeparator, list);
    QCOMPARE(fs.DateSeparator, date);
    // Only the first character of the group separator is kept.
    QCOMPARE(fs.ThousandSeparator, system.groupSeparator().front());
    QCOMPARE(fs.ShortDateFormat, system.dateFormat(QLocale::ShortFormat));
    QCOMPARE(fs.ShortTimeFormat, timeFormat);
    QCOMPARE(fs.LongMonthNames.size(), 12);
    QCOMPARE(fs.ShortMonthNames.size(), 12);
    QCOMPARE(fs.LongMonthNames.first(), system.monthName(1, QLocale::LongFormat));
    QCOMPARE(fs.ShortMonthNames.last(), system.monthName(12, QLocale::ShortFormat));

    // Each mirror global must equal its QorFormatsettings field, and both CSV delimiter globals
    // follow the list separator.
    QCOMPARE(DecimalSeparator, decimal);
    QCOMPARE(LocalDecimalSeparator, decimal);
    QCOMPARE(csvdelimiter, list);
    QCOMPARE(csv_delimiter, list);
    QCOMPARE(LocalListSeparator, list);
    QCOMPARE(ListSeparator, list);
    QCOMPARE(DateSeparator, date);
    QCOMPARE(ThousandSeparator, fs.ThousandSeparator);
    QCOMPARE(LongMonthNames, fs.LongMonthNames);
    QCOMPARE(ShortMonthNames, fs.ShortMonthNames);
    QCOMPARE(Americandate, american);
    QVERIFY(QorLiblog);
    // Start-up leaves the log list existing but empty.
    QVERIFY(QorLiblog->isEmpty());
}

void TestTextStartup::startupDefaultsToTheSystemLocale()
{
    // With no argument, textstartup uses QLocale::system().
    textstartup();
    const QLocale system = QLocale::system();
    QCOMPARE(QorFormatsettings.DecimalSeparator, system.decimalPoint().front());
    QCOMPARE(QorFormatsettings.ShortDateFormat, system.dateFormat(QLocale::ShortFormat));
    QCOMPARE(QorFormatsettings.LongMonthNames.size(), 12);
}

void TestTextStartup::conversionsFollowTheStartedLocale()
{
    textstartup(QLocale(u8("de_DE")));
    // With de_DE, 3,5 parses directly and 3.5 after repair, but 1.234,5 with grouping gives 0.
    QCOMPARE(xfloattostr(2, 10, 1234.5), u8("1234,50"));
    QCOMPARE(xstrtofloat(u8("3,5")), 3.5);
    QCOMPARE(xstrtofloat(u8("3.5")), 3.5);
    QCOMPARE(xstrtofloat(u8("1.234,5")), 0.0);
    QCOMPARE(
        DateTimeToStr(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 7))), u8("14.12.26 09:05:07"));

    QChar delim;
    // A line that holds no candidate delimiter leaves the list separator of the started locale,
    // the semicolon for de_DE.
    detectcsvdelimiter({ u8("plain") }, delim);
    QCOMPARE(delim, QChar(u';'));

    // Starting again with the C locale switches the output back to a dot.
    textstartup(QLocale::c());
    QCOMPARE(xfloattostr(2, 10, 1234.5), u8("1234.50"));
}

void TestTextStartup::logListLivesFromStartupToShutdown()
{
    textstartup(QLocale::c());
    QVERIFY(QorLiblog);
    QorLiblog->append(u8("first line"));

    // A second start-up must neither lose the lines nor leak the list.
    QStringList *const log = QorLiblog;
    textstartup(QLocale::c());
    QCOMPARE(QorLiblog, log);
    QCOMPARE(*QorLiblog, QStringList { u8("first line") });

    textshutdown();
    QVERIFY(!QorLiblog);
    // A second shutdown, with the list already null, leaves it null.
    textshutdown();
    QVERIFY(!QorLiblog);
}

QTEST_GUILESS_MAIN(TestTextStartup)
#include "tst_textstartup.moc"
