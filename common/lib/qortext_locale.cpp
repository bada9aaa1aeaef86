// The text half of the library start-up: the system locale's conventions copied into the globals.
#include "qortext.h"

#include <QLocale>

namespace QorLib {

namespace {

QChar firstOr(const QString &text, QChar fallback)
{
    return text.isEmpty() ? fallback : text.front();
}

// Text in single quotes is literal in a Qt date or time format; only the rest is pattern.
QString patternOnly(const QString &format)
{
    QString pattern;
    bool literal = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            literal = !literal;
        else if (!literal)
            pattern += c;
    }
    return pattern;
}

QChar dateSeparatorOf(const QString &shortDateFormat)
{
    for (const QChar c : patternOnly(shortDateFormat)) {
        if (!c.isLetter() && !c.isSpace())
            return c;
    }
    return QLatin1Char('/');
}

// The long time format without its time-zone part: the system's date-time texts carry no zone.
QString timeFormatOf(const QLocale &locale)
{
    const QString format = locale.timeFormat(QLocale::LongFormat);
    QString result;
    bool literal = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            literal = !literal;
        if (literal || c != QLatin1Char('t'))
            result += c;
    }
    return result.trimmed();
}

TFormatSettings settingsOf(const QLocale &locale)
{
    TFormatSettings settings;
    settings.DecimalSeparator = firstOr(locale.decimalPoint(), QLatin1Char('.'));
    settings.ThousandSeparator = firstOr(locale.groupSeparator(), QLatin1Char(','));
    settings.ShortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    settings.DateSeparator = dateSeparatorOf(settings.ShortDateFormat);
    settings.ShortTimeFormat = timeFormatOf(locale);
    // Windows locales pair a decimal comma with a semicolon as list separator.
    const bool decimalComma = settings.DecimalSeparator == QLatin1Char(',');
    settings.ListSeparator = decimalComma ? QLatin1Char(';') : QLatin1Char(',');
    for (int month = 1; month <= 12; ++month) {
        settings.LongMonthNames.append(locale.monthName(month, QLocale::LongFormat));
        settings.ShortMonthNames.append(locale.monthName(month, QLocale::ShortFormat));
    }
    return settings;
}

} // namespace

bool setAmericandate()
{
    const QString pattern = patternOnly(QorFormatsettings.ShortDateFormat).toUpper();
    const qsizetype month = pattern.indexOf(QLatin1Char('M'));
    const qsizetype day = pattern.indexOf(QLatin1Char('D'));
    const qsizetype year = pattern.indexOf(QLatin1Char('Y'));
    Americandate = month >= 0 && month < day && day < year;
    return Americandate;
}

void textstartup(const QLocale &systemLocale)
{
    QorFormatsettings = settingsOf(systemLocale);
    const TFormatSettings &fs = QorFormatsettings;

    csv_delimiter = fs.ListSeparator;
    LocalListSeparator = fs.ListSeparator;
    LocalDecimalSeparator = fs.DecimalSeparator;
    DecimalSeparator = fs.DecimalSeparator;
    DateSeparator = fs.DateSeparator;
    ThousandSeparator = fs.ThousandSeparator;
    ListSeparator = fs.ListSeparator;
    LongMonthNames = fs.LongMonthNames;
    ShortMonthNames = fs.ShortMonthNames;

    setAmericandate();
    csvdelimiter = fs.ListSeparator;
    // A second start-up keeps the lines already logged.
    if (!QorLiblog)
        QorLiblog = new QStringList;
}

void textshutdown()
{
    delete QorLiblog;
    QorLiblog = nullptr;
}

} // namespace QorLib
