#pragma once
// A list view's largest values as the bars of a chart. Kept apart from the rest of the library so
// that only the programs that draw charts link the chart module.

#include <QString>

class QChart;
class QTreeWidget;

namespace QorLib {

// Fills the chart's first series (a bar series) with one bar per row of `lv` whose text in
// `filtercol` is `filtervalue` (every row when `filtercol` is negative): the value read from
// `valuecol`, labelled with the trimmed text of `labelcol` (column 0 or below is the caption). The
// `topcount` largest come first, largest first; the rest are summed into one bar labelled
// `otherslabel` unless that sum is 0. Sets the chart's title and its axis titles. Nothing happens
// when the chart has no series.
void listviewtochart(QChart *chart, QTreeWidget *lv, int filtercol, int labelcol, int valuecol,
    const QString &filtervalue, const QString &bottomtitle, const QString &lefttitle,
    const QString &title, int topcount, const QString &otherslabel = QStringLiteral("Others"));

} // namespace QorLib
