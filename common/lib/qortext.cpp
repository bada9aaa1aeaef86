// Characters and case, name=value text, string lists and 8-bit strings.
#include "qortext.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>

namespace QorLib {

namespace {

// Codes 0 to 32, so NUL and every control character count as blank.
bool isBlankOrControl(QChar c)
{
    return c.unicode() <= 32;
}

// Only a-z change, independent of the locale.
QChar asciiUpper(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') ? QChar(char16_t(u - 32)) : c;
}

// Finds `needle` in `haystack` ignoring letter case, reporting the match in positions of the
// original text. Upper-casing by locale rules may change a text's length (German sharp s), and
// then its positions no longer fit the original: the Unicode case folding, which keeps lengths,
// is used instead.
class CaseFinder
{
public:
    // Upper-casing by locale is used only when it keeps the haystack's length; "straße" becomes
    // "STRASSE" (6 to 7 characters), so that haystack is searched with Qt::CaseInsensitive
    // instead.
    CaseFinder(const QString &haystack, const QString &needle)
        : pHaystack(haystack)
        , pNeedle(needle)
        , pUpperHaystack(upcase(haystack))
        , pUpperNeedle(upcase(needle))
        , pByUpcase(pUpperHaystack.size() == haystack.size())
    {
    }

    // Index of the next match at or after `from`, -1 when none; `length` is its length.
    qsizetype next(qsizetype from, qsizetype &length) const
    {
        if (pByUpcase) {
            length = pUpperNeedle.size();
            return pUpperHaystack.indexOf(pUpperNeedle, from);
        }
        length = pNeedle.size();
        return pHaystack.indexOf(pNeedle, from, Qt::CaseInsensitive);
    }

private:
    // Held by reference: a CaseFinder must not outlive the two strings it was built from.
    const QString &pHaystack;
    const QString &pNeedle;
    QString pUpperHaystack;
    QString pUpperNeedle;
    bool pByUpcase;
};

// Uses the current default QLocale, so sort order and equality follow the user's language.
QCollator listCollator(bool caseSensitive)
{
    QCollator collator { QLocale() };
    collator.setCaseSensitivity(caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
    return collator;
}

bool startsWithName(const QString &entry, const QString &prefix, bool caseSensitive)
{
    return entry.startsWith(prefix, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

int indexOfNameSorted(const QStringList &list, const QString &prefix, bool caseSensitive)
{
    // std::lower_bound needs the list sorted with this same collator, as sortstringlist does.
    const QCollator collator = listCollator(caseSensitive);
    const auto found = std::lower_bound(
        list.cbegin(), list.cend(), prefix, [&collator](const QString &entry, const QString &key) {
            return collator.compare(entry, key) < 0;
        });
    // The first entry not below the prefix must also start with it: in ["a=1","b=2"], "b=" gives 1
    // and "c=" gives -1.
    if (found == list.cend() || !startsWithName(*found, prefix, caseSensitive))
        return -1;
    return int(found - list.cbegin());
}

int indexOfNameUnsorted(
    const QStringList &list, const QString &name, QChar separator, bool caseSensitive)
{
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString &entry = list.at(i);
        // Entries without the separator are skipped; the name is compared with the text before the
        // first separator, and the first match wins.
        const qsizetype at = entry.indexOf(separator);
        if (at >= 0 && QStringView(entry).left(at).compare(name, cs) == 0)
            return int(i);
    }
    return -1;
}

} // namespace

// Characters and case

QChar lastchar(const QString &s)
{
    return s.isEmpty() ? QChar(0) : s.back();
}

QChar firstchar(const QString &s)
{
    return s.isEmpty() ? QChar(0) : s.front();
}

QString upcase(const QString &s)
{
    return QLocale().toUpper(s);
}

int casepos(const QString &substr, const QString &mainstr)
{
    // An empty substring gives 0, as does no match (-1 plus 1); a match at the first character
    // gives 1.
    if (substr.isEmpty())
        return 0;
    qsizetype length = 0;
    return int(CaseFinder(mainstr, substr).next(0, length) + 1);
}

bool partmatchstr(const QString &a, const QString &b)
{
    // Characters are compared only up to the shorter length, so "For" matches "Forward=" and two
    // empty texts match.
    if (a.isEmpty() != b.isEmpty())
        return false;
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        if (asciiUpper(a.at(i)) != asciiUpper(b.at(i)))
            return false;
    }
    return true;
}

void replaceinstr(QString &s, const QString &fromphrase, const QString &tophrase)
{
    if (fromphrase.isEmpty() || s.isEmpty())
        return;
    const CaseFinder finder(s, fromphrase);
    QString result;
    qsizetype done = 0;
    qsizetype length = 0;
    // The length check stops the loop on an empty match, and searching on from done keeps the
    // inserted tophrase from being scanned again.
    for (qsizetype at = finder.next(0, length); at >= 0 && length > 0;
         at = finder.next(done, length)) {
        result += QStringView(s).mid(done, at - done);
        result += tophrase;
        done = at + length;
    }
    // No match leaves s unchanged, so "aXbx" with "x" to "-" gives "a-b-" but "abc" stays as it
    // was.
    if (done == 0)
        return;
    result += QStringView(s).mid(done);
    s = result;
}

QString replacedstr(const QString &s, const QString &fromphrase, const QString &tophrase)
{
    QString result = s;
    replaceinstr(result, fromphrase, tophrase);
    return result;
}

QString quotestr(const QString &s)
{
    if (s.isEmpty())
        return s;
    const QChar quote = QLatin1Char('"');
    // Text already wrapped in quotes is returned unchanged; a lone '"' has size 1 and gets
    // wrapped.
    if (s.size() >= 2 && s.front() == quote && s.back() == quote)
        return s;
    return quote + s + quote;
}

QString trimmed(const QString &s)
{
    qsizetype first = 0;
    qsizetype last = s.size();
    while (first < last && isBlankOrControl(s.at(first)))
        ++first;
    while (last > first && isBlankOrControl(s.at(last - 1)))
        --last;
    // Returns s itself when nothing is trimmed.
    if (first == 0 && last == s.size())
        return s;
    return s.mid(first, last - first);
}

// Name=value text and string lists

QString findnamepart(const QString &s)
{
    // Without tagdelimiter, the whole text is the name, and findvaluepart returns the whole text
    // trimmed as the value.
    const qsizetype at = s.indexOf(tagdelimiter);
    return at < 0 ? s : s.left(at);
}

QString findvaluepart(const QString &s)
{
    const qsizetype at = s.indexOf(tagdelimiter);
    return trimmed(at < 0 ? s : s.mid(at + 1));
}

QString findvaluepartupper(const QString &s)
{
    return upcase(findvaluepart(s));
}

QString listentry(const QStringList *alist, int x)
{
    // A null list or an out-of-range index gives empty text.
    if (!alist || x < 0 || x >= alist->size())
        return QString();
    return alist->at(x);
}

int fastindexofname(const QStringList &list, const QString &Name, bool sorted,
    QChar nameValueSeparator, bool caseSensitive)
{
    if (sorted)
        return indexOfNameSorted(list, Name + nameValueSeparator, caseSensitive);
    return indexOfNameUnsorted(list, Name, nameValueSeparator, caseSensitive);
}

int comparetext(const QString &a, const QString &b, bool caseSensitive)
{
    return listCollator(caseSensitive).compare(a, b);
}

void sortstringlist(QStringList &list, bool caseSensitive)
{
    const QCollator collator = listCollator(caseSensitive);
    // The sort is stable, so entries the collator calls equal ("a" and "A" when case is ignored)
    // keep their order.
    std::stable_sort(list.begin(), list.end(),
        [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
}

// 8-bit strings

QByteArray StringtoAnsistring(const QString &s)
{
    QByteArray result;
    result.reserve(s.size());
    for (const QChar c : s) {
        const char16_t code = c.unicode();
        // Codes above 255 give two bytes, high then low: U+20AC gives 0x20 0xAC.
        // AnsiStringtoString reads each byte as one Latin-1 character, so such a pair comes back
        // as two characters.
        if (code > 255)
            result.append(char(code >> 8));
        result.append(char(code & 0xFF));
    }
    return result;
}

QString AnsiStringtoString(const QByteArray &s)
{
    return QString::fromLatin1(s);
}

} // namespace QorLib
