// Sorting a list view of 20,000 rows by a date, a number and a text column, against sorting the
// same texts with std::sort.

#include "common/lib/qorlib.h"
#include "common/lib/qorlistview.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTreeWidget>
#include <QTextStream>

#include <algorithm>
#include <vector>

namespace {

// Times QorLVSort on a 20,000-row tree for each of its text, date and number columns, against
// std::sort of the same column's strings. Each column gets a freshly filled tree, and the
// reference runs first because QorLVSort reorders the view.
const int Rows = 20000;

void fill(QTreeWidget &lv)
{
    lv.setColumnCount(3);
    QList<QTreeWidgetItem *> items;
    for (int i = 0; i < Rows; ++i) {
        // 7919 is coprime to 20000, so k takes every value 0..19999 exactly once; i = 1 gives k =
        // 7919, the date 24/12/2024 and the number 25736.75.
        const int k = (i * 7919) % Rows;
        auto *item = new QTreeWidgetItem;
        item->setText(0, QStringLiteral("program%1.exe").arg(k));
        item->setText(1, QStringLiteral("%1/%2/20%3").arg(1 + k % 28).arg(1 + k % 12).arg(10 + k % 17));
        item->setText(2, QString::number(k * 3.25, 'f', 2));
        items << item;
    }
    lv.addTopLevelItems(items);
}

double sortms(QTreeWidget &lv, int column)
{
    // A fresh false direction is passed on each call.
    bool direction = false;
    QElapsedTimer timer;
    timer.start();
    QorLib::QorLVSort(nullptr, &lv, column, direction, false, false, 0);
    return timer.nsecsElapsed() / 1e6;
}

double referencems(const QTreeWidget &lv, int column)
{
    std::vector<QString> texts;
    for (int i = 0; i < lv.topLevelItemCount(); ++i)
        texts.push_back(lv.topLevelItem(i)->text(column));
    QElapsedTimer timer;
    timer.start();
    // The texts are copied out before the timer starts, so only the QString sort is timed; dates
    // and numbers compare here as plain text.
    std::sort(texts.begin(), texts.end());
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QorLib::QorLibraryScope library;
    QTextStream out(stdout);
    const char *names[] = {"text", "date", "number"};
    for (int column = 0; column < 3; ++column) {
        QTreeWidget lv;
        fill(lv);
        const double reference = referencems(lv, column);
        const double ours = sortms(lv, column);
        out << "QorLVSort 20000 rows by " << names[column] << ": " << QString::number(ours, 'f', 1)
            << " ms, std::sort of the texts " << QString::number(reference, 'f', 1)
            << " ms, ratio " << QString::number(ours / reference, 'f', 1) << '\n';
    }
    return 0;
}
