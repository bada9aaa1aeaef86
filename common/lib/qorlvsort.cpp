// Sorting list views by a clicked column, with recognition of date and number columns.

#include "qorlistview.h"

#include "qortext.h"

#include <QDateTime>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <vector>

namespace QorLib {

namespace {

// Kind recognition never looks past this row, so long lists stay fast.
constexpr int KindSampleRowLimit = 100;

using Comparison = int (*)(const QTreeWidgetItem *, const QTreeWidgetItem *, int);

// Reduces any int to -1, 0 or 1, so a comparison returning, say, 37 from localeAwareCompare counts
// the same as 1.
int sign(int value)
{
    return (value > 0) - (value < 0);
}

// Turns a sort code back into a 0-based column: code 3 gives column 2, code 32771 (3 plus the
// descending flag) also gives column 2, and code 0 gives -1, which compareitems treats as no
// column.
int sortcolumn(int sortcode)
{
    const int number = sortcode > SortDescendingFlag ? sortcode - SortDescendingFlag : sortcode;
    return number - 1;
}

// Column 0 is the caption and is always there; any other column past the item's columnCount is
// lacking, e.g. column 3 of an item with 3 columns.
bool lackscell(const QTreeWidgetItem *item, int column)
{
    return column > 0 && column >= item->columnCount();
}

// Applies the lacking-cell rule and the direction of the sort code around a comparison of two
// cell texts. Two rows that both lack the cell compare equal and a row lacking it sorts before
// one that has it, so the ordering stays consistent in both directions.
template <typename CellComparison>
int compareitems(const QTreeWidgetItem *Item1, const QTreeWidgetItem *Item2, int sortcode,
                 CellComparison cellcompare)
{
    const int column = sortcolumn(sortcode);
    if (!Item1 || !Item2 || column < 0)
        return 0;
    const bool lacks1 = lackscell(Item1, column);
    const bool lacks2 = lackscell(Item2, column);
    int result = 0;
    if (lacks1 || lacks2)
        result = lacks1 == lacks2 ? 0 : (lacks1 ? -1 : 1);
    else
        result = cellcompare(Item1->text(column), Item2->text(column), column);
    // Descending only negates the whole result, so rows lacking the cell, which sort first
    // ascending, sort last descending.
    return sortcode > SortDescendingFlag ? -result : result;
}

int comparetexts(const QString &a, const QString &b)
{
    return sign(QString::localeAwareCompare(a, b));
}

// Positions of day, month and year in the user's short date format.
struct DateOrder {
    int day = 0;
    int month = 1;
    int year = 2;
};

// Ranks the letters d, m and y by where they first appear in the lower-cased format; "dd/MM/yyyy"
// gives day 0, month 1, year 2, "yyyy-MM-dd" gives year 0, month 1, day 2. A letter not in the
// format has index -1 and ranks first; the stable sort keeps ties in d, m, y order.
DateOrder userdateorder()
{
    const QString format = QorFormatsettings.ShortDateFormat.toLower();
    std::array<std::pair<qsizetype, int *>, 3> fields;
    DateOrder order;
    fields[0] = {format.indexOf(QLatin1Char('d')), &order.day};
    fields[1] = {format.indexOf(QLatin1Char('m')), &order.month};
    fields[2] = {format.indexOf(QLatin1Char('y')), &order.year};
    std::stable_sort(fields.begin(), fields.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (int position = 0; position < 3; ++position)
        *fields[position].second = position;
    return order;
}

// Fills numbers by position, so callers pass at most three parts; any part that is blank or not a
// whole integer fails the whole read.
bool readnumbers(const QStringList &parts, std::array<int, 3> &numbers)
{
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toInt(&ok);
        if (!ok || parts[i].trimmed().isEmpty())
            return false;
    }
    return true;
}

// A date in the user's format; a date without its year falls in the current year.
bool readuserdate(const QString &text, QDate &date)
{
    // "31/12/24" with separator "/" splits into three parts; one part or more than three is no
    // date.
    const QStringList parts = text.split(QorFormatsettings.DateSeparator);
    std::array<int, 3> numbers{};
    if (parts.size() < 2 || parts.size() > 3 || !readnumbers(parts, numbers))
        return false;
    DateOrder order = userdateorder();
    int year = QDate::currentDate().year();
    if (parts.size() == 3) {
        year = numbers[order.year];
        // A year written with one or two digits is taken as 2000 plus it: "24" becomes 2024, "5"
        // becomes 2005.
        if (parts[order.year].trimmed().size() <= 2)
            year += 2000;
    } else {
        // Without a year the remaining two numbers keep the format's relative order of day and
        // month: with "yyyy-MM-dd", "12-31" has month before day, so month is part 0 and day part
        // 1, giving 31 December of this year.
        const bool dayfirst = order.day < order.month;
        order.day = dayfirst ? 0 : 1;
        order.month = dayfirst ? 1 : 0;
    }
    // Impossible values such as month 13 or 30 February give an invalid QDate and the read fails.
    date = QDate(year, numbers[order.month], numbers[order.day]);
    return date.isValid();
}

// Accepts h:mm, h:mm:ss or h:mm:ss.n with an optional AM or PM suffix; hourshift stays -1 for a
// 24-hour time.
bool readusertime(QString text, QTime &time)
{
    text = text.trimmed().toUpper();
    int hourshift = -1;
    if (text.endsWith(QLatin1String("AM")) || text.endsWith(QLatin1String("PM"))) {
        hourshift = text.endsWith(QLatin1String("PM")) ? 12 : 0;
        text.chop(2);
    }
    const QStringList parts = text.trimmed().split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    // "45.250" gives 45 seconds and 250 milliseconds; without a seconds part both are 0.
    const QStringList seconds = parts.size() == 3 ? parts[2].split(QLatin1Char('.'))
                                                  : QStringList{QStringLiteral("0")};
    std::array<int, 3> hm{};
    std::array<int, 3> sz{};
    if (!readnumbers(parts.mid(0, 2), hm) || seconds.size() > 2 || !readnumbers(seconds, sz))
        return false;
    int hour = hm[0];
    if (hourshift >= 0) {
        if (hour < 1 || hour > 12)
            return false;
        // On the 12-hour clock only hours 1 to 12 are read: "12:30 PM" becomes 12:30, "12:05 AM"
        // becomes 00:05, "1:00 PM" becomes 13:00.
        hour = hour % 12 + hourshift;
    }
    time = QTime(hour, hm[1], sz[0], seconds.size() == 2 ? sz[1] : 0);
    return time.isValid();
}

bool readuserdatetime(const QString &text, QDateTime &result)
{
    const QString trimmedtext = text.trimmed();
    // With no blank, indexOf gives -1, left(-1) keeps the whole text as the date and the time
    // stays midnight.
    const qsizetype blank = trimmedtext.indexOf(QLatin1Char(' '));
    QDate date;
    QTime time(0, 0);
    if (!readuserdate(trimmedtext.left(blank), date))
        return false;
    if (blank >= 0 && !readusertime(trimmedtext.mid(blank + 1), time))
        return false;
    result = QDateTime(date, time);
    return true;
}

// Equal texts compare equal, an empty cell sorts before a filled one, and if either side is no
// readable date the pair counts as equal.
int comparedatecells(const QString &a, const QString &b)
{
    if (a == b)
        return 0;
    if (a.isEmpty())
        return -1;
    if (b.isEmpty())
        return 1;
    QDateTime first;
    QDateTime second;
    if (!readuserdatetime(a, first) || !readuserdatetime(b, second))
        return 0;
    return (first > second) - (first < second);
}

enum class ColumnKind { Text, Dates, Numbers };

// Only the length and the separator at index 2 are checked: "31/12" (length 5) and "31/12/2024"
// pass; an empty sample fails the length test before at(2) is reached.
bool looksdate(const QString &sample)
{
    return (sample.size() == 5 || sample.size() >= 8)
        && sample.at(2) == QorFormatsettings.DateSeparator;
}

// Rows 0 and 1 (often special first lines) and the last row (often a total) never take part.
ColumnKind recognisekind(const QList<QTreeWidgetItem *> &rows, int column)
{
    if (rows.size() <= 3)
        return ColumnKind::Text;
    // The upper bound is exclusive, so the last row is never sampled, nor any row from 100 on.
    const int end = std::min<int>(rows.size() - 1, KindSampleRowLimit);
    QString sample;
    // The first non-empty cell from row 2 on is the sample; if all are empty the column is text.
    for (int row = 2; row < end && sample.isEmpty(); ++row)
        sample = rows[row]->text(column);
    // One date-like sample decides dates, whereas numbers need every non-empty sampled cell to be
    // numeric.
    if (looksdate(sample))
        return ColumnKind::Dates;
    if (!isnumeric(sample))
        return ColumnKind::Text;
    for (int row = 2; row < end; ++row) {
        const QString cell = rows[row]->text(column);
        if (!cell.isEmpty() && !isnumeric(cell))
            return ColumnKind::Text;
    }
    return ColumnKind::Numbers;
}


// A row with its sorted cell read once: reading dates and numbers on every comparison made long
// lists take seconds. Compared by the same rules as the item comparisons.
struct SortKey {
    // The row itself, carried through the sort and written back into the list by position.
    QTreeWidgetItem *item = nullptr;
    bool lacks = false;
    QString text;
    double number = 0;
    // Set only for a date column, when the cell text was read as a date and time into when.
    bool readable = false;
    QDateTime when;
};

// Text columns never come here; a number column fills number, any other kind tries to read a date
// and time.
SortKey readkey(QTreeWidgetItem *item, int column, ColumnKind kind)
{
    SortKey key;
    key.item = item;
    key.lacks = lackscell(item, column);
    if (key.lacks)
        return key;
    key.text = item->text(column);
    if (kind == ColumnKind::Numbers)
        key.number = xstrtofloat(key.text);
    else
        key.readable = readuserdatetime(key.text, key.when);
    return key;
}

// The same rules as comparedatecells, but on values read once per row.
int comparedatekeys(const SortKey &a, const SortKey &b)
{
    if (a.text == b.text)
        return 0;
    if (a.text.isEmpty())
        return -1;
    if (b.text.isEmpty())
        return 1;
    if (!a.readable || !b.readable)
        return 0;
    return (a.when > b.when) - (a.when < b.when);
}

int comparekeys(const SortKey &a, const SortKey &b, ColumnKind kind)
{
    // The same lacking-cell rule as compareitems, applied before the direction is taken into
    // account.
    if (a.lacks || b.lacks)
        return a.lacks == b.lacks ? 0 : (a.lacks ? -1 : 1);
    if (kind == ColumnKind::Numbers)
        return (a.number > b.number) - (a.number < b.number);
    return comparedatekeys(a, b);
}

// Reads each row's cell once and then sorts the keys, so parsing costs one pass instead of one per
// comparison; the stable sort keeps rows that compare equal in their previous order.
void sortbykeys(QList<QTreeWidgetItem *> &rows, int column, ColumnKind kind, bool descending)
{
    std::vector<SortKey> keys;
    keys.reserve(rows.size());
    for (QTreeWidgetItem *item : rows)
        keys.push_back(readkey(item, column, kind));
    std::stable_sort(keys.begin(), keys.end(),
                     [kind, descending](const SortKey &a, const SortKey &b) {
                         const int result = comparekeys(a, b, kind);
                         // Negating for descending also puts rows lacking the cell last, as
                         // compareitems does.
                         return (descending ? -result : result) < 0;
                     });
    for (int i = 0; i < rows.size(); ++i)
        rows[i] = keys[i].item;
}

// The selection and current row saved before the rows were taken out are applied again; NoUpdate
// moves the current row without altering that restored selection.
void putback(QTreeWidget *lv, const QList<QTreeWidgetItem *> &rows,
             const QList<QTreeWidgetItem *> &selected, QTreeWidgetItem *current)
{
    lv->addTopLevelItems(rows);
    for (QTreeWidgetItem *item : selected)
        item->setSelected(true);
    if (current)
        lv->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
}

} // namespace

int comparetextitems(const QTreeWidgetItem *Item1, const QTreeWidgetItem *Item2, int sortcode)
{
    return compareitems(Item1, Item2, sortcode,
                        [](const QString &a, const QString &b, int) { return comparetexts(a, b); });
}

int comparenumberitems(const QTreeWidgetItem *Item1, const QTreeWidgetItem *Item2, int sortcode)
{
    return compareitems(Item1, Item2, sortcode, [](const QString &a, const QString &b, int) {
        const double first = xstrtofloat(a);
        const double second = xstrtofloat(b);
        return (first > second) - (first < second);
    });
}

int comparedateitems(const QTreeWidgetItem *Item1, const QTreeWidgetItem *Item2, int sortcode)
{
    return compareitems(Item1, Item2, sortcode, [](const QString &a, const QString &b, int) {
        return comparedatecells(a, b);
    });
}

// For ascending sorts an empty cell sorts after a filled one; descending negates the result, so
// empties come first. Captions in column 0 are compared as plain text.
int compareemptylastitems(const QTreeWidgetItem *Item1, const QTreeWidgetItem *Item2,
                          int sortcode)
{
    return compareitems(Item1, Item2, sortcode,
                        [](const QString &a, const QString &b, int column) {
                            if (column == 0 || a == b)
                                return comparetexts(a, b);
                            if (a.isEmpty())
                                return 1;
                            if (b.isEmpty())
                                return -1;
                            return comparetexts(a, b);
                        });
}

void QorLVSort(QObject *Sender, QTreeWidget *lv, int Column, bool &sortasc, bool emptylast,
               bool asdates, int holdrows)
{
    Q_UNUSED(Sender)
    if (!lv || Column < 0)
        return;
    // The rows are ordered here, never by the view itself. Switching the view's sorting off also
    // makes its header ignore clicks, and the next click must sort again.
    if (lv->isSortingEnabled())
        lv->setSortingEnabled(false);
    lv->header()->setSectionsClickable(true);
    // Saved before the rows are taken out, so putback can apply them again afterwards.
    const QList<QTreeWidgetItem *> selected = lv->selectedItems();
    QTreeWidgetItem *current = lv->currentItem();
    // The bracket lives to the end of the function, so repainting resumes only after rows,
    // selection and sort indicator are all in place.
    const TUpdateBracket bracket(lv);

    QList<QTreeWidgetItem *> rows = lv->invisibleRootItem()->takeChildren();
    // holdrows 2 with 10 rows holds rows 8 and 9 aside; a negative count holds none and a count
    // above the row total holds every row, leaving nothing to sort.
    const int held = std::clamp<int>(holdrows, 0, rows.size());
    const QList<QTreeWidgetItem *> heldrows = rows.mid(rows.size() - held);
    rows.resize(rows.size() - held);

    const bool ascending = sortasc;
    // Column 2 descending gives 3 + 32768 = 32771; sortasc is inverted so the next call on this
    // list sorts the other way.
    const int sortcode = Column + 1 + (ascending ? 0 : SortDescendingFlag);
    sortasc = !sortasc;

    // Recognition looks only at the rows being sorted, so the held total rows play no part.
    const ColumnKind kind = asdates ? ColumnKind::Dates : recognisekind(rows, Column);
    if (kind == ColumnKind::Text) {
        // Text columns compare items directly, since no cell needs parsing; the stable sort keeps
        // ties in their previous order.
        const Comparison compare = emptylast ? compareemptylastitems : comparetextitems;
        std::stable_sort(rows.begin(), rows.end(),
                         [compare, sortcode](const QTreeWidgetItem *a, const QTreeWidgetItem *b) {
                             return compare(a, b, sortcode) < 0;
                         });
    } else {
        sortbykeys(rows, Column, kind, !ascending);
    }
    // The held rows are appended after the sorted ones and so stay at the bottom.
    putback(lv, rows + heldrows, selected, current);
    lv->header()->setSortIndicatorShown(true);
    lv->header()->setSortIndicator(Column, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

} // namespace QorLib
