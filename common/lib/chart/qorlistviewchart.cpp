#include "qorlistviewchart.h"

#include "common/lib/qorlistview.h"
#include "common/lib/qortext.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QFontMetricsF>
#include <QSet>
#include <QTreeWidget>
#include <QValueAxis>

#include <algorithm>
#include <cmath>
#include <vector>

namespace QorLib {

namespace {

struct TChartPoint {
    QString label;
    double value;
};

// Bottom labels lean once this many bars would crowd them, or when one is wider than its bar's
// room (the plot is not laid out yet when the chart is first filled).
constexpr int UprightLabelLimit = 8;
constexpr int LeaningLabelAngle = -45;
constexpr double LabelGap = 8;
const char *const LabelsFitted = "qorLabelsFitted";
// Dark enough to stand out from the white plot by more than 3:1 (7:1).
const QColor BarColour(0x1D, 0x5A, 0x9A);
// Up to this range of whole numbers the value axis has a tick at each one.
constexpr double MaxUnitTicks = 10;
const QString DecimalLabels = QStringLiteral("%.2f");

std::vector<TChartPoint> collectpoints(const QTreeWidget *lv, int filtercol, int labelcol,
    int valuecol, const QString &filtervalue)
{
    std::vector<TChartPoint> points;
    if (!lv)
        return points;
    for (int row = 0; row < lv->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = lv->topLevelItem(row);
        if (filtercol >= 0 && getcolumntext(item, filtercol) != filtervalue)
            continue;
        points.push_back({getcolumntext(item, labelcol).trimmed(),
            xstrtofloat(getcolumntext(item, valuecol))});
    }
    return points;
}

// Largest first; equal values in descending order of their labels, letter case ignored.
void rankpoints(std::vector<TChartPoint> &points)
{
    std::stable_sort(points.begin(), points.end(), [](const TChartPoint &a, const TChartPoint &b) {
        if (a.value != b.value)
            return a.value > b.value;
        return a.label.compare(b.label, Qt::CaseInsensitive) > 0;
    });
}

// The category axis holds each text once, while two bars may carry the same label; a repeat gets
// invisible zero-width spaces, so it still reads as its label.
QStringList distinctlabels(const QStringList &labels)
{
    QStringList distinct;
    QSet<QString> taken;
    for (QString label : labels) {
        while (taken.contains(label))
            label += QChar(0x200B);
        taken.insert(label);
        distinct << label;
    }
    return distinct;
}

void fitlabels(QBarCategoryAxis *categories, qreal plotWidth)
{
    const QStringList labels = categories->categories();
    if (labels.isEmpty())
        return;
    bool crowded = labels.size() > UprightLabelLimit;
    if (!crowded && plotWidth > 0) {
        const QFontMetricsF metrics(categories->labelsFont());
        const qreal room = plotWidth / labels.size() - LabelGap;
        for (const QString &label : labels)
            crowded = crowded || metrics.horizontalAdvance(label) > room;
    }
    categories->setLabelsAngle(crowded ? LeaningLabelAngle : 0);
}

template <typename Axis> Axis *axisof(QChart *chart, QAbstractSeries *series, Qt::Alignment side)
{
    for (QAbstractAxis *axis : chart->axes(side == Qt::AlignBottom ? Qt::Horizontal : Qt::Vertical)) {
        if (auto *typed = qobject_cast<Axis *>(axis))
            return typed;
    }
    auto *axis = new Axis;
    chart->addAxis(axis, side);
    series->attachAxis(axis);
    return axis;
}

void setaxes(QChart *chart, QBarSeries *series, const QStringList &labels, const QBarSet *bars,
    const QString &bottomtitle, const QString &lefttitle)
{
    auto *categories = axisof<QBarCategoryAxis>(chart, series, Qt::AlignBottom);
    categories->clear();
    categories->append(distinctlabels(labels));
    // A date and time is read whole or not at all: labels lean when they do not fit upright.
    categories->setTruncateLabels(false);
    fitlabels(categories, chart->plotArea().width());
    if (!chart->property(LabelsFitted).toBool()) {
        chart->setProperty(LabelsFitted, true);
        QObject::connect(chart, &QChart::plotAreaChanged, categories,
            [categories](const QRectF &area) { fitlabels(categories, area.width()); });
    }
    categories->setTitleText(bottomtitle);

    double low = 0;
    double high = 0;
    bool whole = true;
    for (int i = 0; i < bars->count(); ++i) {
        low = std::min(low, bars->at(i));
        high = std::max(high, bars->at(i));
        whole = whole && std::floor(bars->at(i)) == bars->at(i);
    }
    if (low == high)
        high = low + 1;
    auto *values = axisof<QValueAxis>(chart, series, Qt::AlignLeft);
    values->setRange(low, high);
    // Counts read best with a tick at every whole number while there are few of them.
    if (whole && high - low <= MaxUnitTicks)
        values->setTickCount(int(high - low) + 1);
    else
        values->applyNiceNumbers();
    values->setLabelFormat(whole ? QStringLiteral("%.0f") : DecimalLabels);
    values->setTitleText(lefttitle);
}

} // namespace

void listviewtochart(QChart *chart, QTreeWidget *lv, int filtercol, int labelcol, int valuecol,
    const QString &filtervalue, const QString &bottomtitle, const QString &lefttitle,
    const QString &title, int topcount, const QString &otherslabel)
{
    if (!chart || chart->series().isEmpty())
        return;
    auto *series = qobject_cast<QBarSeries *>(chart->series().constFirst());
    if (!series)
        return;
    series->clear();

    std::vector<TChartPoint> points = collectpoints(lv, filtercol, labelcol, valuecol, filtervalue);
    rankpoints(points);
    auto *bars = new QBarSet(series->name());
    bars->setColor(BarColour);
    bars->setBorderColor(BarColour);
    QStringList labels;
    double others = 0;
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (static_cast<qint64>(i) < topcount) {
            bars->append(points[i].value);
            labels << points[i].label;
        } else {
            others += points[i].value;
        }
    }
    if (others != 0) {
        bars->append(others);
        labels << otherslabel;
    }
    series->append(bars);
    setaxes(chart, series, labels, bars, bottomtitle, lefttitle);
    chart->setTitle(title);
}

} // namespace QorLib
