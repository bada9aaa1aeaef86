/*
 * Reads and writes QTreeWidget cells by column, sizes columns to their text and saves the rows as
 * a delimited file. A zero width and a hidden column are one state: setlistviewcolumnwidth hides a
 * column given width 0, and listviewcolumnwidth reports a hidden one as 0, which savelistviewcsv
 * relies on to drop columns. Widths come from the captions and from a window of rows around the
 * first selected row.
 */
#include "qorlistview.h"

#include "qorfiles.h"
#include "qortext.h"

#include <QCollator>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace QorLib {

namespace {

// The lowest top-level index among the selected items. With nothing selected, or only child items,
// the -1 start is raised to 0, so sizing centres on the first row.
int selectedrow(const QTreeWidget *lv)
{
    int row = -1;
    const QList<QTreeWidgetItem *> selected = lv->selectedItems();
    for (const QTreeWidgetItem *item : selected) {
        const int index = lv->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item));
        if (index >= 0 && (row < 0 || index < row))
            row = index;
    }
    return std::max(row, 0);
}

// A list shows boxes when its CheckBoxes property is set or when its first item carries a check
// state; only that item is tested.
bool showscheckboxes(const QTreeWidget *lv)
{
    if (lv->property("CheckBoxes").toBool())
        return true;
    const QTreeWidgetItem *first = lv->topLevelItem(0);
    if (!first)
        return false;
    // Items are user-checkable by default; only a check state shows a box.
    return first->data(0, Qt::CheckStateRole).isValid();
}

// Switches off what would size the column on its own: automatic modes, a stretching last
// column, a maximum width and the style's minimum width, so that the measured width holds.
void releasecolumnsizing(QTreeWidget *lv)
{
    QHeaderView *header = lv->header();
    header->setStretchLastSection(false);
    header->setMaximumSectionSize(QWIDGETSIZE_MAX);
    header->setMinimumSectionSize(0);
    for (int column = 0; column < lv->columnCount(); ++column)
        header->setSectionResizeMode(column, QHeaderView::Interactive);
}

// The margin is the width of three X, but at most 20 pixels; width() adds it to the text, bare()
// does not.
class ColumnMeasure
{
public:
    explicit ColumnMeasure(const QTreeWidget *lv)
        : pMetrics(lv->fontMetrics()),
          pMargin(std::min(pMetrics.horizontalAdvance(QStringLiteral("XXX")), 20))
    {
    }
    int width(const QString &text) const { return pMetrics.horizontalAdvance(text) + pMargin; }
    int bare(const QString &text) const { return pMetrics.horizontalAdvance(text); }

private:
    QFontMetrics pMetrics;
    int pMargin;
};

// hidecols holds column numbers as decimal text, so "2" lists column 2; a null list lists none.
bool listedcolumn(const QStringList *hidecols, int column)
{
    return hidecols && hidecols->contains(QString::number(column));
}

void fitcaptionsonly(QTreeWidget *lv, const QStringList *hidecols)
{
    const ColumnMeasure measure(lv);
    releasecolumnsizing(lv);
    const QTreeWidgetItem *header = lv->headerItem();
    for (int column = 0; column < lv->columnCount(); ++column) {
        const int width = listedcolumn(hidecols, column) ? 0 : measure.width(header->text(column));
        setlistviewcolumnwidth(lv, column, width);
    }
}

void fitrows(QTreeWidget *lv, bool usecaptions, bool hideempty, const QStringList *hidecols)
{
    const ColumnMeasure measure(lv);
    const int columns = lv->columnCount();
    const QTreeWidgetItem *header = lv->headerItem();
    std::vector<int> widths(columns, 0);
    std::vector<bool> hascontent(columns, false);
    releasecolumnsizing(lv);
    // Captions set the starting widths; without them a column is only as wide as its widest
    // measured cell.
    for (int column = 0; column < columns && usecaptions; ++column)
        widths[column] = measure.width(header->text(column));

    const int selected = selectedrow(lv);
    // Only rows within ListViewWidthWindow of the selected row are measured, clipped to the list,
    // so a long list is not measured in full.
    const int first = std::max(selected - ListViewWidthWindow, 0);
    const int last = std::min(selected + ListViewWidthWindow, lv->topLevelItemCount() - 1);
    for (int row = first; row <= last; ++row) {
        const QTreeWidgetItem *item = lv->topLevelItem(row);
        for (int column = 0; column < columns; ++column) {
            const QString cell = item->text(column);
            // An empty cell still measures as the margin, so a shown column is never narrower than
            // that.
            widths[column] = std::max(widths[column], measure.width(cell));
            if (!cell.isEmpty())
                hascontent[column] = true;
        }
    }
    if (showscheckboxes(lv) && columns > 0)
        widths[0] += measure.bare(QStringLiteral("XX"));
    const bool anycontent = std::find(hascontent.begin(), hascontent.end(), true)
        != hascontent.end();

    const TUpdateBracket bracket(lv);
    for (int column = 0; column < columns; ++column) {
        bool hide = false;
        // A hidecols list overrides hideempty. Empty columns are hidden only when some column has
        // content, so an all-empty window does not hide every column.
        if (hidecols)
            hide = listedcolumn(hidecols, column);
        else if (hideempty && anycontent)
            hide = !hascontent[column];
        setlistviewcolumnwidth(lv, column, hide ? 0 : widths[column]);
    }
}

QStringList csvfields(const QTreeWidgetItem *item, const std::vector<bool> &hidden)
{
    QStringList fields;
    // Only the first field is quoted; a column past the end of the hidden vector counts as shown.
    if (hidden.empty() || !hidden[0])
        fields << quotestr(item->text(0));
    for (int column = 1; column < item->columnCount(); ++column) {
        const bool beyondcolumns = column >= static_cast<int>(hidden.size());
        if (beyondcolumns || !hidden[column])
            fields << item->text(column);
    }
    return fields;
}

} // namespace

// A tree view is a QTreeWidget with a decorated root and a hidden header; every other QTreeWidget
// counts as a list view.
bool istreeview(const QWidget *w)
{
    const auto *tree = qobject_cast<const QTreeWidget *>(w);
    return tree && tree->rootIsDecorated() && tree->isHeaderHidden();
}

bool islistview(const QWidget *w)
{
    return qobject_cast<const QTreeWidget *>(w) && !istreeview(w);
}

// Subitem indexes count from the second column: index 0 is column 1, and with three columns index
// 2 gives empty text.
QString getsubitem(const QTreeWidgetItem *item, int index)
{
    if (!item || index < 0 || index + 1 >= item->columnCount())
        return QString();
    return item->text(index + 1);
}

// Column 0 or below gives the item's own text; column c goes through getsubitem(c - 1), which
// reads column c.
QString getcolumntext(const QTreeWidgetItem *item, int column)
{
    if (!item)
        return QString();
    return column <= 0 ? item->text(0) : getsubitem(item, column - 1);
}

void setsubitem(QTreeWidgetItem *item, int index, const QString &text)
{
    if (!item || index < 0)
        return;
    // The item fills the columns in between with empty text.
    item->setText(index + 1, text);
}

void clearlistview(QTreeWidget *lv)
{
    if (!lv)
        return;
    const TUpdateBracket bracket(lv);
    lv->clear();
}

int listviewcolumnwidth(const QTreeWidget *lv, int column)
{
    if (!lv || column < 0 || column >= lv->columnCount() || lv->isColumnHidden(column))
        return 0;
    return lv->columnWidth(column);
}

void setlistviewcolumnwidth(QTreeWidget *lv, int column, int width)
{
    if (!lv || column < 0 || column >= lv->columnCount())
        return;
    // Width 0 hides the column instead of narrowing it, which leaves its stored width; a later
    // positive width shows it again.
    if (width <= 0) {
        lv->setColumnHidden(column, true);
        return;
    }
    lv->setColumnHidden(column, false);
    lv->setColumnWidth(column, width);
}

void Setlistviewwidths(QTreeWidget *lv, bool usecaptions, bool hideempty,
                       const QStringList *hidecols)
{
    if (!lv)
        return;
    if (lv->topLevelItemCount() > 0)
        fitrows(lv, usecaptions, hideempty, hidecols);
    else if (usecaptions)
        fitcaptionsonly(lv, hidecols);
}

void savelistviewcsv(QTreeWidget *lv, const QString &filename, QChar delimiter, bool sortrows)
{
    if (!lv)
        return;
    std::vector<bool> hidden(lv->columnCount());
    // Width 0 stands for a hidden column, so hidden columns drop out of both the rows and the
    // captions.
    for (int column = 0; column < lv->columnCount(); ++column)
        hidden[column] = listviewcolumnwidth(lv, column) == 0;

    QStringList lines;
    for (int row = 0; row < lv->topLevelItemCount(); ++row)
        lines << joincsv(csvfields(lv->topLevelItem(row), hidden), delimiter);
    // Rows are sorted as whole joined lines, case-insensitively in the collator's locale. The
    // caption line is put in front only after the sort, so it stays first.
    if (sortrows) {
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        std::sort(lines.begin(), lines.end(), collator);
    }

    QStringList captions;
    for (int column = 0; column < lv->columnCount(); ++column) {
        if (!hidden[column])
            captions << lv->headerItem()->text(column);
    }
    lines.prepend(joincsv(captions, delimiter));
    SaveLinesToFile(lines, filename);
}

void savelistviewcsv(QTreeWidget *lv, const QString &filename)
{
    savelistviewcsv(lv, filename, QorFormatsettings.ListSeparator, false);
}

} // namespace QorLib
