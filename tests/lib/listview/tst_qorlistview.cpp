// List-view access, column fitting and the delimited export.

#include "common/lib/qorlistview.h"
#include "common/lib/qortext.h"
#include "tests/support/qortestdata.h"

#include <QFile>
#include <QHeaderView>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace QorLib;

namespace {

// Marks a column expected to be hidden (width 0).
constexpr const char *kHidden = "-";

// Builds a flat QTreeWidget; each item gets the widget as parent and belongs to it, and rows may
// be shorter or longer than the captions.
std::unique_ptr<QTreeWidget> listview(const QStringList &captions,
                                      const QList<QStringList> &rows)
{
    auto lv = std::make_unique<QTreeWidget>();
    lv->setRootIsDecorated(false);
    lv->setColumnCount(captions.size());
    lv->setHeaderLabels(captions);
    for (const QStringList &row : rows)
        new QTreeWidgetItem(lv.get(), row);
    return lv;
}

// Convenience overload for literal captions and rows.
std::unique_ptr<QTreeWidget> listview(std::initializer_list<const char *> captions,
                                      std::initializer_list<std::initializer_list<const char *>> rows)
{
    QList<QStringList> texts;
    for (const auto &row : rows)
        texts << textList(row);
    return listview(textList(captions), texts);
}

// 120 rows; the widest texts of columns 0 and 3 lie at rows 5 and 100.
std::unique_ptr<QTreeWidget> widthfixture()
{
    QList<QStringList> rows;
    for (int row = 0; row < 120; ++row)
        rows << QStringList{QStringLiteral("item"), QStringLiteral("12"),
                            QStringLiteral("2026-01-01"), QString()};
    rows[5][0] = QStringLiteral("a wider caption text");
    rows[100][0] = QStringLiteral("the widest caption of all rows here");
    rows[100][3] = QStringLiteral("a much longer note");
    auto lv = listview(textList({ "Name", "Size in bytes", "Date", "Note" }), rows);
    // Starting with contents-sized sections and a stretched last section lets fitsColumns check
    // that fitting turns the stretch off.
    for (int column = 0; column < lv->columnCount(); ++column)
        lv->header()->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    lv->header()->setStretchLastSection(true);
    return lv;
}

// Width of a text plus padding of three X advances, capped at 20 pixels: with XXX at 24 pixels the
// padding is 20, with XXX at 18 it is 18.
int expectedwidth(const QTreeWidget *lv, const QString &text)
{
    const QFontMetrics metrics = lv->fontMetrics();
    return metrics.horizontalAdvance(text)
        + std::min(metrics.horizontalAdvance(QStringLiteral("XXX")), 20);
}

// Widths as read back by the library's own accessor, one for each column.
QList<int> widths(const QTreeWidget *lv)
{
    QList<int> result;
    for (int column = 0; column < lv->columnCount(); ++column)
        result << listviewcolumnwidth(lv, column);
    return result;
}

// Reads the export as Latin-1 and splits it on CR LF, dropping the empty piece after the final
// terminator; a file that cannot be opened gives a marker line, so the comparison fails visibly.
QStringList filelines(const QString &name)
{
    QFile file(name);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<cannot open>")};
    QStringList lines = QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestQorListView : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void subitems_data();
    void subitems();
    void setsubitemAppendsMissingOnes();
    void clearKeepsColumns();
    void listOrTreeView_data();
    void listOrTreeView();
    void fitsColumns_data();
    void fitsColumns();
    void fitsCaptionsOfAnEmptyList();
    void hideEmptyIgnoredWhenNothingHasContent();
    void exportsVisibleColumns_data();
    void exportsVisibleColumns();
    void exportUsesListSeparator();
};

void TestQorListView::subitems_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("expected");

    // Sub-item 0 is column 1, so "12" is the first; index 2 is column 3, which the row does not
    // fill.
    QTest::newRow("first sub-item") << 0 << "12";
    QTest::newRow("last sub-item") << 1 << "kb";
    QTest::newRow("beyond the row") << 2 << "";
    // -1 must not reach the caption in column 0.
    QTest::newRow("negative index is not the caption") << -1 << "";
}

void TestQorListView::subitems()
{
    QFETCH(int, index);
    QFETCH(QString, expected);

    auto lv = listview({"Name", "Size", "Unit", "Note"}, {{"file", "12", "kb"}});
    QCOMPARE(getsubitem(lv->topLevelItem(0), index), expected);
    // A null item gives an empty string.
    QCOMPARE(getsubitem(nullptr, index), QString());
}

void TestQorListView::setsubitemAppendsMissingOnes()
{
    QTreeWidgetItem item(QStringList{QStringLiteral("file")});
    // Sub-item 2 is column 3, so the one-column item grows to four columns and the sub-items
    // between stay empty.
    setsubitem(&item, 2, QStringLiteral("note"));
    QCOMPARE(item.columnCount(), 4);
    QCOMPARE(getsubitem(&item, 0), QString());
    QCOMPARE(getsubitem(&item, 2), QStringLiteral("note"));
    QCOMPARE(item.text(0), QStringLiteral("file"));

    setsubitem(&item, 0, QStringLiteral("12"));
    // A negative index or a null item is ignored, and the caption is unchanged.
    setsubitem(&item, -1, QStringLiteral("ignored"));
    setsubitem(nullptr, 0, QStringLiteral("ignored"));
    QCOMPARE(item.text(0), QStringLiteral("file"));
    QCOMPARE(getsubitem(&item, 0), QStringLiteral("12"));
}

void TestQorListView::clearKeepsColumns()
{
    auto lv = listview({"Name", "Date"}, {{"a", "1"}, {"b", "2"}});
    clearlistview(lv.get());
    QCOMPARE(lv->topLevelItemCount(), 0);
    QCOMPARE(lv->columnCount(), 2);
    QCOMPARE(lv->headerItem()->text(1), QStringLiteral("Date"));
    // Updates must be enabled again after clearing.
    QVERIFY(lv->updatesEnabled());
}

void TestQorListView::listOrTreeView_data()
{
    QTest::addColumn<bool>("decorated");
    QTest::addColumn<bool>("headerHidden");
    QTest::addColumn<bool>("isList");

    // Only a decorated tree without a header counts as a tree view; every other mix counts as a
    // list, and istreeview is always the opposite of islistview.
    QTest::newRow("Qt defaults") << true << false << true;
    QTest::newRow("flat rows") << false << false << true;
    QTest::newRow("flat rows without header") << false << true << true;
    QTest::newRow("tree without header") << true << true << false;
}

void TestQorListView::listOrTreeView()
{
    QFETCH(bool, decorated);
    QFETCH(bool, headerHidden);
    QFETCH(bool, isList);

    QTreeWidget tree;
    tree.setRootIsDecorated(decorated);
    tree.setHeaderHidden(headerHidden);
    QCOMPARE(islistview(&tree), isList);
    QCOMPARE(istreeview(&tree), !isList);
}

void TestQorListView::fitsColumns_data()
{
    QTest::addColumn<int>("selected");
    QTest::addColumn<bool>("usecaptions");
    QTest::addColumn<bool>("hideempty");
    QTest::addColumn<QStringList>("hidecols");
    QTest::addColumn<QString>("checkboxes");
    QTest::addColumn<QStringList>("widest");

    const QStringList none = textList({ "<none>" });
    // With nothing selected, row 5 is measured but row 100 is not, so column 0 fits row 5's text,
    // and column 3, empty in the measured rows, is hidden.
    QTest::newRow("empty column near the selection hidden")
        << -1 << true << true << none << QString()
        << textList({ "a wider caption text", "Size in bytes", "2026-01-01", kHidden });
    // Selecting row 100 brings it into the measured rows, so column 0 fits its text and column 3
    // has content to show.
    QTest::newRow("the window follows the selected row")
        << 100 << true << true << none << QString()
        << textList({ "the widest caption of all rows here", "Size in bytes", "2026-01-01",
               "a much longer note" });
    // Listing column 1 hides it, and hideempty no longer hides column 3, which fits its caption
    // "Note".
    QTest::newRow("listed columns hidden instead of empty ones")
        << -1 << true << true << textList({ "1" }) << QString()
        << textList({ "a wider caption text", kHidden, "2026-01-01", "Note" });
    // Without captions, column 1 fits "12", and the empty column 3 keeps only the padding, since
    // hideempty is off.
    QTest::newRow("captions not measured")
        << -1 << false << false << none << QString()
        << textList({ "a wider caption text", "12", "2026-01-01", "" });
    // Check boxes on the items add the width of "XX" to column 0.
    QTest::newRow("check boxes widen the caption column")
        << -1 << true << false << none << QStringLiteral("items")
        << textList({ "a wider caption text", "Size in bytes", "2026-01-01", "Note" });
    // The CheckBoxes property alone widens column 0 the same way.
    QTest::newRow("a list marked as showing check boxes")
        << -1 << true << false << none << QStringLiteral("property")
        << textList({ "a wider caption text", "Size in bytes", "2026-01-01", "Note" });
}

void TestQorListView::fitsColumns()
{
    QFETCH(int, selected);
    QFETCH(bool, usecaptions);
    QFETCH(bool, hideempty);
    QFETCH(QStringList, hidecols);
    QFETCH(QString, checkboxes);
    QFETCH(QStringList, widest);

    auto lv = widthfixture();
    if (selected >= 0)
        lv->topLevelItem(selected)->setSelected(true);
    for (int row = 0; checkboxes == QLatin1String("items") && row < lv->topLevelItemCount(); ++row)
        lv->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
    if (checkboxes == QLatin1String("property"))
        lv->setProperty("CheckBoxes", true);
    const bool usehidecols = hidecols != textList({ "<none>" });
    Setlistviewwidths(lv.get(), usecaptions, hideempty, usehidecols ? &hidecols : nullptr);

    QList<int> expected;
    for (const QString &text : widest)
        expected << (text == QLatin1String(kHidden) ? 0 : expectedwidth(lv.get(), text));
    if (!checkboxes.isEmpty())
        expected[0] += lv->fontMetrics().horizontalAdvance(QStringLiteral("XX"));
    QCOMPARE(widths(lv.get()), expected);
    // The last column must no longer stretch past its fitted width.
    QVERIFY(!lv->header()->stretchLastSection());
}

void TestQorListView::fitsCaptionsOfAnEmptyList()
{
    auto lv = listview({"Name", "Size", "Date"}, {});
    const QStringList hidecols = textList({ "2" });
    // An empty list still fits its captions, and the listed column 2 is hidden.
    Setlistviewwidths(lv.get(), true, false, &hidecols);
    QCOMPARE(widths(lv.get()),
             (QList<int>{expectedwidth(lv.get(), QStringLiteral("Name")), expectedwidth(lv.get(), QStringLiteral("Size")), 0}));

    auto untouched = listview({"Name", "Size"}, {});
    untouched->setColumnWidth(0, 77);
    // With no rows and captions not measured there is nothing to fit, so a width set by hand
    // stays.
    Setlistviewwidths(untouched.get(), false, true, nullptr);
    QCOMPARE(untouched->columnWidth(0), 77);
}

void TestQorListView::hideEmptyIgnoredWhenNothingHasContent()
{
    auto lv = listview({"Name", "Size"}, {{"", ""}, {"", ""}});
    // Hiding every empty column would hide them all, so none is hidden and the captions decide the
    // widths.
    Setlistviewwidths(lv.get(), true, true, nullptr);
    QCOMPARE(widths(lv.get()),
             (QList<int>{expectedwidth(lv.get(), QStringLiteral("Name")), expectedwidth(lv.get(), QStringLiteral("Size"))}));
}

void TestQorListView::exportsVisibleColumns_data()
{
    QTest::addColumn<int>("hiddenColumn");
    QTest::addColumn<QChar>("delimiter");
    QTest::addColumn<bool>("sortrows");
    QTest::addColumn<QStringList>("expected");

    // The hidden Date column is left out; caption-column texts are quoted, other fields only when
    // they hold the delimiter; short rows end early and an extra fifth field is still written.
    QTest::newRow("a column of width 0 left out")
        << 2 << QChar(QLatin1Char(',')) << false
        << textList({ "Name,Size,Note", "\"gamma\",3", "\"alpha\",12,x", "\"Beta\",7,\"has,comma\"",
               "\"delta\",1,n,extra" });
    // With the caption column hidden, no field is quoted.
    QTest::newRow("caption column hidden") << 0 << QChar(QLatin1Char(',')) << false
                                           << textList({ "Size,Date,Note", "3", "12,2026-01-01,x",
                                                  "7,2025-05-05,\"has,comma\"", "1,2024,n,extra" });
    // With ';' as delimiter the comma needs no quotes; rows sort ignoring case (alpha, Beta,
    // delta, gamma) while the caption line stays first, and -1 hides no column.
    QTest::newRow("rows sorted ignoring case")
        << -1 << QChar(QLatin1Char(';')) << true
        << textList({ "Name;Size;Date;Note", "\"alpha\";12;2026-01-01;x",
               "\"Beta\";7;2025-05-05;has,comma", "\"delta\";1;2024;n;extra", "\"gamma\";3" });
}

void TestQorListView::exportsVisibleColumns()
{
    QFETCH(int, hiddenColumn);
    QFETCH(QChar, delimiter);
    QFETCH(bool, sortrows);
    QFETCH(QStringList, expected);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    auto lv = listview({"Name", "Size", "Date", "Note"},
                       {{"gamma", "3"},
                        {"alpha", "12", "2026-01-01", "x"},
                        {"Beta", "7", "2025-05-05", "has,comma"},
                        {"delta", "1", "2024", "n", "extra"}});
    // A width of 0 is what marks a column as hidden for the export.
    setlistviewcolumnwidth(lv.get(), hiddenColumn, 0);
    const QString name = dir.filePath(QStringLiteral("export.csv"));
    savelistviewcsv(lv.get(), name, delimiter, sortrows);
    QCOMPARE(filelines(name), expected);
}

void TestQorListView::exportUsesListSeparator()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QChar saved = QorFormatsettings.ListSeparator;
    QorFormatsettings.ListSeparator = QLatin1Char(';');
    auto lv = listview({"Name", "Size"}, {{"b", "2"}, {"a", "1"}});
    const QString name = dir.filePath(QStringLiteral("export.txt"));
    savelistviewcsv(lv.get(), name);
    // Restored before the comparison, so a failing check cannot leave the separator changed for
    // later tests.
    QorFormatsettings.ListSeparator = saved;
    // Without arguments the delimiter is the list separator at the time of the call, and the rows
    // keep their order.
    QCOMPARE(filelines(name), (textList({ "Name;Size", "\"b\";2", "\"a\";1" })));
}

// Widgets need a full application object, unlike the GUI-less mains of the file tests.
QTEST_MAIN(TestQorListView)
#include "tst_qorlistview.moc"
