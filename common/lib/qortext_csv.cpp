// Delimited fields. The system's own convention: a field holding the delimiter is enclosed in
// double quotes, quotes inside a field are neither doubled nor escaped, no field spans lines.
#include "qortext.h"

namespace QorLib {

namespace {

const QChar kQuote = QLatin1Char('"');

QString unquoted(const QString &field)
{
    if (field.isEmpty() || field.front() != kQuote || field.back() != kQuote)
        return field;
    // A lone quote is both first and last character: an empty field.
    return field.size() < 2 ? QString() : field.mid(1, field.size() - 2);
}

QString enclosed(const QString &field)
{
    return kQuote + field + kQuote;
}

bool isDelimiterCandidate(QChar c)
{
    return c == QLatin1Char('\t') || c == QLatin1Char(',') || c == QLatin1Char(';');
}

} // namespace

void splitcsv(const QString &text, QStringList *list, QChar delimiter)
{
    if (!list)
        return;
    list->clear();
    QString field;
    bool quoted = false;
    for (const QChar c : text) {
        if (c == delimiter && !quoted) {
            list->append(unquoted(field));
            field.clear();
            continue;
        }
        // A quote opens quoting only at the start of a field; any later one closes it.
        if (c == kQuote)
            quoted = field.isEmpty();
        field.append(c);
    }
    if (!field.isEmpty())
        list->append(unquoted(field));
}

// Nothing here can fail but memory, and a fall-back text built then would need as much again: no
// error is caught.
QString joincsv(const QStringList &list, QChar delimiter)
{
    QString result;
    for (const QString &entry : list) {
        const bool mustQuote = entry.contains(delimiter) && !entry.startsWith(kQuote);
        const QString field = mustQuote ? enclosed(entry) : entry;
        if (!result.isEmpty()) {
            result += delimiter;
            result += field;
        } else {
            // A leading empty field must survive a split of the result.
            result = field.isEmpty() ? QString(2, kQuote) : field;
        }
    }
    return result;
}

QString joinfields(const QStringList &list, QChar delimiter)
{
    QString result;
    for (const QString &entry : list) {
        const QString field = entry.contains(delimiter) ? enclosed(entry) : entry;
        if (!result.isEmpty())
            result += delimiter;
        result += field;
    }
    return result;
}

void addcsvfield(QString &line, const QString &field, QChar delimiter)
{
    QString value = (field == QString(kQuote)) ? QString() : field;
    if (value.contains(delimiter))
        value = enclosed(value);
    if (!line.isEmpty()) {
        line += delimiter;
        line += value;
        return;
    }
    // A blank keeps the line non-empty, so the next field gets its delimiter.
    line = value.isEmpty() ? QStringLiteral(" ") : value;
}

void detectcsvdelimiter(const QStringList &list, QChar &delim)
{
    if (list.isEmpty())
        return;
    if (!isDelimiterCandidate(delim))
        delim = QorFormatsettings.ListSeparator;
    const QString &first = list.constFirst();
    if (first.contains(delim))
        return;
    for (const QChar c : first) {
        if (isDelimiterCandidate(c)) {
            delim = c;
            return;
        }
    }
}

} // namespace QorLib
