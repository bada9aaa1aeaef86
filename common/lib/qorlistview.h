#pragma once
// List-view utilities. A list view in report style is a QTreeWidget with top-level items only:
// the caption is column 0 and sub-item k is column k + 1. A column of width 0 (or a hidden
// column) counts as hidden.

#include <QString>
#include <QStringList>
#include <QWidget>

class QKeyEvent;
class QObject;
class QTreeView;
class QTreeWidget;
class QTreeWidgetItem;

namespace QorLib {

// Keeps a widget from repainting while many of its rows or columns change.
class TUpdateBracket
{
public:
    explicit TUpdateBracket(QWidget *w) : pWidget(w), pWasEnabled(w->updatesEnabled())
    {
        pWidget->setUpdatesEnabled(false);
    }
    ~TUpdateBracket() { pWidget->setUpdatesEnabled(pWasEnabled); }
    TUpdateBracket(const TUpdateBracket &) = delete;
    TUpdateBracket &operator=(const TUpdateBracket &) = delete;

private:
    QWidget *pWidget;
    bool pWasEnabled;
};

// Window of rows on either side of the selected row that Setlistviewwidths measures.
inline constexpr int ListViewWidthWindow = 30;
// Added to the 1-based column number of a sort code when the sort is descending.
inline constexpr int SortDescendingFlag = 32768;

// A QTreeWidget counts as a tree view when it decorates its root and hides its header, as a tree
// of the window library does; every other QTreeWidget is a list view in report style.
bool islistview(const QWidget *w);
bool istreeview(const QWidget *w);

// Sub-items by 0-based index; a missing one reads as empty text.
QString getsubitem(const QTreeWidgetItem *item, int index);
// The text of a column: column 0 (or below) is the caption, column k sub-item k - 1.
QString getcolumntext(const QTreeWidgetItem *item, int column);
void setsubitem(QTreeWidgetItem *item, int index, const QString &text);
void clearlistview(QTreeWidget *lv);

// Column widths as the exports and the settings file see them: 0 for a hidden column. Setting 0
// hides the column, any other width shows it again.
int listviewcolumnwidth(const QTreeWidget *lv, int column);
void setlistviewcolumnwidth(QTreeWidget *lv, int column, int width);

// Comparisons of two rows under a sort code (1-based column, plus SortDescendingFlag when
// descending); negative, 0 or positive.
int comparetextitems(const QTreeWidgetItem *Item1, const QTreeWidgetItem *Item2, int sortcode);
int comparenumberitems(const QTreeWidgetItem *Item1, const QTreeWidgetItem *Item2, int sortcode);
int comparedateitems(const QTreeWidgetItem *Item1, const QTreeWidgetItem *Item2, int sortcode);
int compareemptylastitems(const QTreeWidgetItem *Item1, const QTreeWidgetItem *Item2,
                          int sortcode);

// Sorts the rows by `Column`, descending when `sortasc` is false, and inverts `sortasc`. The last
// `holdrows` rows (totals) stay at the bottom. Dates and numbers are recognised from the column's
// cells unless `asdates` forces dates.
void QorLVSort(QObject *Sender, QTreeWidget *lv, int Column, bool &sortasc, bool emptylast,
               bool asdates, int holdrows);

// Keyboard sorting. Ctrl+1 to Ctrl+9 on a list whose header sorts it act as a click on the
// header of its first to ninth shown column, so the list sorts as that click sorts it (the
// second press the other way round).
inline constexpr int MaxSortKeys = 9;
// A list sorts by its header when the header is shown, takes clicks and someone handles them.
bool sortsbyheader(const QTreeView *lv);
// True when `key` is a sort key of `lv` (and so is used up), whether or not a column answers it.
bool sortbykey(QTreeView *lv, const QKeyEvent *key);
// How to sort `lv` by keys and how it is sorted now, for a screen reader; empty when it does not
// sort by its header.
QString sortdescription(const QTreeView *lv);

// Fits every column to its caption and to the cells around the selected row. `hidecols` holds
// 0-based column numbers as text; absent means none.
void Setlistviewwidths(QTreeWidget *lv, bool usecaptions, bool hideempty,
                       const QStringList *hidecols);

// Writes the visible columns as a delimited file, captions first.
void savelistviewcsv(QTreeWidget *lv, const QString &filename, QChar delimiter, bool sortrows);
void savelistviewcsv(QTreeWidget *lv, const QString &filename);

} // namespace QorLib
