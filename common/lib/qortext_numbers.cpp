// Numbers and truth values: forgiving conversions, 0 or empty text on bad input.
#include "qortext.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace QorLib {

int hexdigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

namespace {

// Magnitude of an unsigned decimal or hexadecimal digit string; false when a character is not a
// digit of the base or the value passes `limit`.
bool readMagnitude(QStringView digits, int base, quint64 &value, quint64 limit)
{
    if (digits.isEmpty())
        return false;
    value = 0;
    for (const QChar c : digits) {
        const int d = hexdigit(c);
        if (d < 0 || d >= base)
            return false;
        if (value > (limit - quint64(d)) / quint64(base))
            return false;
        value = value * quint64(base) + quint64(d);
    }
    return true;
}

// Optional sign, then decimal digits, or hexadecimal after "$" or "0x"; false outside
// [min, max].
bool parseWhole(QStringView text, qint64 min, qint64 max, qint64 &result)
{
    bool negative = false;
    if (text.startsWith(QLatin1Char('+')) || text.startsWith(QLatin1Char('-'))) {
        negative = text.front() == QLatin1Char('-');
        text = text.mid(1);
    }
    int base = 10;
    if (text.startsWith(QLatin1Char('$'))) {
        base = 16;
        text = text.mid(1);
    } else if (text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        base = 16;
        text = text.mid(2);
    }
    const quint64 limit = negative ? quint64(-(min + 1)) + 1 : quint64(max);
    quint64 magnitude = 0;
    if (!readMagnitude(text, base, magnitude, limit))
        return false;
    result = negative ? qint64(0 - magnitude) : qint64(magnitude);
    return true;
}

bool parseWhole32(QStringView text, qint32 &result)
{
    qint64 value = 0;
    if (!parseWhole(
            text, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max(), value))
        return false;
    result = qint32(value);
    return true;
}

// Reads a plain decimal number whose decimal separator is DecimalSeparator, so that the fix-up
// and the reading agree even when a program changes the global. Group separators are refused:
// 1.234,5 is no number.
double readDecimal(const QString &text)
{
    QLocale user;
    user.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    double value = 0;
    if (user.decimalPoint() == QString(DecimalSeparator)) {
        value = user.toDouble(text, &ok);
    } else {
        if (DecimalSeparator != QLatin1Char('.') && text.contains(QLatin1Char('.')))
            return 0;
        QString plain = text;
        plain.replace(DecimalSeparator, QLatin1Char('.'));
        QLocale c = QLocale::c();
        c.setNumberOptions(QLocale::RejectGroupSeparator);
        value = c.toDouble(plain, &ok);
    }
    return (ok && std::isfinite(value)) ? value : 0;
}

int integerDigits(const QString &fixed)
{
    int count = 0;
    for (const QChar c : fixed) {
        if (c == QLatin1Char('.'))
            break;
        if (c.isDigit())
            ++count;
    }
    return count;
}

// A value that rounds to zero is shown without a sign ("0.00", not "-0.00").
void dropNegativeZero(QString &fixed)
{
    if (!fixed.startsWith(QLatin1Char('-')))
        return;
    for (const QChar c : fixed) {
        if (c.isDigit() && c != QLatin1Char('0'))
            return;
    }
    fixed.remove(0, 1);
}

} // namespace

QString xinttostr(qint32 I)
{
    return QString::number(I);
}

QString xinttostr(qint64 I)
{
    return QString::number(I);
}

qint32 xstrtoint(const QString &s)
{
    qint32 result = 0;
    return parseWhole32(trimmed(s), result) ? result : 0;
}

qint64 xstrtoint64(const QString &s)
{
    qint64 result = 0;
    return parseWhole(trimmed(s), std::numeric_limits<qint64>::min(),
               std::numeric_limits<qint64>::max(), result)
        ? result
        : 0;
}

qint64 xstrtointround(const QString &s)
{
    const double x = xstrtofloat(s);
    // 2^63 itself is outside the range; every double below it converts exactly.
    constexpr double limit = 9223372036854775808.0;
    if (!(x >= -limit && x < limit))
        return 0;
    // The default rounding mode takes halves to the even neighbour.
    return qint64(std::nearbyint(x));
}

QString fixdecimalseparator(const QString &s)
{
    const QChar comma = QLatin1Char(',');
    const QChar dot = QLatin1Char('.');
    QString result = s;
    if (DecimalSeparator == comma && !s.contains(comma)) {
        const qsizetype at = s.indexOf(dot);
        if (at >= 0)
            result[at] = comma;
    } else if (DecimalSeparator == dot && !s.contains(dot)) {
        const qsizetype at = s.indexOf(comma);
        if (at >= 0)
            result[at] = dot;
    }
    return result;
}

double xstrtofloat(const QString &s)
{
    if (s.isEmpty())
        return 0;
    return readDecimal(trimmed(fixdecimalseparator(s)));
}

QString xfloattostr(int digits, int precision, double x)
{
    if (!std::isfinite(x))
        return QString();
    // The platform's own formatter works within these bounds.
    digits = std::clamp(digits, 0, 18);
    precision = std::clamp(precision, 1, 18);
    QString text = QString::number(x, 'f', digits);
    if (integerDigits(text) > precision)
        text = QString::number(x, 'E', precision - 1);
    else
        dropNegativeZero(text);
    text.replace(QLatin1Char('.'), QorFormatsettings.DecimalSeparator);
    return text;
}

QString floattostr2(double x)
{
    return trimmed(xfloattostr(2, 10, x));
}

QString floattostr10(double x)
{
    return xfloattostr(2, 10, x).rightJustified(10, QLatin1Char(' '));
}

bool isnumeric(const QString &s)
{
    if (s.isEmpty())
        return false;
    const QString t = trimmed(s);
    int separators = 0;
    for (qsizetype i = 0; i < t.size(); ++i) {
        const QChar c = t.at(i);
        if (c.unicode() >= u'0' && c.unicode() <= u'9')
            continue;
        if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
            ++separators;
            continue;
        }
        const bool sign = c == QLatin1Char('+') || c == QLatin1Char('-');
        if (!sign || i != 0 || t.size() < 2)
            return false;
    }
    return separators < 2;
}

QString boolstr(bool b)
{
    return b ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
}

QString AddLeadZeros(const QString &S, int n)
{
    const QString t = trimmed(S);
    if (t.size() >= n)
        return t;
    return QString(n - t.size(), QLatin1Char('0')) + t;
}

QString tostr2(int i)
{
    const QString text = QString::number(i);
    if (text.size() < 3)
        return text.rightJustified(2, QLatin1Char('0'));
    return text.right(2);
}

qint64 hextoint64(const QString &s)
{
    QString t = s.toUpper();
    if (t.endsWith(QLatin1Char('H')))
        t.chop(1);
    quint64 value = 0;
    for (const QChar c : t) {
        const int d = hexdigit(c);
        if (d < 0)
            return 0;
        // More than 16 digits wrap, as the platform's 64-bit arithmetic did.
        value = value * 16 + quint64(d);
    }
    return qint64(value);
}

} // namespace QorLib
