// The largest values of a list view as the bars of a chart.

#include "common/lib/chart/qorlistviewchart.h"
#include "tests/support/qortestdata.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLineSeries>
#include <QTest>
#include <QTreeWidget>
#include <QValueAxis>

#include <memory>

using QorLib::listviewtochart;

namespace {

// Rows of "label;value;kind" texts; a list view with the columns Name, Value, Kind.
std::unique_ptr<QTreeWidget> listof(const QStringList &rows)
{
    // The tree widget owns every item built with it as parent, so the bare new below needs no
    // delete. Splitting on ';' gives one text per column, and a row such as "a;5" leaves the Kind
    // column empty.
    auto lv = std::make_unique<QTreeWidget>();
    lv->setHeaderLabels(textList({"Name", "Value", "Kind"}));
    for (const QString &row : rows)
        new QTreeWidgetItem(lv.get(), row.split(QLatin1Char(';')));
    return lv;
}

// The chart starts with one empty bar series, because listviewtochart only fills charts that
// already hold one (see chartWithoutBarSeriesIsLeftAlone).
std::unique_ptr<QChart> barchart()
{
    auto chart = std::make_unique<QChart>();
    chart->addSeries(new QBarSeries);
    return chart;
}

// The cast holds only for charts whose first series is a bar series, as barchart makes.
QBarSeries *seriesof(const QChart *chart)
{
    return static_cast<QBarSeries *>(chart->series().constFirst());
}

// The bars as "label=value", the label without the marks that keep repeated labels apart.
QStringList barsof(const QChart *chart)
{
    QStringList bars;
    const QList<QBarSet *> sets = seriesof(chart)->barSets();
    // An empty list view leaves no bar set at all, which reads here as no bars.
    if (sets.isEmpty())
        return bars;
    // Labels are matched to values by index through the category axis. Without that axis every
    // label is empty and only the values are compared.
    auto *axis = qobject_cast<QBarCategoryAxis *>(chart->axes(Qt::Horizontal).value(0));
    const QStringList labels = axis ? axis->categories() : QStringList();
    // Only the first bar set is read, and secondFillingReplacesTheFirst checks that there is just
    // one.
    for (int i = 0; i < sets.constFirst()->count(); ++i) {
        QString label = labels.value(i);
        label.remove(QChar(0x200B));
        // QString::number prints 80.0 as 80 and 2.25 as 2.25, so the expected strings carry no
        // trailing zeros.
        bars << label + QLatin1Char('=') + QString::number(sets.constFirst()->at(i));
    }
    return bars;
}

} // namespace

// Each slot is a Qt Test case. A slot ending in _data supplies rows, and its namesake runs once
// per row.
class TestListViewChart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void barsAreTheLargestValues_data();
    void barsAreTheLargestValues();
    void titlesAndAxes();
    void valueAxisTicks_data();
    void valueAxisTicks();
    void chartWithoutBarSeriesIsLeftAlone();
    void secondFillingReplacesTheFirst();
    void dateLabelsAreWholeAndLeanOnlyWithoutRoom_data();
    void dateLabelsAreWholeAndLeanOnlyWithoutRoom();
};

void TestListViewChart::barsAreTheLargestValues_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("filtercol");
    QTest::addColumn<QString>("filtervalue");
    QTest::addColumn<int>("topcount");
    QTest::addColumn<QStringList>("bars");

    // Sorted, the values run 80, 60, 40, 20, 7, 5, 3, 2. The top five are b, d, f, h and c, and
    // the rest, 5 + 3 + 2 = 10, becomes the Others bar.
    const QStringList eight = textList({"a;5", "b;80", "c;7", "d;60", "e;3", "f;40", "g;2", "h;20"});
    QTest::newRow("top 5 of 8, the rest as Others") << eight << -1 << QString() << 5
        << textList({"b=80", "d=60", "f=40", "h=20", "c=7", "Others=10"});
    // The three values left after the top five sum to 0, so no Others bar is added.
    QTest::newRow("the rest all 0: no Others")
        << textList({"a;1", "b;2", "c;3", "d;4", "e;5", "f;0", "g;0", "h;0"}) << -1 << QString() << 5
        << textList({"e=5", "d=4", "c=3", "b=2", "a=1"});
    // A limit larger than the row count draws every row, largest first.
    QTest::newRow("all bars fit") << eight.mid(0, 3) << -1 << QString() << 15
        << textList({"b=80", "c=7", "a=5"});
    // Ignoring case, Cherry, banana, apple is descending order. A case-sensitive order would put
    // Cherry last.
    QTest::newRow("equal values: labels descending, case ignored")
        << textList({"apple;4", "Cherry;4", "banana;4", "date;9"}) << -1 << QString() << 10
        << textList({"date=9", "Cherry=4", "banana=4", "apple=4"});
    // Both x and the empty text count as 0, and the tie between c and a falls back to descending
    // label order.
    QTest::newRow("non-numbers count 0") << textList({"a;x", "b;3", "c;"}) << -1 << QString() << 10
        << textList({"b=3", "c=0", "a=0"});
    QTest::newRow("labels trimmed") << textList({"  a  ;2"}) << -1 << QString() << 10
        << textList({"a=2"});
    // Two rows labelled a stay two separate bars, ordered by value.
    QTest::newRow("repeated labels are separate bars") << textList({"a;2", "a;3"}) << -1 << QString()
        << 10 << textList({"a=3", "a=2"});
    // Only rows whose column 2 reads tool are kept. d, whose Kind is Tool, is dropped, so the
    // match is case-sensitive.
    QTest::newRow("filter on a column")
        << textList({"a;1;tool", "b;2;program", "c;3;tool", "d;4;Tool"}) << 2 << QStringLiteral("tool")
        << 10 << textList({"c=3", "a=1"});
    QTest::newRow("no rows: an empty chart") << QStringList() << -1 << QString() << 15
        << QStringList();
    // With a limit of 0 no row gets its own bar, and the whole sum 1 + 2 = 3 goes to Others.
    QTest::newRow("no bars wanted: all in Others") << textList({"a;1", "b;2"}) << -1 << QString() << 0
        << textList({"Others=3"});
}

void TestListViewChart::barsAreTheLargestValues()
{
    QFETCH(QStringList, rows);
    QFETCH(int, filtercol);
    QFETCH(QString, filtervalue);
    QFETCH(int, topcount);
    QFETCH(QStringList, bars);
    auto lv = listof(rows);
    auto chart = barchart();
    // After the list view come the filter column (-1 keeps every row), the label column 0, the
    // value column 1 and the filter text. Next are the three titles, here all empty, and last the
    // bar limit.
    listviewtochart(chart.get(), lv.get(), filtercol, 0, 1, filtervalue, QString(), QString(),
        QString(), topcount);
    QCOMPARE(barsof(chart.get()), bars);
}

void TestListViewChart::titlesAndAxes()
{
    auto lv = listof(textList({"a;12.5", "b;-3"}));
    auto chart = barchart();
    listviewtochart(chart.get(), lv.get(), -1, 0, 1, QString(), QStringLiteral("Program"),
        QStringLiteral("Occurs"), QStringLiteral("Install New Software"), 15);
    // The three title arguments set, in order, the horizontal axis title, the value axis title and
    // the chart title.
    QCOMPARE(chart->title(), QStringLiteral("Install New Software"));
    QCOMPARE(chart->axes(Qt::Horizontal).value(0)->titleText(), QStringLiteral("Program"));
    const auto *values = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(values);
    QCOMPARE(values->titleText(), QStringLiteral("Occurs"));
    // Only that the range contains -3 and 12.5 is required. Any outward rounding of the ends
    // passes, but the axis must reach below 0 for the negative value.
    QVERIFY2(values->min() <= -3 && values->max() >= 12.5,
        qPrintable(QStringLiteral("%1..%2").arg(values->min()).arg(values->max())));
}

void TestListViewChart::valueAxisTicks_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("ticks");

    // Values 3, 2 and 2 have a maximum of 3, so the axis runs from 0 to 3 with four ticks, one per
    // whole number.
    QTest::newRow("counts: a tick at each") << textList({"a;3", "b;2", "c;2"})
        << QStringLiteral("%.0f") << 4;
    QTest::newRow("a single 1") << textList({"a;1"}) << QStringLiteral("%.0f") << 2;
    // An empty list still gets an axis from 0 to 1 with two ticks.
    QTest::newRow("no rows") << QStringList() << QStringLiteral("%.0f") << 2;
    // Fractional values switch the labels to two decimals. A ticks value of -1 skips the tick and
    // range checks below.
    QTest::newRow("sums with decimals") << textList({"a;2.25", "b;4.5"}) << QStringLiteral("%.2f")
        << -1;
}

void TestListViewChart::valueAxisTicks()
{
    QFETCH(QStringList, rows);
    QFETCH(QString, format);
    QFETCH(int, ticks);
    auto lv = listof(rows);
    auto chart = barchart();
    listviewtochart(chart.get(), lv.get(), -1, 0, 1, QString(), QString(), QString(), QString(), 15);
    const auto *values = qobject_cast<QValueAxis *>(chart->axes(Qt::Vertical).value(0));
    QVERIFY(values);
    QCOMPARE(values->labelFormat(), format);
    // A tick count equal to max + 1, with a minimum of 0, means one tick per whole number.
    if (ticks > 0) {
        QCOMPARE(values->tickCount(), ticks);
        QCOMPARE(values->min(), 0.0);
        QCOMPARE(values->max(), double(ticks - 1));
    }
}

void TestListViewChart::chartWithoutBarSeriesIsLeftAlone()
{
    auto lv = listof(textList({"a;1"}));
    // A chart with no series gets nothing from the call, not even the title passed in.
    QChart empty;
    listviewtochart(&empty, lv.get(), -1, 0, 1, QString(), QString(), QString(), QStringLiteral("T"), 5);
    QVERIFY(empty.series().isEmpty());
    QVERIFY(empty.title().isEmpty());

    // A chart whose only series is not a bar series must keep that series' single point.
    QChart lines;
    auto *line = new QLineSeries;
    line->append(1, 1);
    lines.addSeries(line);
    listviewtochart(&lines, lv.get(), -1, 0, 1, QString(), QString(), QString(), QStringLiteral("T"), 5);
    QCOMPARE(line->count(), 1);
    // A null chart must simply be ignored; the case passes as long as this call returns.
    listviewtochart(nullptr, lv.get(), -1, 0, 1, QString(), QString(), QString(), QString(), 5);
}

void TestListViewChart::secondFillingReplacesTheFirst()
{
    auto chart = barchart();
    auto first = listof(textList({"a;1", "b;2", "c;3"}));
    listviewtochart(chart.get(), first.get(), -1, 0, 1, QString(), QString(), QString(), QString(), 5);
    auto second = listof(textList({"x;9"}));
    // Filling the same chart again must replace the first result. It must leave one bar set and
    // one axis each way, not add to them.
    listviewtochart(chart.get(), second.get(), -1, 0, 1, QString(), QString(), QString(), QString(), 5);
    QCOMPARE(barsof(chart.get()), textList({"x=9"}));
    QCOMPARE(seriesof(chart.get())->barSets().size(), 1);
    QCOMPARE(chart->axes(Qt::Horizontal).size(), 1);
    QCOMPARE(chart->axes(Qt::Vertical).size(), 1);
}

void TestListViewChart::dateLabelsAreWholeAndLeanOnlyWithoutRoom_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("bars");
    QTest::addColumn<bool>("leaning");
    // Three labels are expected to fit upright in 780 pixels but not in 300, and twelve never fit
    // in 1000.
    QTest::newRow("three dates, room to spare") << 780 << 3 << false;
    QTest::newRow("three dates, a narrow window") << 300 << 3 << true;
    QTest::newRow("twelve dates") << 1000 << 12 << true;
}

// A date and time is shown whole: upright while each fits its bar's room, leaning otherwise,
// and following the window when it is made narrower.
void TestListViewChart::dateLabelsAreWholeAndLeanOnlyWithoutRoom()
{
    QFETCH(int, width);
    QFETCH(int, bars);
    QFETCH(bool, leaning);
    QStringList rows;
    for (int i = 0; i < bars; ++i)
        rows << QStringLiteral("%1/12/2026 08:30:00;%2").arg(i + 1, 2, 10, QLatin1Char('0')).arg(i + 1);
    auto lv = listof(rows);
    // QChartView takes ownership of the chart, hence release(). The window is exposed before
    // filling so label sizes follow a real width.
    QChartView view(barchart().release());
    view.resize(width, 400);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    listviewtochart(view.chart(), lv.get(), -1, 0, 1, QString(), QStringLiteral("Date"),
        QStringLiteral("Occurs"), QStringLiteral("Install New Software"), 15);
    auto *axis = qobject_cast<QBarCategoryAxis *>(view.chart()->axes(Qt::Horizontal).value(0));
    QVERIFY(axis);
    // Labels are never cut short with an ellipsis.
    QVERIFY(!axis->truncateLabels());
    // The axis settles the angle during layout, which may run after listviewtochart returns, so
    // the comparison is retried.
    QTRY_COMPARE(axis->labelsAngle() != 0, leaning);
    if (leaning)
        return;
    // A third of a width that fit must make the same labels lean, without filling the chart again.
    view.resize(width / 3, 400);
    QTRY_VERIFY(axis->labelsAngle() != 0);
}

QTEST_MAIN(TestListViewChart)
#include "tst_listviewchart.moc"
