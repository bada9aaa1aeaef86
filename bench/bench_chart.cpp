// "Make" of the chart window on a list of 50,000 rows in 5,000 categories (sums of a number
// column), against grouping the same texts in a hash and sorting the category names.

#include "common/lib/qorlib.h"
#include "installer/chart/ovchart.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHash>
#include <QListWidget>
#include <QTextStream>
#include <QTreeWidget>

#include <algorithm>
#include <vector>

namespace {

// Times the chart window's Make on one filled tree against a plain grouping of the same rows. fill
// writes a name and a size for each row. referencems sums the sizes per upper-cased name in a hash
// and sorts the names. makems opens the window on the tree, sets its controls and times only
// MakebtnClick. main runs the reference first and prints both times and their ratio.
const int Rows = 50000;
const int Categories = 5000;

void fill(QTreeWidget &lv)
{
    lv.setHeaderLabels({QStringLiteral("Program"), QStringLiteral("Size")});
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < Rows; ++i) {
        // 7919 has no factor 2 or 5, so it is coprime to 5000, and each of the 5000 categories
        // gets exactly 10 rows in scattered order; for i = 1, k = 7919 % 5000 = 2919.
        const int k = (i * 7919) % Categories;
        auto *item = new QTreeWidgetItem;
        item->setText(0, QStringLiteral("program%1.exe").arg(k));
        // For i = 1 the size is 2919 * 3.25 + 1 = 9487.75, written with two decimals.
        item->setText(1, QString::number(k * 3.25 + i % 7, 'f', 2));
        items << item;
    }
    lv.addTopLevelItems(items);
}

double makems(QTreeWidget &lv)
{
    Kelmora::Tovchartfm window;
    window.worklistview = &lv;
    window.worktitlestr = QStringLiteral("Programs");
    window.FormShow();
    window.findChild<QCheckBox *>(QStringLiteral("Sumofchk"))->click();
    window.findChild<QListWidget *>(QStringLiteral("ylb"))->item(1)->setCheckState(Qt::Checked);
    window.findChild<QListWidget *>(QStringLiteral("Xlb"))->setCurrentRow(0);
    QElapsedTimer timer;
    timer.start();
    // Only this call is timed; the window set-up and the control settings above fall outside the
    // figure.
    window.MakebtnClick();
    return timer.nsecsElapsed() / 1e6;
}

double referencems(const QTreeWidget &lv)
{
    QElapsedTimer timer;
    timer.start();
    QHash<QString, double> sums;
    for (int i = 0; i < lv.topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = lv.topLevelItem(i);
        // The key is the upper-cased name, and the sizes parsed from text are summed per key.
        sums[item->text(0).toUpper()] += item->text(1).toDouble();
    }
    std::vector<QString> names(sums.keyBegin(), sums.keyEnd());
    std::sort(names.begin(), names.end());
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QorLib::QorLibraryScope library;
    QTextStream out(stdout);
    QTreeWidget lv;
    fill(lv);
    const double reference = referencems(lv);
    const double ours = makems(lv);
    out << "Chart window Make, " << Rows << " rows in " << Categories
        << " categories: " << QString::number(ours, 'f', 1) << " ms, hash and sort of the texts "
        << QString::number(reference, 'f', 1) << " ms, ratio "
        << QString::number(ours / reference, 'f', 1) << '\n';
    return 0;
}
