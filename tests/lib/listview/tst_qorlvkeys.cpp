// Sorting a list by keys: which key stands for which column's header, which keys are left to the
// list, and what a screen reader is told.

#include "common/lib/qorlistview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalSpy>
#include <QTreeWidget>
#include <QtTest>

#include <memory>

using namespace QorLib;

namespace {

// Program | Date | Size | Path, sorted by a click as the windows sort them.
struct SortedList {
    // The list under test; its own header clicks and the sort keys both end up in QorLVSort on
    // this widget.
    QTreeWidget lv;
    // Direction flag passed by reference to QorLVSort, which flips it on each sort. Starting false
    // makes the first sort descending: Ctrl+1 gives Tool, Kelmora, Grid, Admin.
    bool sortasc = false;

    SortedList()
    {
        // Four header labels also give the widget four columns, so Ctrl+1 to Ctrl+4 can each name
        // one.
        lv.setHeaderLabels({ QStringLiteral("Program"), QStringLiteral("Date"),
            QStringLiteral("Size"), QStringLiteral("Path") });
        for (const char *name : { "Tool.exe", "Kelmora.exe", "Grid.ocx", "Admin.exe" }) {
            auto *item = new QTreeWidgetItem(&lv);
            item->setText(0, QLatin1String(name));
            // Size holds the name's length as text (Tool.exe gives 8, Admin.exe gives 9). Date and
            // Path stay empty.
            item->setText(2, QString::number(qstrlen(name)));
        }
        // A clickable header is one of the conditions for sorting by key: the locked case in
        // listsThatDoNotSortKeepTheirKeys turns it off and expects the key to be refused.
        lv.header()->setSectionsClickable(true);
        // The widget is the receiver, so the connection ends with it. The lambda captures this, so
        // the struct has to stay where it was built. Without this connection, sortbykey still
        // finds a clickable header but must refuse, as the unheard case shows.
        QObject::connect(lv.header(), &QHeaderView::sectionClicked, &lv,
            [this](int column) { QorLVSort(&lv, &lv, column, sortasc, false, false, 0); });
    }

    // Captions in current row order, used to compare orders before and after a key or a click.
    QStringList names() const
    {
        QStringList texts;
        for (int row = 0; row < lv.topLevelItemCount(); ++row)
            texts << lv.topLevelItem(row)->text(0);
        return texts;
    }
};

// A bare key press with no text, enough for sortbykey to read the key and its modifiers.
QKeyEvent keypress(int key, Qt::KeyboardModifiers modifiers)
{
    return QKeyEvent(QEvent::KeyPress, key, modifiers);
}

} // namespace

class TestQorLVKeys : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs each slot once for every row that its _data partner adds.
    void keyClicksAShownHeader_data();
    void keyClicksAShownHeader();
    void listsThatDoNotSortKeepTheirKeys_data();
    void listsThatDoNotSortKeepTheirKeys();
    void secondPressReversesAsASecondClickDoes();
    void descriptionSaysHowAndHowSorted();
};

// layout is a verb followed by a logical column. used is what sortbykey should return. clicked is
// the logical section the emitted sectionClicked should carry, or -1 when no click may be emitted.
void TestQorLVKeys::keyClicksAShownHeader_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("clicked");

    const int ctrl = Qt::ControlModifier;
    // Ctrl+n picks the n-th shown column: Ctrl+1 gives logical 0, and Ctrl+3 gives logical 2.
    QTest::newRow("Ctrl+1: first column") << int(Qt::Key_1) << ctrl << QString() << true << 0;
    QTest::newRow("Ctrl+3: third column") << int(Qt::Key_3) << ctrl << QString() << true << 2;
    // The keypad flag on top of Ctrl still counts as a sort key.
    QTest::newRow("keypad Ctrl+2")
        << int(Qt::Key_2) << int(ctrl | Qt::KeypadModifier) << QString() << true << 1;
    // With column 1 hidden, the shown columns are 0, 2 and 3, so Ctrl+2 lands on 2.
    QTest::newRow("hidden column is skipped")
        << int(Qt::Key_2) << ctrl << QStringLiteral("hide 1") << true << 2;
    // A zero width counts as hidden, so it gives the same result as hiding the column.
    QTest::newRow("column of width 0 is skipped")
        << int(Qt::Key_2) << ctrl << QStringLiteral("narrow 1") << true << 2;
    // Logical section 3 is moved to the first screen position, so Ctrl+1 clicks 3 and not 0.
    QTest::newRow("columns counted as moved on the screen")
        << int(Qt::Key_1) << ctrl << QStringLiteral("move 3") << true << 3;
    // Four columns exist, so Ctrl+5 names none, yet sortbykey still returns true and no click
    // follows.
    QTest::newRow("Ctrl+5 past the last column: used, no click")
        << int(Qt::Key_5) << ctrl << QString() << true << -1;
    // These rows return false, which leaves the key to the list's own handling.
    QTest::newRow("Ctrl+0 is no sort key") << int(Qt::Key_0) << ctrl << QString() << false << -1;
    QTest::newRow("plain 1 searches the rows") << int(Qt::Key_1) << 0 << QString() << false << -1;
    QTest::newRow("Ctrl+Shift+1 is no sort key")
        << int(Qt::Key_1) << int(ctrl | Qt::ShiftModifier) << QString() << false << -1;
    QTest::newRow("Alt+1 is no sort key")
        << int(Qt::Key_1) << int(Qt::AltModifier) << QString() << false << -1;
    QTest::newRow("Ctrl+A selects all") << int(Qt::Key_A) << ctrl << QString() << false << -1;
}

void TestQorLVKeys::keyClicksAShownHeader()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, layout);
    QFETCH(bool, used);
    QFETCH(int, clicked);
    SortedList list;
    QHeaderView *header = list.lv.header();
    // The word after the first space is the column. For an empty layout it reads as 0, and then no
    // branch below applies.
    const int column = layout.section(QLatin1Char(' '), 1).toInt();
    if (layout.startsWith(QLatin1String("hide")))
        list.lv.setColumnHidden(column, true);
    else if (layout.startsWith(QLatin1String("narrow")))
        setlistviewcolumnwidth(&list.lv, column, 0);
    else if (layout.startsWith(QLatin1String("move")))
        header->moveSection(header->visualIndex(column), 0);
    // The spy is made after the layout changes, so it counts only what the key press emits.
    QSignalSpy clicks(header, &QHeaderView::sectionClicked);

    QKeyEvent event = keypress(key, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(sortbykey(&list.lv, &event), used);
    // A key press gives at most one click.
    QCOMPARE(clicks.size(), clicked < 0 ? 0 : 1);
    if (clicked >= 0)
        QCOMPARE(clicks.constFirst().constFirst().toInt(), clicked);
}

// Each row builds a list whose key has to be refused.
void TestQorLVKeys::listsThatDoNotSortKeepTheirKeys_data()
{
    QTest::addColumn<QString>("list");
    QTest::newRow("header takes no clicks (a locked list)") << QStringLiteral("locked");
    QTest::newRow("nobody handles the clicks") << QStringLiteral("unheard");
    QTest::newRow("header hidden (a tree)") << QStringLiteral("tree");
}

void TestQorLVKeys::listsThatDoNotSortKeepTheirKeys()
{
    QFETCH(QString, list);
    SortedList sorted;
    QTreeWidget plain;
    plain.setHeaderLabels({ QStringLiteral("Backup"), QStringLiteral("Date") });
    plain.header()->setSectionsClickable(true);
    // Only the unheard case points lv at the second widget, whose clickable header has no
    // connection to sectionClicked.
    QTreeWidget *lv = &sorted.lv;
    if (list == QLatin1String("locked"))
        sorted.lv.header()->setSectionsClickable(false);
    else if (list == QLatin1String("unheard"))
        lv = &plain;
    else
        sorted.lv.setHeaderHidden(true);
    // Taken after the layout change, so the comparison below checks only the key's effect.
    const QStringList before = sorted.names();

    QKeyEvent event = keypress(Qt::Key_1, Qt::ControlModifier);
    // sortsbyheader, sortbykey and sortdescription all have to agree that this list does not sort.
    QVERIFY(!sortsbyheader(lv));
    QVERIFY(!sortbykey(lv, &event));
    QCOMPARE(sorted.names(), before);
    QCOMPARE(sortdescription(lv), QString());
}

// The key and the click share the list's direction: whatever came first, the next one reverses.
void TestQorLVKeys::secondPressReversesAsASecondClickDoes()
{
    // One shared sortasc drives both paths: key, key, then click gives descending, ascending, then
    // descending again.
    SortedList list;
    QKeyEvent ctrl1 = keypress(Qt::Key_1, Qt::ControlModifier);
    QVERIFY(sortbykey(&list.lv, &ctrl1));
    const QStringList first = list.names();
    QCOMPARE(first,
        (QStringList { QStringLiteral("Tool.exe"), QStringLiteral("Kelmora.exe"),
            QStringLiteral("Grid.ocx"), QStringLiteral("Admin.exe") }));
    QVERIFY(sortbykey(&list.lv, &ctrl1));
    QStringList reversed = first;
    std::reverse(reversed.begin(), reversed.end());
    QCOMPARE(list.names(), reversed);

    // Emitting the header's signal directly runs the lambda just as a real click would.
    Q_EMIT list.lv.header()->sectionClicked(0);
    QCOMPARE(list.names(), first);
    // The indicator shows the order that was just applied.
    QCOMPARE(list.lv.header()->sortIndicatorOrder(), Qt::DescendingOrder);
}

void TestQorLVKeys::descriptionSaysHowAndHowSorted()
{
    SortedList list;
    // Hiding Path drops Ctrl+4 from the description; shown columns are numbered in screen order.
    list.lv.setColumnHidden(3, true);
    const QString keys = QStringLiteral(
        "Sort by Ctrl+1 Program, Ctrl+2 Date, Ctrl+3 Size; the same key again reverses the order.");
    // No sort has happened yet, so only the key help is given.
    QCOMPARE(sortdescription(&list.lv), keys);

    QKeyEvent ctrl3 = keypress(Qt::Key_3, Qt::ControlModifier);
    QVERIFY(sortbykey(&list.lv, &ctrl3));
    // The first sort is descending because sortasc starts false; the second Ctrl+3 turns it to
    // ascending.
    QCOMPARE(sortdescription(&list.lv), keys + QStringLiteral(" Sorted by Size, descending."));
    QVERIFY(sortbykey(&list.lv, &ctrl3));
    QCOMPARE(sortdescription(&list.lv), keys + QStringLiteral(" Sorted by Size, ascending."));
}

// QTEST_MAIN builds the application object the widgets need, then runs each private slot.
QTEST_MAIN(TestQorLVKeys)
#include "tst_qorlvkeys.moc"
