// The control classes the windows share: panel, labelled edit box and radio group.
#include "common/dialogs/tlabelededit.h"
#include "common/dialogs/tpanel.h"
#include "common/dialogs/tradiogroup.h"
#include "tests/support/qortestdata.h"

#include <QLabel>
#include <QPointer>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

// Collects each radio button's checked flag in item order, so a data row can compare the whole
// group in one list. It calls button(i) for every index below items().size().
QList<bool> checkedStates(const TRadioGroup &group)
{
    QList<bool> states;
    for (int i = 0; i < group.items().size(); ++i)
        states << group.button(i)->isChecked();
    return states;
}

} // namespace

class TestDialogControls : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void labelStandsAboveItsEdit();
    void labelFollowsVisibilityAndState();
    void labelAppearsWithAWindowBuiltHidden();
    void labelLeavesWithItsEdit();
    void radioGroupIndex_data();
    void radioGroupIndex();
    void radioGroupUserChoice();
    void panelColourAndBevel();
};

// With the default spacing of 3 and the edit's top at 60, the label's y plus height must come to
// 57. The label is parented to the edit's window rather than to the edit, and its left edge lines
// up with the edit's.
void TestDialogControls::labelStandsAboveItsEdit()
{
    QWidget window;
    auto *edit = new TLabeledEdit(&window);
    edit->setLabelCaption(QStringLiteral("Programs folder"));
    edit->setGeometry(20, 60, 200, 21);
    window.show();
    QLabel *label = edit->EditLabel();
    QCOMPARE(label->objectName(), QStringLiteral("SubLabel"));
    QCOMPARE(label->parentWidget(), &window);
    QCOMPARE(label->text(), QStringLiteral("Programs folder"));
    QCOMPARE(label->x(), 20);
    QCOMPARE(label->y() + label->height(), 60 - 3);

    // Moving the edit carries the label along. At (40, 100) the label's top is 97 minus its own
    // height. Raising the spacing to 6 then puts the label's bottom edge at 94.
    edit->move(40, 100);
    QCOMPARE(label->pos(), QPoint(40, 100 - 3 - label->height()));
    edit->setLabelSpacing(6);
    QCOMPARE(label->y() + label->height(), 100 - 6);
}

void TestDialogControls::labelFollowsVisibilityAndState()
{
    QWidget window;
    auto *edit = new TLabeledEdit(&window);
    window.show();
    // The label is a separate widget, so hiding, showing or disabling the edit must be passed on
    // to it.
    QVERIFY(edit->EditLabel()->isVisible());
    edit->hide();
    QVERIFY(!edit->EditLabel()->isVisible());
    edit->show();
    QVERIFY(edit->EditLabel()->isVisible());
    edit->setEnabled(false);
    QVERIFY(!edit->EditLabel()->isEnabled());

    QWidget other;
    other.show();
    // setParent leaves the edit hidden, so it is shown again. The label must move to the new
    // window along with the edit.
    edit->setParent(&other);
    edit->show();
    QCOMPARE(edit->EditLabel()->parentWidget(), &other);
    QVERIFY(edit->EditLabel()->isVisible());
}

// Windows built from a form file create their controls before the window is shown.
void TestDialogControls::labelAppearsWithAWindowBuiltHidden()
{
    QWidget window;
    auto *edit = new TLabeledEdit(&window);
    edit->setLabelCaption(QStringLiteral("User"));
    // The caption is set before the window is shown, so the label has to become visible when its
    // window does.
    window.show();
    QVERIFY(edit->isVisible());
    QVERIFY(edit->EditLabel()->isVisible());
}

void TestDialogControls::labelLeavesWithItsEdit()
{
    QWidget window;
    auto *edit = new TLabeledEdit(&window);
    // QPointer turns null once the QLabel is destroyed. Deleting the edit must therefore delete
    // the label too, although the label's parent is the window.
    QPointer<QLabel> label = edit->EditLabel();
    delete edit;
    QVERIFY(label.isNull());
}

void TestDialogControls::radioGroupIndex_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("index");
    QTest::addColumn<QStringList>("newItems"); // empty: unchanged
    QTest::addColumn<int>("resultIndex");
    QTest::addColumn<QList<bool>>("checked");
    // The index is applied after a first setItemIndex(0). With 5 on two items the group drops to
    // -1 and checks nothing. Index 2 followed by a two-item list ends at 1, the last item; index 0
    // survives a change of items.
    QTest::newRow("second of three") << textList({ "A", "B", "C" }) << 1 << QStringList() << 1
                                     << QList<bool> { false, true, false };
    QTest::newRow("none chosen") << textList({ "A", "B" }) << -1 << QStringList() << -1
                                 << QList<bool> { false, false };
    QTest::newRow("out of range means none")
        << textList({ "A", "B" }) << 5 << QStringList() << -1 << QList<bool> { false, false };
    QTest::newRow("fewer items: the last is chosen")
        << textList({ "A", "B", "C" }) << 2 << textList({ "X", "Y" }) << 1
        << QList<bool> { false, true };
    QTest::newRow("other items: the index stays")
        << textList({ "A", "B", "C" }) << 0 << textList({ "X", "Y" }) << 0
        << QList<bool> { true, false };
}

void TestDialogControls::radioGroupIndex()
{
    QFETCH(QStringList, items);
    QFETCH(int, index);
    QFETCH(QStringList, newItems);
    QFETCH(int, resultIndex);
    QFETCH(QList<bool>, checked);

    TRadioGroup group;
    group.setItems(items);
    // Choosing 0 first means the -1 and out-of-range rows must clear an existing choice, rather
    // than pass because nothing was chosen yet.
    group.setItemIndex(0);
    group.setItemIndex(index);
    if (!newItems.isEmpty())
        group.setItems(newItems);
    QCOMPARE(group.itemIndex(), resultIndex);
    QCOMPARE(checkedStates(group), checked);
    // The items property is read through the meta-object system and must hold the newest list.
    QCOMPARE(group.property("items").toStringList(), newItems.isEmpty() ? items : newItems);
}

void TestDialogControls::radioGroupUserChoice()
{
    TRadioGroup group;
    group.setTitle(QStringLiteral("Mode"));
    group.resize(200, 100);
    group.setItems(textList({ "One", "Two", "Three" }));
    group.show();
    // The spy is created after the items are set, so only the click and the later setItemIndex are
    // counted.
    QSignalSpy changes(&group, &TRadioGroup::itemIndexChanged);
    // The click at (5, 5) lands inside the third button. It must emit once, carrying index 2.
    QTest::mouseClick(group.button(2), Qt::LeftButton, {}, QPoint(5, 5));
    QCOMPARE(group.itemIndex(), 2);
    QCOMPARE(changes.count(), 1);
    QCOMPARE(changes.first().first().toInt(), 2);
    // A change made in code emits as well, which brings the count to 2.
    group.setItemIndex(0);
    QCOMPARE(changes.count(), 2);
    QCOMPARE(group.button(0)->text(), QStringLiteral("One"));
    // The buttons are stacked top to bottom without overlapping.
    QVERIFY(group.button(0)->geometry().bottom() < group.button(1)->geometry().top());
}

void TestDialogControls::panelColourAndBevel()
{
    TPanel panel;
    // A new panel has no colour and does not fill its background. Setting a colour turns filling
    // on and puts the colour into the palette's Window role.
    QVERIFY(!panel.color().isValid());
    QVERIFY(!panel.autoFillBackground());
    QCOMPARE(panel.bevelOuter(), TPanel::bvRaised);
    panel.setColor(QColor(0xD1, 0xD0, 0xE1));
    QVERIFY(panel.autoFillBackground());
    QCOMPARE(panel.palette().color(QPalette::Window), QColor(0xD1, 0xD0, 0xE1));
    panel.setBevelOuter(TPanel::bvNone);
    // bvNone removes the frame.
    QCOMPARE(panel.frameShape(), QFrame::NoFrame);
    // The caption set by property name must read back through caption().
    panel.setProperty("caption", QStringLiteral("Folders"));
    QCOMPARE(panel.caption(), QStringLiteral("Folders"));
}

QTEST_MAIN(TestDialogControls)
#include "tst_dialogcontrols.moc"
