// Sorting list views by a clicked column: kind recognition, direction, held rows, comparisons.

#include "common/lib/qorlistview.h"
#include "common/lib/qortext.h"
#include "tests/support/qortestdata.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace QorLib;

namespace {

// A cell with this marker is never set, so tests can tell an absent cell from one holding empty
// text.
const QString kMissing = QStringLiteral("<missing>");

// A list view with a caption column and one sub-item column holding `cells`.
std::unique_ptr<QTreeWidget> listwithcells(const QStringList &cells)
{
    auto lv = std::make_unique<QTreeWidget>();
    lv->setColumnCount(2);
    lv->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    for (int row = 0; row < cells.size(); ++row) {
        auto *item = new QTreeWidgetItem(lv.get());
        // Captions row0, row1 and so on record the original order, so it can be checked after a
        // sort.
        item->setText(0, QStringLiteral("row%1").arg(row));
        if (cells[row] != kMissing)
            item->setText(1, cells[row]);
    }
    return lv;
}

// Texts of one column in current row order; an unset cell reads as empty.
QStringList column(const QTreeWidget *lv, int col)
{
    QStringList texts;
    for (int row = 0; row < lv->topLevelItemCount(); ++row)
        texts << lv->topLevelItem(row)->text(col);
    return texts;
}

// Taken by value, so the caller's list stays unchanged.
QStringList reversed(QStringList list)
{
    std::reverse(list.begin(), list.end());
    return list;
}

} // namespace

class TestQorLVSort : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void recognisesColumnKind_data();
    void recognisesColumnKind();
    void emptyLastKeepsEmptyCellsAtTheEnd();
    void clicksAlternateDirection();
    void heldRowsStayAtTheBottom_data();
    void heldRowsStayAtTheBottom();
    void keepsSelectionAndCheckBoxes();
    void comparisons_data();
    void comparisons();
};

// Fixes the shared date and decimal formats once, before any test, so recognition of dates and
// numbers does not depend on the machine's locale.
void TestQorLVSort::initTestCase()
{
    QorFormatsettings.DateSeparator = QLatin1Char('/');
    QorFormatsettings.ShortDateFormat = QStringLiteral("dd/MM/yyyy");
    QorFormatsettings.DecimalSeparator = QLatin1Char('.');
}

// cells go into column 1. asdates forces comparison as dates. ascending is the order expected
// after an ascending sort.
void TestQorLVSort::recognisesColumnKind_data()
{
    QTest::addColumn<QStringList>("cells");
    QTest::addColumn<bool>("asdates");
    QTest::addColumn<QStringList>("ascending");

    // As plain text, 01/02/2025 would come first and 30/06/2026 last; read as day/month/year the
    // order is chronological.
    QTest::newRow("day/month/year sorts chronologically")
        << textList({ "14/12/2026", "01/02/2025", "30/06/2026", "05/01/2027", "10/10/2024" })
        << false
        << textList({ "10/10/2024", "01/02/2025", "30/06/2026", "14/12/2026", "05/01/2027" });
    QTest::newRow("date with time of day")
        << textList({ "02/01/2026 09:00:00", "01/01/2026 23:00:00", "01/01/2026 10:00:00",
               "03/01/2025 00:00:01" })
        << false
        << textList({ "03/01/2025 00:00:01", "01/01/2026 10:00:00", "01/01/2026 23:00:00",
               "02/01/2026 09:00:00" });
    // Read as day/month, 05/01 comes before 01/02 even though it is larger as text.
    QTest::newRow("five-character day/month")
        << textList({ "14/12", "01/02", "30/06", "05/01" }) << false
        << textList({ "05/01", "01/02", "30/06", "14/12" });
    // Not read as dates, but their text order matches their time order.
    QTest::newRow("year-first dates sort as text")
        << textList({ "2026-12-14", "2025-01-02", "2024-06-30", "2027-01-05" }) << false
        << textList({ "2024-06-30", "2025-01-02", "2026-12-14", "2027-01-05" });
    // Numbers sort by value (3, 9, 10, 25, 100), and the empty cell comes first in ascending
    // order.
    QTest::newRow("numbers with empty cells")
        << textList({ "10", "9", "", "100", "25", "3" }) << false
        << textList({ "", "3", "9", "10", "25", "100" });
    // One non-number in a sampled row turns the whole column into text: "10" < "100" < "12a" <
    // "25".
    QTest::newRow("a cell reading 12a makes text")
        << textList({ "10", "9", "12a", "100", "25", "3" }) << false
        << textList({ "10", "100", "12a", "25", "3", "9" });
    // 12a sits in row 0, so the column still counts as numbers, and 12a reads as 0 and sorts
    // first.
    QTest::newRow("rows 0 and 1 are not sampled") << textList(
        { "12a", "7", "100", "25", "3" }) << false << textList({ "12a", "3", "7", "25", "100" });
    // total in the last row is ignored when the column is recognised; it then reads as 0 and sorts
    // first.
    QTest::newRow("the last row is not sampled") << textList(
        { "5", "4", "3", "2", "total" }) << false << textList({ "total", "2", "3", "4", "5" });
    // Skipping rows 0 and 1 and the last row leaves nothing to sample among three rows, so text
    // order applies: "100" before "9".
    QTest::newRow("three rows are always text")
        << textList({ "10", "9", "100" }) << false << textList({ "10", "100", "9" });
    // asdates overrides recognition, so even three rows compare as dates.
    QTest::newRow("dates forced on three rows")
        << textList({ "14/12/2026", "01/02/2025", "30/06/2026" }) << true
        << textList({ "01/02/2025", "30/06/2026", "14/12/2026" });
    // A minus sign and the '.' decimal separator set in initTestCase are read as numbers.
    QTest::newRow("negative and decimal numbers")
        << textList({ "1.5", "-2", "0.25", "-10", "3" }) << false
        << textList({ "-10", "-2", "0.25", "1.5", "3" });
}

// Each row is sorted twice from fresh lists: once with sortasc true and once with it false.
void TestQorLVSort::recognisesColumnKind()
{
    QFETCH(QStringList, cells);
    QFETCH(bool, asdates);
    QFETCH(QStringList, ascending);

    auto lv = listwithcells(cells);
    bool sortasc = true;
    QorLVSort(nullptr, lv.get(), 1, sortasc, false, asdates, 0);
    QCOMPARE(column(lv.get(), 1), ascending);
    // The flag flips after each sort, so a second call would reverse the order.
    QVERIFY(!sortasc);

    auto fresh = listwithcells(cells);
    bool freshflag = false;
    QorLVSort(nullptr, fresh.get(), 1, freshflag, false, asdates, 0);
    // The data have no ties, so the descending order is exactly the ascending one reversed.
    QCOMPARE(column(fresh.get(), 1), reversed(ascending));
}

void TestQorLVSort::emptyLastKeepsEmptyCellsAtTheEnd()
{
    auto lv = listwithcells(textList({ "b", "", "a", "", "c" }));
    bool sortasc = true;
    // With emptylast set, empty cells go below all others, and here the text cells sort ascending
    // above them.
    QorLVSort(nullptr, lv.get(), 1, sortasc, true, false, 0);
    QCOMPARE(column(lv.get(), 1), (textList({ "a", "b", "c", "", "" })));
    // The two empty rows keep their original relative order, row1 before row3.
    QCOMPARE(column(lv.get(), 0).mid(3), (textList({ "row1", "row3" })));

    // Reset because the previous call flipped the flag to false.
    sortasc = true;
    QorLVSort(nullptr, lv.get(), 0, sortasc, true, false, 0);
    // Sorting by the caption column undoes the earlier order.
    QCOMPARE(column(lv.get(), 0), (textList({ "row0", "row1", "row2", "row3", "row4" })));
}

void TestQorLVSort::clicksAlternateDirection()
{
    auto lv = listwithcells(textList({ "b", "d", "a", "c", "e" }));
    // Turned on here to show that QorLVSort switches Qt's own sorting off.
    lv->setSortingEnabled(true);
    bool sortasc = false;
    QorLVSort(nullptr, lv.get(), 1, sortasc, false, false, 0);
    // sortasc false gives a descending sort and flips the flag to true.
    QCOMPARE(column(lv.get(), 1), (textList({ "e", "d", "c", "b", "a" })));
    QVERIFY(sortasc);
    QorLVSort(nullptr, lv.get(), 1, sortasc, false, false, 0);
    QCOMPARE(column(lv.get(), 1), (textList({ "a", "b", "c", "d", "e" })));
    QVERIFY(!sortasc);
    // Qt's own sorting stays off, so it cannot reorder the rows again. The header stays clickable,
    // and its indicator shows the column and order of the last sort.
    QVERIFY(!lv->isSortingEnabled());
    QVERIFY(lv->header()->sectionsClickable());
    QCOMPARE(lv->header()->sortIndicatorSection(), 1);
    QCOMPARE(lv->header()->sortIndicatorOrder(), Qt::AscendingOrder);
}

// holdrows is the number of final rows left in place below the sorted rows.
void TestQorLVSort::heldRowsStayAtTheBottom_data()
{
    QTest::addColumn<int>("holdrows");
    QTest::addColumn<QStringList>("expected");

    QTest::newRow("none held") << 0 << textList({ "1", "2", "3", "4", "60" });
    // The last row, 2, is held; 4, 3, 60 and 1 sort above it as 1, 3, 4, 60.
    QTest::newRow("a total held") << 1 << textList({ "1", "3", "4", "60", "2" });
    // 1 and 2 are held in their original order, and only 4, 3 and 60 are sorted.
    QTest::newRow("two held in their order") << 2 << textList({ "3", "4", "60", "1", "2" });
    // Holding more rows than exist leaves the original order 4, 3, 60, 1, 2 untouched.
    QTest::newRow("more than all rows") << 99 << textList({ "4", "3", "60", "1", "2" });
}

void TestQorLVSort::heldRowsStayAtTheBottom()
{
    QFETCH(int, holdrows);
    QFETCH(QStringList, expected);

    auto lv = listwithcells(textList({ "4", "3", "60", "1", "2" }));
    bool sortasc = true;
    QorLVSort(nullptr, lv.get(), 1, sortasc, false, false, holdrows);
    QCOMPARE(column(lv.get(), 1), expected);
}

void TestQorLVSort::keepsSelectionAndCheckBoxes()
{
    auto lv = listwithcells(textList({ "c", "a", "b", "d" }));
    lv->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QTreeWidgetItem *rowA = lv->topLevelItem(1);
    rowA->setCheckState(0, Qt::Checked);
    rowA->setSelected(true);
    // NoUpdate makes rowA current without changing the selection.
    lv->setCurrentItem(rowA, 0, QItemSelectionModel::NoUpdate);

    bool sortasc = true;
    QorLVSort(nullptr, lv.get(), 1, sortasc, false, false, 0);
    // Row a rises from position 1 to the top; the same item object moved, and its selection,
    // current state and check mark go with it.
    QCOMPARE(lv->topLevelItem(0), rowA);
    QVERIFY(rowA->isSelected());
    QCOMPARE(lv->currentItem(), rowA);
    QCOMPARE(rowA->checkState(0), Qt::Checked);
    // The sort selects no further rows.
    QCOMPARE(lv->selectedItems().size(), 1);
}

// The low part of sortcode picks the column: 1 is the caption (column 0) and 2 is column 1. Adding
// SortDescendingFlag negates the result.
void TestQorLVSort::comparisons_data()
{
    QTest::addColumn<QString>("comparison");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<int>("sortcode");
    QTest::addColumn<int>("expected");

    const int desc = SortDescendingFlag;
    QTest::newRow("text ascending") << "text" << "a" << "b" << 2 << -1;
    QTest::newRow("text descending reverses") << "text" << "a" << "b" << 2 + desc << 1;
    // Captions row0 and row1 are compared, not the cells b and a, so the result is -1.
    QTest::newRow("code 1 is the caption") << "text" << "b" << "a" << 1 << -1;
    // A row without the cell sorts before a row that has one, and the flag reverses this.
    QTest::newRow("first lacks the cell") << "text" << kMissing << "a" << 2 << -1;
    QTest::newRow("lacking reverses too") << "text" << kMissing << "a" << 2 + desc << 1;
    QTest::newRow("second lacks the cell") << "number" << "5" << kMissing << 2 << 1;
    QTest::newRow("both lack the cell") << "date" << kMissing << kMissing << 2 << 0;
    QTest::newRow("numbers by value") << "number" << "9" << "10" << 2 << -1;
    // x reads as 0, which is larger than -1.
    QTest::newRow("non-number reads as 0") << "number" << "x" << "-1" << 2 << 1;
    // Compared by value, 2.50 and 2.5 are equal.
    QTest::newRow("equal numbers") << "number" << "2.50" << "2.5" << 2 << 0;
    QTest::newRow("dates equal texts") << "date" << "" << "" << 2 << 0;
    // An empty date sorts before any real date.
    QTest::newRow("dates empty first") << "date" << "" << "01/01/2026" << 2 << -1;
    QTest::newRow("dates empty second") << "date" << "01/01/2026" << "" << 2 << 1;
    QTest::newRow("dates earlier first") << "date" << "31/12/2025" << "01/01/2026" << 2 << -1;
    // A date with no time and the same date at 00:00 are the same instant.
    QTest::newRow("dates same instant") << "date" << "01/01/2026" << "01/01/2026 00:00" << 2
                                        << 0;
    // Month 13 does not parse, and here the pair compares as equal.
    QTest::newRow("dates unreadable") << "date" << "01/13/2026" << "01/01/2026" << 2 << 0;
    QTest::newRow("dates descending") << "date" << "31/12/2025" << "01/01/2026" << 2 + desc
                                      << 1;
    // For emptylast, empty comes after text, and otherwise text order applies.
    QTest::newRow("empty last, empty first") << "emptylast" << "" << "a" << 2 << 1;
    QTest::newRow("empty last, empty second") << "emptylast" << "a" << "" << 2 << -1;
    QTest::newRow("empty last, both empty") << "emptylast" << "" << "" << 2 << 0;
    QTest::newRow("empty last, texts") << "emptylast" << "b" << "a" << 2 << 1;
}

void TestQorLVSort::comparisons()
{
    QFETCH(QString, comparison);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(int, sortcode);
    QFETCH(int, expected);

    auto lv = listwithcells(QStringList{first, second});
    const QTreeWidgetItem *a = lv->topLevelItem(0);
    const QTreeWidgetItem *b = lv->topLevelItem(1);
    int result = 0;
    if (comparison == QLatin1String("text"))
        result = comparetextitems(a, b, sortcode);
    else if (comparison == QLatin1String("number"))
        result = comparenumberitems(a, b, sortcode);
    else if (comparison == QLatin1String("date"))
        result = comparedateitems(a, b, sortcode);
    else
        result = compareemptylastitems(a, b, sortcode);
    // Only the sign of the result is checked, so any magnitude passes.
    QCOMPARE((result > 0) - (result < 0), expected);
}

QTEST_MAIN(TestQorLVSort)
#include "tst_qorlvsort.moc"
