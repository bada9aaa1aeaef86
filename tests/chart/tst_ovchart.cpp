// The chart window: grouping a list view's rows by one column into a table and a bar chart.

#include "common/dialogs/tlabelededit.h"
#include "installer/chart/ovchart.h"
#include "tests/support/qortestdata.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QHeaderView>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTreeWidget>
#include <QValueAxis>

#include <memory>

using Kelmora::Tovchartfm;

namespace {

// qFatal stops the whole run when the child is missing, so a renamed control fails at once instead
// of giving a null pointer.
template <typename T> T *named(const QWidget *window, const char *name)
{
    auto *found = window->findChild<T *>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// A list view of "caption;sub-item;..." rows under the given column captions.
std::unique_ptr<QTreeWidget> listof(const QStringList &captions, const QStringList &rows)
{
    // The window sees as many columns as there are captions. A row with fewer fields leaves its
    // later columns empty.
    auto lv = std::make_unique<QTreeWidget>();
    lv->setHeaderLabels(captions);
    for (const QString &row : rows)
        new QTreeWidgetItem(lv.get(), row.split(QLatin1Char(';')));
    return lv;
}

// Each line is category=value from the table's first two columns, in the order the table currently
// shows, which is what the sort test compares.
QStringList tablerows(const QTreeWidget *lv)
{
    QStringList rows;
    for (int row = 0; row < lv->topLevelItemCount(); ++row)
        rows << lv->topLevelItem(row)->text(0) + QLatin1Char('=') + lv->topLevelItem(row)->text(1);
    return rows;
}

QStringList itemtexts(const QListWidget *list)
{
    QStringList texts;
    for (int row = 0; row < list->count(); ++row)
        texts << list->item(row)->text();
    return texts;
}

} // namespace

// The tests drive the window through its named controls, as a user would. init builds a new window
// for every test and cleanup destroys it, so no selection, check or mode carries over.
class TestOvChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void makeGroupsTheRows_data();
    void makeGroupsTheRows();
    void barsFollowTheLimit_data();
    void barsFollowTheLimit();
    void makeNeedsItsColumns();
    void oneModeAndOneYColumn();
    void showingAgainListsTheNewColumns();
    void dataTableSortsBothWays();
    void keyboard_data();
    void keyboard();
    void noTitleBeforeTheFirstMake();

private:
    void show(QTreeWidget *lv);
    void click(QCheckBox *box);
    void checky(int row);
    void make(int xcolumn);
    QStringList bars() const;

    std::unique_ptr<Tovchartfm> pWindow;
};

void TestOvChart::init()
{
    pWindow = std::make_unique<Tovchartfm>();
}

void TestOvChart::cleanup()
{
    pWindow.reset();
}

void TestOvChart::show(QTreeWidget *lv)
{
    // Hiding first turns the following call into a full show. After it the column lists match the
    // new list view, as showingAgainListsTheNewColumns expects.
    pWindow->hide();
    pWindow->worklistview = lv;
    // The two trailing spaces must survive, because makeGroupsTheRows expects the chart title with
    // them intact.
    pWindow->worktitlestr = QStringLiteral("Install New Software  ");
    pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
}

void TestOvChart::click(QCheckBox *box)
{
    // The click lands 6 pixels from the left edge, vertically centred, rather than in the middle
    // of the widget.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

void TestOvChart::checky(int row)
{
    // The state is set directly, not by clicking, yet the window still reacts.
    // oneModeAndOneYColumn shows this when the other row becomes unchecked.
    named<QListWidget>(pWindow.get(), "ylb")->item(row)->setCheckState(Qt::Checked);
}

void TestOvChart::make(int xcolumn)
{
    // The current row of Xlb picks the column the rows are grouped by; Make is then pressed with
    // the mouse.
    named<QListWidget>(pWindow.get(), "Xlb")->setCurrentRow(xcolumn);
    QTest::mouseClick(named<QPushButton>(pWindow.get(), "Makebtn"), Qt::LeftButton);
}

QStringList TestOvChart::bars() const
{
    QStringList texts;
    // Unlike the list-view chart test, the labels are read exactly as the axis holds them, with
    // nothing removed.
    const auto *series = static_cast<QBarSeries *>(pWindow->chart()->series().constFirst());
    auto *axis
        = qobject_cast<QBarCategoryAxis *>(pWindow->chart()->axes(Qt::Horizontal).value(0));
    // A missing bar set or category axis counts as no bars.
    if (series->barSets().isEmpty() || !axis)
        return texts;
    const QBarSet *set = series->barSets().constFirst();
    for (int i = 0; i < set->count(); ++i)
        texts << axis->categories().value(i) + QLatin1Char('=') + QString::number(set->at(i));
    return texts;
}

void TestOvChart::makeGroupsTheRows_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("table");
    QTest::addColumn<QStringList>("chart");

    // Grouping ignores case and shows categories upper-cased, so abc, ABC and Abc count 3
    // together.
    QTest::newRow("occurs: abc, ABC and Abc are one category") << QStringLiteral("Occurschk")
        << textList({"abc;1", "ABC;2", "Abc;3", "xyz;4"}) << textList({"ABC=3", "XYZ=1"})
        << textList({"ABC=3", "XYZ=1"});
    // b gives 1.5 + 3 = 4.5 and a gives 2 + 0.25 = 2.25. The table lists categories in order with
    // two decimals, the chart lists values largest first.
    QTest::newRow("sum of") << QStringLiteral("Sumofchk")
        << textList({"b;1.5", "a;2", "b;3", "a;0.25"}) << textList({"A=2.25", "B=4.50"})
        << textList({"B=4.5", "A=2.25"});
    // x, the empty text and n/a each add 0, so B sums to 0 but still gets a row and a bar.
    QTest::newRow("sum of: non-numbers add 0") << QStringLiteral("Sumofchk")
        << textList({"a;x", "a;2", "b;", "b;n/a"}) << textList({"A=2.00", "B=0.00"})
        << textList({"A=2", "B=0"});
    // For A, (1 + 2 + 4) / 3 = 2.333…. The bar reads 2.33 rather than QString::number's 2.33333,
    // so the value drawn is already rounded to two decimals.
    QTest::newRow("average of 1, 2 and 4 is 2.33") << QStringLiteral("Averagechk")
        << textList({"a;1", "a;2", "a;4", "b;5"}) << textList({"A=2.33", "B=5.00"})
        << textList({"B=5", "A=2.33"});
    // An empty list gives no table rows and no bar set.
    QTest::newRow("an empty list: an empty chart") << QStringLiteral("Averagechk") << QStringList()
        << QStringList() << QStringList();
    // Both categories tie at 0, and the chart orders ties by label, descending.
    QTest::newRow("no numbers at all: bars of 0") << QStringLiteral("Sumofchk")
        << textList({"a;x", "b;y"}) << textList({"A=0.00", "B=0.00"}) << textList({"B=0", "A=0"});
}

void TestOvChart::makeGroupsTheRows()
{
    QFETCH(QString, mode);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, table);
    QFETCH(QStringList, chart);
    auto lv = listof(textList({"Name", "Amount"}), rows);
    show(lv.get());
    // mode is the object name of the check box for the aggregation to select.
    click(pWindow->findChild<QCheckBox *>(mode));
    // Row 1 of ylb is the Amount column, and row 0 of Xlb groups by Name.
    checky(1);
    make(0);

    QCOMPARE(tablerows(named<QTreeWidget>(pWindow.get(), "Datalv")), table);
    QCOMPARE(bars(), chart);
    // A successful Make shows the chart view and switches to the chart tab.
    QVERIFY(named<QChartView>(pWindow.get(), "Chart1")->isVisible());
    QCOMPARE(named<QTabWidget>(pWindow.get(), "PageControl1")->currentWidget()->objectName(),
        QStringLiteral("Charttab"));
    QCOMPARE(pWindow->chart()->title(), QStringLiteral("Install New Software  "));
    QCOMPARE(pWindow->chart()->axes(Qt::Horizontal).value(0)->titleText(), QStringLiteral("Name"));
    // Only Occurs gives the value axis a title; the other modes leave it blank.
    QCOMPARE(pWindow->chart()->axes(Qt::Vertical).value(0)->titleText(),
        mode == QLatin1String("Occurschk") ? QStringLiteral("Occurs") : QString());
}

void TestOvChart::barsFollowTheLimit_data()
{
    QTest::addColumn<QString>("maxbars");
    QTest::addColumn<int>("drawn");

    // Item i appears i times, so the counts run from 1 to 20. A limit of 15 draws ITEM20 down to
    // ITEM06, plus Others.
    QTest::newRow("15 of 20, and Others") << QStringLiteral("15") << 16;
    // With a limit of 5 there are five bars, plus Others holding 1 + … + 15 = 120.
    QTest::newRow("5") << QStringLiteral("5") << 6;
    // A limit of 0, like text that is not a number below, falls back to 15.
    QTest::newRow("0 means 15") << QStringLiteral("0") << 16;
    QTest::newRow("not a number means 15") << QStringLiteral("many") << 16;
    // 25 is more than the 20 categories, so every category gets a bar and there is no Others.
    QTest::newRow("all fit") << QStringLiteral("25") << 20;
}

void TestOvChart::barsFollowTheLimit()
{
    QFETCH(QString, maxbars);
    QFETCH(int, drawn);
    QStringList rows;
    // This builds 1 + 2 + … + 20 = 210 rows, so each category's count equals its number.
    for (int i = 1; i <= 20; ++i) {
        for (int n = 0; n < i; ++n)
            rows << QStringLiteral("item%1").arg(i, 2, 10, QLatin1Char('0'));
    }
    auto lv = listof(textList({"Name"}), rows);
    show(lv.get());
    // The Max. Bars limit is typed as text, which is why non-numeric text can be tested.
    named<TLabeledEdit>(pWindow.get(), "Maxbarsed")->setText(maxbars);
    make(0);

    const QStringList drawnbars = bars();
    QCOMPARE(drawnbars.size(), drawn);
    // The largest category comes first whatever the limit.
    QCOMPARE(drawnbars.constFirst(), QStringLiteral("ITEM20=20"));
    // Only the 16- and 6-bar cases have an Others bar to check.
    if (drawn <= 20)
        return;
    const int shown = drawn - 1;
    // Others holds the counts of the categories 1 .. 20 - shown.
    const int rest = (20 - shown) * (20 - shown + 1) / 2;
    // For a limit of 15, shown is 15, and (20 - 15) * (20 - 15 + 1) / 2 = 15, the counts 1 to 5.
    QCOMPARE(drawnbars.constLast(), QStringLiteral("Others=%1").arg(rest));
}

void TestOvChart::makeNeedsItsColumns()
{
    auto lv = listof(textList({"Name", "Amount"}), textList({"a;1"}));
    show(lv.get());
    auto *data = named<QTreeWidget>(pWindow.get(), "Datalv");
    // Make with no X column chosen must do nothing: no table rows, and the chart stays hidden.
    QTest::mouseClick(named<QPushButton>(pWindow.get(), "Makebtn"), Qt::LeftButton);
    QCOMPARE(data->topLevelItemCount(), 0);
    QVERIFY(!named<QChartView>(pWindow.get(), "Chart1")->isVisible());

    // Sum of needs a Y column. With an X column but none checked, Make again does nothing, sends
    // the focus to the Sum of box and stays on the selection tab.
    click(named<QCheckBox>(pWindow.get(), "Sumofchk"));
    make(0);
    QCOMPARE(data->topLevelItemCount(), 0);
    QCOMPARE(QApplication::focusWidget(), named<QCheckBox>(pWindow.get(), "Sumofchk"));
    QCOMPARE(named<QTabWidget>(pWindow.get(), "PageControl1")->currentWidget()->objectName(),
        QStringLiteral("Selecttab"));
}

void TestOvChart::oneModeAndOneYColumn()
{
    auto lv = listof(textList({"Name", "Amount", "Count"}), textList({"a;1;2"}));
    show(lv.get());
    auto *occurs = named<QCheckBox>(pWindow.get(), "Occurschk");
    auto *sumof = named<QCheckBox>(pWindow.get(), "Sumofchk");
    auto *average = named<QCheckBox>(pWindow.get(), "Averagechk");
    // The three boxes become a string of 1s and 0s, in the order Occurs, Sum of, Average.
    const auto checked = [&] {
        return QString::number(occurs->isChecked()) + QString::number(sumof->isChecked())
            + QString::number(average->isChecked());
    };
    // Occurs starts checked.
    QCOMPARE(checked(), QStringLiteral("100"));
    click(average);
    QCOMPARE(checked(), QStringLiteral("001"));
    // Clicking the only checked mode does not uncheck it.
    click(average);
    QCOMPARE(checked(), QStringLiteral("001"));
    click(sumof);
    QCOMPARE(checked(), QStringLiteral("010"));

    auto *ylb = named<QListWidget>(pWindow.get(), "ylb");
    checky(1);
    checky(2);
    // Checking a second Y column unchecks the first, so only column 2, Count, is summed and the
    // table shows A=2.00.
    QCOMPARE(ylb->item(1)->checkState(), Qt::Unchecked);
    QCOMPARE(ylb->item(2)->checkState(), Qt::Checked);
    make(0);
    QCOMPARE(tablerows(named<QTreeWidget>(pWindow.get(), "Datalv")), textList({"A=2.00"}));
}

void TestOvChart::showingAgainListsTheNewColumns()
{
    auto first = listof(textList({"Name", "Date"}), textList({"a;1"}));
    show(first.get());
    // The check made for the first list view must not survive showing the second.
    checky(1);
    auto second = listof(textList({"Program", "Size", "Owner"}), textList({"b;2;c"}));
    show(second.get());
    const QStringList captions = textList({"Program", "Size", "Owner"});
    QCOMPARE(itemtexts(named<QListWidget>(pWindow.get(), "Xlb")), captions);
    auto *ylb = named<QListWidget>(pWindow.get(), "ylb");
    QCOMPARE(itemtexts(ylb), captions);
    for (int row = 0; row < ylb->count(); ++row)
        QCOMPARE(ylb->item(row)->checkState(), Qt::Unchecked);
    // Showing again goes back to the selection tab.
    QCOMPARE(named<QTabWidget>(pWindow.get(), "PageControl1")->currentWidget()->objectName(),
        QStringLiteral("Selecttab"));
}

void TestOvChart::dataTableSortsBothWays()
{
    // The default Occurs mode counts a=2, b=1 and c=3, and Make needs no Y column for it.
    auto lv = listof(textList({"Name"}), textList({"b", "a", "a", "c", "c", "c"}));
    show(lv.get());
    make(0);
    auto *data = named<QTreeWidget>(pWindow.get(), "Datalv");
    // The table first lists categories in ascending order.
    QCOMPARE(tablerows(data), textList({"A=2", "B=1", "C=3"}));
    // The table's tab is made current so its header is visible and can receive the clicks.
    named<QTabWidget>(pWindow.get(), "PageControl1")->setCurrentWidget(data->parentWidget());
    QHeaderView *header = data->header();
    // The point lies 5 pixels inside the second header section, the value column.
    const QPoint ycolumn(header->sectionViewportPosition(1) + 5, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, ycolumn);
    // The first click sorts by value descending, the second ascending.
    QCOMPARE(tablerows(data), textList({"C=3", "A=2", "B=1"}));
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, ycolumn);
    QCOMPARE(tablerows(data), textList({"B=1", "A=2", "C=3"}));
}

// Enter makes the chart wherever the focus is, except on a button, which takes Enter itself; Esc
// closes the window.
void TestOvChart::keyboard_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("focus");
    QTest::addColumn<QString>("maxbars");
    QTest::addColumn<int>("key");
    // The bars drawn, -1 for none, or -2 when the window closed.
    QTest::addColumn<int>("drawn");

    // The list has three categories, so three bars are expected whenever Make runs with the limit
    // of 15.
    QTest::newRow("Enter on the X list makes the chart")
        << QStringLiteral("Selecttab") << QStringLiteral("Xlb") << QStringLiteral("15")
        << int(Qt::Key_Return) << 3;
    QTest::newRow("keypad Enter on a mode box makes the chart")
        << QStringLiteral("Selecttab") << QStringLiteral("Occurschk") << QStringLiteral("15")
        << int(Qt::Key_Enter) << 3;
    // A limit of 1 gives one bar plus Others.
    QTest::newRow("Enter in Max. Bars draws the new limit")
        << QStringLiteral("Datasourcetab") << QStringLiteral("Maxbarsed") << QStringLiteral("1")
        << int(Qt::Key_Return) << 2;
    // Make takes Enter itself, with the same result as the default action.
    QTest::newRow("Enter on Make makes the chart")
        << QStringLiteral("Selecttab") << QStringLiteral("Makebtn") << QStringLiteral("15")
        << int(Qt::Key_Return) << 3;
    // On Close, Enter presses Close instead of making the chart.
    QTest::newRow("Enter on Close closes")
        << QStringLiteral("Selecttab") << QStringLiteral("Closebtn") << QStringLiteral("15")
        << int(Qt::Key_Return) << -2;
    QTest::newRow("Esc closes") << QStringLiteral("Selecttab") << QStringLiteral("Xlb")
                                << QStringLiteral("15") << int(Qt::Key_Escape) << -2;
    QTest::newRow("Esc in Max. Bars closes")
        << QStringLiteral("Datasourcetab") << QStringLiteral("Maxbarsed") << QStringLiteral("15")
        << int(Qt::Key_Escape) << -2;
}

void TestOvChart::keyboard()
{
    QFETCH(QString, page);
    QFETCH(QString, focus);
    QFETCH(QString, maxbars);
    QFETCH(int, key);
    QFETCH(int, drawn);
    // a, b and c occur 1, 2 and 3 times: three categories.
    auto lv = listof(textList({"Name"}), textList({"a", "b", "b", "c", "c", "c"}));
    show(lv.get());
    // Make must be the window's default button.
    QVERIFY(named<QPushButton>(pWindow.get(), "Makebtn")->isDefault());
    named<QListWidget>(pWindow.get(), "Xlb")->setCurrentRow(0);
    named<TLabeledEdit>(pWindow.get(), "Maxbarsed")->setText(maxbars);
    auto *pages = named<QTabWidget>(pWindow.get(), "PageControl1");
    pages->setCurrentWidget(pWindow->findChild<QWidget *>(page));
    // Key presses reach the focus widget only in an active window, so activation is awaited before
    // focusing.
    pWindow->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pWindow.get()));
    QWidget *target = pWindow->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus();
    // Focus arrives through events, so the check waits until it lands.
    QTRY_COMPARE(QApplication::focusWidget(), target);

    // Keypad Enter carries KeypadModifier, as a real keypad key would.
    QTest::keyClick(
        target, Qt::Key(key), key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier);
    if (drawn == -2) {
        // When the window has closed, only its being hidden is checked.
        QVERIFY(!pWindow->isVisible());
        return;
    }
    QVERIFY(pWindow->isVisible());
    QCOMPARE(bars().size(), drawn);
    // Every case that draws must end on the chart tab.
    QCOMPARE(pages->currentWidget()->objectName(), QStringLiteral("Charttab"));
}

// A chart made for no window has no title, never a component's name.
void TestOvChart::noTitleBeforeTheFirstMake()
{
    auto lv = listof(textList({"Name"}), textList({"a"}));
    // Unlike show(), this leaves worktitlestr unset on the new window.
    pWindow->worklistview = lv.get();
    pWindow->show();
    QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
    // Before Make the chart already exists but has no title.
    QCOMPARE(pWindow->chart()->title(), QString());
    make(0);
    QCOMPARE(pWindow->chart()->title(), QString());
    // The value axis still gets the Occurs title of the default mode.
    QCOMPARE(pWindow->chart()->axes(Qt::Vertical).value(0)->titleText(), QStringLiteral("Occurs"));
}

QTEST_MAIN(TestOvChart)
#include "tst_ovchart.moc"
