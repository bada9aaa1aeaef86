// Compact date and time texts: two digits per part, years counted from 2000, no separators.
#include "qortext.h"

#include <QLocale>

namespace QorLib {

namespace {

// Day 0 of the platform's day count.
QDateTime dayZero()
{
    return QDate(1899, 12, 30).startOfDay();
}

QDateTime orDayZero(const QDateTime &t)
{
    return t.isValid() ? t : dayZero();
}

// A wall-clock time that a daylight-saving change skips has no local QDateTime: it is taken as
// the same time after the start of the day, which lands just past the gap.
QDateTime localDateTime(const QDate &date, const QTime &time)
{
    const QDateTime direct(date, time);
    if (direct.isValid())
        return direct;
    const QDateTime start = date.startOfDay();
    return start.addSecs(start.time().secsTo(time));
}

int partAt(const QString &text, int position, int length)
{
    return xstrtoint(text.mid(position - 1, length));
}

} // namespace

QString nowyymmdd(const QDateTime &aDate)
{
    const bool positive = aDate.isValid() && aDate > dayZero();
    return dttoyymmdd(positive ? aDate : QDateTime::currentDateTime());
}

QString nowddmmyy()
{
    return swopdayyear(nowyymmdd());
}

QString NowDD()
{
    return tostr2(QDate::currentDate().day());
}

QString swopdayyear(const QString &indate)
{
    if (indate.size() != 6)
        return indate;
    return indate.mid(4, 2) + indate.mid(2, 2) + indate.mid(0, 2);
}

QDateTime NowUTC()
{
    return QDateTime::currentDateTimeUtc();
}

QString NowHhMmSs(bool aUTC)
{
    const QTime now = aUTC ? QDateTime::currentDateTimeUtc().time() : QTime::currentTime();
    return tostr2(now.hour()) + tostr2(now.minute()) + tostr2(now.second());
}

QDateTime yymmddtodt(const QString &yymmdd)
{
    if (yymmdd.isEmpty())
        return QDateTime::currentDateTime();
    const QDate date(2000 + partAt(yymmdd, 1, 2), partAt(yymmdd, 3, 2), partAt(yymmdd, 5, 2));
    if (!date.isValid())
        return QDateTime::currentDateTime();
    // startOfDay copes with a midnight that a daylight-saving change skips.
    return date.startOfDay();
}

QString dttoyymmdd(const QDateTime &t)
{
    const QDate d = orDayZero(t).date();
    return tostr2(d.year() - 2000) + tostr2(d.month()) + tostr2(d.day());
}

QString dttoyymmddhhmmss(const QDateTime &t)
{
    const QTime time = orDayZero(t).time();
    return dttoyymmdd(t) + tostr2(time.hour()) + tostr2(time.minute()) + tostr2(time.second());
}

QDateTime ddmmyyyyhhmmsstodt(const QString &text)
{
    const QDate date(partAt(text, 7, 4), partAt(text, 4, 2), partAt(text, 1, 2));
    const QTime time(partAt(text, 12, 2), partAt(text, 15, 2), partAt(text, 18, 2));
    // The platform's day count has no years outside 1-9999.
    const bool inRange = date.year() >= 1 && date.year() <= 9999;
    if (!date.isValid() || !inRange || !time.isValid())
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    return localDateTime(date, time);
}

QString DateTimeToStr(const QDateTime &t)
{
    if (!t.isValid())
        return QString();
    const QString format
        = QorFormatsettings.ShortDateFormat + QLatin1Char(' ') + QorFormatsettings.ShortTimeFormat;
    return QLocale::system().toString(t, format);
}

} // namespace QorLib
