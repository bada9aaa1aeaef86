#pragma once
// Text, number and date helpers: small, forgiving conversions that never fail their caller. Bad
// input gives a neutral result (0, empty text, the current date). Text positions are 1-based.

#include <QByteArray>
#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>

#include <utility>

namespace QorLib {

// Number and date conventions of the operating system's default locale.
struct TFormatSettings {
    QChar DecimalSeparator = QLatin1Char('.');
    QChar ThousandSeparator = QLatin1Char(',');
    QChar DateSeparator = QLatin1Char('/');
    QChar ListSeparator = QLatin1Char(',');
    QString ShortDateFormat = QStringLiteral("M/d/yyyy"); // Qt date-format letters
    QString ShortTimeFormat = QStringLiteral("HH:mm:ss");
    QStringList LongMonthNames;
    QStringList ShortMonthNames;
};

inline QChar tagdelimiter = QLatin1Char('=');
inline TFormatSettings QorFormatsettings;
inline QChar DecimalSeparator = QLatin1Char('.');
inline bool Americandate = false;
inline QChar csvdelimiter = QLatin1Char(',');
inline QChar csv_delimiter = QLatin1Char(',');
inline QStringList *QorLiblog = nullptr;

// Copies kept for code written against the older global-variable style of locale access.
inline QChar DateSeparator = QLatin1Char('/');
inline QChar ThousandSeparator = QLatin1Char(',');
inline QChar ListSeparator = QLatin1Char(',');
inline QChar LocalDecimalSeparator = QLatin1Char('.');
inline QChar LocalListSeparator = QLatin1Char(',');
inline QStringList LongMonthNames;
inline QStringList ShortMonthNames;

// Characters and case
QChar lastchar(const QString &s);
QChar firstchar(const QString &s);
QString upcase(const QString &s);
int casepos(const QString &substr, const QString &mainstr);
bool partmatchstr(const QString &a, const QString &b);
void replaceinstr(QString &s, const QString &fromphrase, const QString &tophrase);
QString replacedstr(const QString &s, const QString &fromphrase, const QString &tophrase);
QString quotestr(const QString &s);
// Blanks and control characters (codes 0-32) removed from both ends.
QString trimmed(const QString &s);

// Numbers and truth values
QString xinttostr(qint32 I);
QString xinttostr(qint64 I);
qint32 xstrtoint(const QString &s);
// The same rules over the 64-bit range.
qint64 xstrtoint64(const QString &s);
qint64 xstrtointround(const QString &s);
QString fixdecimalseparator(const QString &s);
double xstrtofloat(const QString &s);
QString xfloattostr(int digits, int precision, double x);
QString floattostr2(double x);
QString floattostr10(double x);
bool isnumeric(const QString &s);
QString boolstr(bool b);
QString AddLeadZeros(const QString &S, int n);
QString tostr2(int i);
qint64 hextoint64(const QString &s);
// The value of one hexadecimal digit, -1 for any other character.
int hexdigit(QChar c);

// Name=value text and string lists
QString findnamepart(const QString &s);
QString findvaluepart(const QString &s);
QString findvaluepartupper(const QString &s);
QString listentry(const QStringList *alist, int x);
// `nameValueSeparator` and `caseSensitive` stand for the list's own settings; `sorted` says the
// list is kept sorted with that comparison.
int fastindexofname(const QStringList &list, const QString &Name, bool sorted = false,
    QChar nameValueSeparator = QLatin1Char('='), bool caseSensitive = false);
// The string list's own comparison: locale-aware, letter case ignored unless `caseSensitive`.
// Lists searched with `fastindexofname(..., sorted = true)` must be sorted with it.
int comparetext(const QString &a, const QString &b, bool caseSensitive = false);
// Stable sort by comparetext.
void sortstringlist(QStringList &list, bool caseSensitive = false);

// Delimited fields
void splitcsv(const QString &text, QStringList *list, QChar delimiter);
QString joincsv(const QStringList &list, QChar delimiter);
QString joinfields(const QStringList &list, QChar delimiter);
void addcsvfield(QString &line, const QString &field, QChar delimiter);
void detectcsvdelimiter(const QStringList &list, QChar &delim);

// URL text
QString urlencode(const QString &s, bool plusforspace, bool keepreserved);
// A web address as a log or a message may show it: without the user name and password it may carry
// (https://user:pw@host/ shows as https://host/). Other text is returned as it is.
QString shownaddress(const QString &address);
QString urldecode(const QString &s, bool plusisspace);
QString urldecode(const QString &s);

// 8-bit strings, no code-page conversion
QByteArray StringtoAnsistring(const QString &s);
QString AnsiStringtoString(const QByteArray &s);

// Dates and times: digits only, years counted from 2000. A null QDateTime stands for the
// platform's day count 0.
QString nowyymmdd(const QDateTime &aDate = QDateTime());
QString nowddmmyy();
QString NowDD();
QString swopdayyear(const QString &indate);
QDateTime NowUTC();
QString NowHhMmSs(bool aUTC);
QDateTime yymmddtodt(const QString &yymmdd);
QString dttoyymmdd(const QDateTime &t);
QString dttoyymmddhhmmss(const QDateTime &t);
// Throws EConvertError when the text does not hold a valid date and time.
QDateTime ddmmyyyyhhmmsstodt(const QString &text);
bool setAmericandate();
// A date and time as text in the user's default format (short date, blank, long time); empty for
// a null value.
QString DateTimeToStr(const QDateTime &t);

// The platform's conversion error, raised only by ddmmyyyyhhmmsstodt.
class EConvertError
{
public:
    explicit EConvertError(QString message)
        : pMessage(std::move(message))
    {
    }
    QString Message() const { return pMessage; }

private:
    QString pMessage;
};

// The text half of the library start-up and shut-down. `systemLocale` is the operating system's
// default locale, whose conventions fill QorFormatsettings and the globals above.
void textstartup(const QLocale &systemLocale = QLocale::system());
void textshutdown();

} // namespace QorLib
