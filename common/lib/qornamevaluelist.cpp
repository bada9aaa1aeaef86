/*
 * Keeps name/value pairs in a dictionary keyed by name and moves them to and from lines of the
 * form name=value, delimited lines and files. Setters go through storeValue or addnamevalue, which
 * report in updstatus whether a pair was added, amended or left alone. Flags kept on the object,
 * such as upcasename, saveaslist, allowlater and sortexport, decide how names are matched, how a
 * second value for a name is merged and how exports are ordered. Each import replaces the whole
 * dictionary, keeping the first line found for each name.
 */
#include "qornamevaluelist.h"

#include "qorfiles.h"
#include "qortext.h"

#include <QCollator>
#include <QLocale>

#include <algorithm>
#include <limits>

namespace QorLib {

namespace {

// Restores the library's name/value separator however an import ends.
class TagDelimiterScope
{
public:
    explicit TagDelimiterScope(QChar delimiter)
        : pSaved(tagdelimiter)
    {
        tagdelimiter = delimiter;
    }
    ~TagDelimiterScope() { tagdelimiter = pSaved; }
    TagDelimiterScope(const TagDelimiterScope &) = delete;
    TagDelimiterScope &operator=(const TagDelimiterScope &) = delete;

private:
    QChar pSaved;
};

// Always joins with "=", whatever tagdelimiter holds during an import.
QString lineOf(const QString &name, const QString &value)
{
    return name + QLatin1Char('=') + value;
}

} // namespace

tnamevaluelist::tnamevaluelist(const QStringList *alist)
{
    if (alist)
        importlist(alist);
}

QString tnamevaluelist::normalisedName(const QString &aname) const
{
    return upcasename ? upcase(aname) : aname;
}

QString tnamevaluelist::getvalue(const QString &aname) const
{
    // Unlike normalisedName this also trims, but only when upcasename is set, so " ab " then finds
    // "AB"; an absent name gives Notpresentcode.
    const QString name = upcasename ? upcase(trimmed(aname)) : aname;
    const auto found = dict.constFind(name);
    return found == dict.constEnd() ? Notpresentcode : found.value();
}

int tnamevaluelist::getvaluelist(const QString &aname, QStringList &alist) const
{
    // Values are separated by ";"; the result is how many were found.
    splitcsv(getvalue(aname), &alist, QLatin1Char(';'));
    return int(alist.size());
}

QStringList tnamevaluelist::getvaluelist(const QString &aname) const
{
    QStringList values;
    getvaluelist(aname, values);
    return values;
}

// Returns true only when the name was new. For a name already present nothing changes if updating
// is not allowed or the value is the same; otherwise saveaslist appends the value to the stored
// ";" list, allowlater replaces only a value that compares greater case-sensitively ("B" replaces
// "A", never the reverse), and in every other case the value is simply replaced. updstatus tells
// which happened.
bool tnamevaluelist::storeValue(const QString &aname, const QString &avalue, bool mayUpdate)
{
    listdelim = QLatin1Char(';');
    updstatus = nvupdatenone;
    const QString name = normalisedName(aname);
    const auto found = dict.find(name);
    if (found == dict.end()) {
        dict.insert(name, avalue);
        updstatus = nvupdateadd;
        return true;
    }
    QString &stored = found.value();
    if (!mayUpdate || stored == avalue)
        return false;
    if (saveaslist) {
        addcsvfield(stored, avalue, listdelim);
        updstatus = nvupdateamend;
    } else if (!allowlater || QString::compare(avalue, stored, Qt::CaseSensitive) > 0) {
        stored = avalue;
        updstatus = nvupdateamend;
    }
    return false;
}

bool tnamevaluelist::setnamevalue(const QString &aname, const QString &avalue)
{
    return storeValue(aname, avalue, allowupdate);
}

bool tnamevaluelist::updatenamevalue(const QString &aname, const QString &avalue)
{
    return storeValue(aname, avalue, true);
}

bool tnamevaluelist::addnamevalue(const QString &aname, int toadd)
{
    listdelim = QLatin1Char(';');
    updstatus = nvupdatenone;
    const QString name = normalisedName(aname);
    const auto found = dict.find(name);
    if (found == dict.end()) {
        // A new name starts at toadd itself; an existing one, e.g. "5" with toadd -7, becomes
        // "-2".
        dict.insert(name, xinttostr(qint32(toadd)));
        updstatus = nvupdateadd;
        return true;
    }
    // Read and summed in 64 bits, so a counter past the 32-bit range reads back as it was stored;
    // at the very edge of the 64-bit range it stays there.
    const qint64 stored = xstrtoint64(found.value());
    qint64 sum = 0;
    if (qAddOverflow(stored, qint64(toadd), &sum))
        sum = toadd < 0 ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    found.value() = xinttostr(sum);
    updstatus = nvupdateamend;
    return false;
}

bool tnamevaluelist::removename(const QString &aname)
{
    // Reports true whether or not the name was present.
    dict.remove(normalisedName(aname));
    return true;
}

bool tnamevaluelist::namepresent(const QString &aname) const
{
    return dict.contains(normalisedName(aname));
}

QList<QPair<QString, QString>> tnamevaluelist::exportedPairs() const
{
    QList<QPair<QString, QString>> pairs;
    pairs.reserve(dict.size());
    for (auto it = dict.cbegin(); it != dict.cend(); ++it)
        pairs.append({ it.key(), it.value() });
    if (!sortexport)
        return pairs;
    // Whole lines are compared case-insensitively in the current locale, so the value breaks ties
    // between names; the stable sort keeps lines the collator finds equal in dictionary order.
    QCollator collator { QLocale() };
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(pairs.begin(), pairs.end(), [&collator](const auto &a, const auto &b) {
        return collator.compare(lineOf(a.first, a.second), lineOf(b.first, b.second)) < 0;
    });
    return pairs;
}

void tnamevaluelist::exportlist(QStringList *alist) const
{
    if (!alist)
        return;
    alist->clear();
    for (const auto &pair : exportedPairs())
        alist->append(lineOf(pair.first, pair.second));
}

void tnamevaluelist::exportnames(QStringList *alist) const
{
    if (!alist)
        return;
    *alist = dict.keys();
    if (sortexport)
        sortstringlist(*alist);
}

void tnamevaluelist::exportvalues(QStringList *alist) const
{
    if (!alist)
        return;
    *alist = dict.values();
    if (sortexport)
        sortstringlist(*alist);
}

void tnamevaluelist::importlist(const QStringList *alist)
{
    if (!alist)
        return;
    dict.clear();
    for (const QString &line : *alist) {
        const QString name = normalisedName(findnamepart(line));
        // After normalisation a name repeated in later lines is skipped, so the first line for
        // each name wins.
        if (dict.contains(name))
            continue;
        dict.insert(name, upcasevalues ? findvaluepartupper(line) : findvaluepart(line));
    }
}

void tnamevaluelist::importcsvlist(const QStringList *alist)
{
    if (!alist)
        return;
    QChar delimiter;
    // When no delimiter is detected in the lines, the user's list separator is used; the scope
    // restores the previous delimiter once importlist returns.
    detectcsvdelimiter(*alist, delimiter);
    if (delimiter.isNull())
        delimiter = QorFormatsettings.ListSeparator;
    const TagDelimiterScope scope(delimiter);
    importlist(alist);
}

void tnamevaluelist::savetofile(const QString &aname) const
{
    QStringList lines;
    exportlist(&lines);
    SaveLinesToFile(lines, aname);
}

void tnamevaluelist::savetocsv(const QString &aname) const
{
    // Built from the pairs, not by splitting exported lines: a name may itself hold "=".
    QStringList lines;
    for (const auto &pair : exportedPairs())
        lines.append(pair.first + QorFormatsettings.ListSeparator + pair.second);
    SaveLinesToFile(lines, aname);
}

void tnamevaluelist::loadfromfile(const QString &aname)
{
    // Loading the same file name again does nothing, even if the file has changed; clear() empties
    // fileloaded so the next load reads it afresh.
    if (aname == fileloaded)
        return;
    fileloaded = aname;
    QStringList lines;
    LoadLinesFromFile(lines, aname);
    importlist(&lines);
}

void tnamevaluelist::clear()
{
    dict.clear();
    fileloaded.clear();
}

int tnamevaluelist::count() const
{
    return int(dict.size());
}

} // namespace QorLib
