// The blocking overlay's working copy of a panel: what is copied, the handlers of the copy, the
// tab order, and the values written back into the panel when the copy closes.
#include "common/dialogs/blockformu.h"
#include "common/dialogs/qordialogtypes.h"
#include "common/dialogs/tlabelededit.h"
#include "common/dialogs/tpanel.h"
#include "common/dialogs/tradiogroup.h"
#include "tests/support/qortestdata.h"
#include "tests/support/qortestmodal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

// The tests find clones by the source control's object name, so the name given here is what a test
// looks up in the copy.
template <class T> T *make(QWidget *parent, const char *name, QRect bounds)
{
    auto *control = new T(parent);
    control->setObjectName(QString::fromLatin1(name));
    control->setGeometry(bounds);
    return control;
}

} // namespace

// A calling window with one panel of every kind the copy knows, and handlers named as the
// system names them.
class TCallingForm : public QWidget
{
    Q_OBJECT

public:
    // Each control starts with a value that differs from its type's default. A test can then tell
    // a copied or written-back value from a freshly created control.
    TCallingForm()
    {
        setGeometry(100, 100, 640, 480);
        Editpnl = make<TPanel>(this, "Editpnl", QRect(10, 10, 600, 420));
        Editpnl->setColor(QColor(0xFB, 0xFE, 0xE7));
        make<QLabel>(Editpnl, "Namelab", QRect(10, 10, 80, 16))->setText(QStringLiteral("Name"));
        make<QLineEdit>(Editpnl, "Nameed", QRect(100, 10, 150, 21))
            ->setText(QStringLiteral("Alice"));
        auto *city = make<TLabeledEdit>(Editpnl, "Cityed", QRect(100, 60, 150, 21));
        city->setText(QStringLiteral("Oslo"));
        city->setLabelCaption(QStringLiteral("City"));
        auto *active = make<QCheckBox>(Editpnl, "Activechk", QRect(300, 10, 120, 17));
        active->setText(QStringLiteral("Active"));
        active->setChecked(true);
        make<QRadioButton>(Editpnl, "Fastrb", QRect(300, 40, 80, 17))->setChecked(true);
        make<QRadioButton>(Editpnl, "Slowrb", QRect(300, 60, 80, 17));
        auto *size = make<QComboBox>(Editpnl, "Sizecb", QRect(10, 100, 80, 21));
        size->addItems(textList({ "S", "M", "L" }));
        size->setCurrentIndex(1);
        auto *colours = make<QListWidget>(Editpnl, "Colourlb", QRect(100, 100, 100, 60));
        colours->addItems(textList({ "red", "green", "blue" }));
        colours->setCurrentRow(1);
        make<QPlainTextEdit>(Editpnl, "Notesmemo", QRect(210, 100, 150, 60))
            ->setPlainText(QStringLiteral("line1\nline2"));
        make<QDateEdit>(Editpnl, "Duedate", QRect(370, 100, 120, 21))->setDate(QDate(2025, 1, 1));
        auto *mode = make<TRadioGroup>(Editpnl, "Moderg", QRect(10, 170, 150, 80));
        mode->setTitle(QStringLiteral("Mode"));
        mode->setItems(textList({ "One", "Two" }));
        mode->setItemIndex(0);
        auto *options = make<QGroupBox>(Editpnl, "Optionsgb", QRect(170, 170, 200, 80));
        make<QLineEdit>(options, "Innered", QRect(10, 20, 100, 21))
            ->setText(QStringLiteral("inside"));
        make<QCheckBox>(options, "Innerchk", QRect(10, 50, 100, 17));
        // The labelled edit box's bound label is also a direct child of the panel with this name.
        // This plain label is the one the copy leaves out.
        make<QLabel>(Editpnl, "SubLabel", QRect(380, 170, 100, 16))
            ->setText(QStringLiteral("not copied"));
        auto *files = make<QTreeWidget>(Editpnl, "Filelv", QRect(10, 260, 300, 100));
        files->setHeaderLabels(textList({ "File", "Size" }));
        for (const char *name : { "a.exe", "b.dll" }) {
            auto *item = new QTreeWidgetItem(files, textList({ name, "1" }));
            item->setCheckState(0, Qt::Unchecked);
        }
        files->setColumnWidth(0, 140);
        files->setCurrentItem(files->topLevelItem(1));
        auto *ok = make<QPushButton>(Editpnl, "Okbtn", QRect(400, 380, 75, 25));
        ok->setText(QStringLiteral("OK"));
        // The modal result makes a click on OK close the copy with mrOk. showCopy ends every copy
        // through this button when it exists.
        ok->setProperty(QorLib::ModalResultProperty, QorLib::mrOk);
        // Has no modal result, so clicking its clone runs ApplybtnClick without closing the copy.
        make<QPushButton>(Editpnl, "Applybtn", QRect(480, 380, 75, 25))
            ->setText(QStringLiteral("Apply"));
    }

    // Looks in the original panel, never in the copy.
    template <class T> T *source(const char *name) const
    {
        return Editpnl->findChild<T *>(QString::fromLatin1(name));
    }

    TPanel *Editpnl;
    // applySender is set to sender() inside ApplybtnClick. This shows which object's signal
    // reached the calling window.
    QObject *applySender = nullptr;
    int nameChanges = 0;
    // Read from the original edit box when OK's handler runs. It shows whether write-back had
    // already happened at that point.
    QString nameSeenByOk;

public Q_SLOTS:
    void ApplybtnClick() { applySender = sender(); }
    // Counts every change signal from any edit box wired to this handler, original or clone.
    void NameedChange() { ++nameChanges; }
    void OkbtnClick() { nameSeenByOk = source<QLineEdit>("Nameed")->text(); }
};

namespace {

// Shows the copy, runs `act` on it while it is open, then closes it with its OK button.
quint32 showCopy(
    TCallingForm &form, const std::function<void(QWidget *copy)> &act, QWidget *panel = nullptr)
{
    // The form must be visible for the overlay to be placed over it.
    form.show();
    TBlockFrm blockFrm(&form);
    QWidget *copy = nullptr;
    // ShowPanel blocks, so the watcher is registered first. The callback relies on ShowPanel
    // storing the copy in copy, which it takes by reference, before the copy goes modal.
    auto answer = QorTest::whenModal(QorTest::isModal<TBlockFrm>(), [&](QWidget *) {
        act(copy);
        // Clicking OK also runs OkbtnClick. A panel without Okbtn, as in the tab order test, is
        // closed with CloseWith and mrOk instead.
        if (auto *ok = copy->findChild<QPushButton *>(QStringLiteral("Okbtn")))
            QTest::mouseClick(ok, Qt::LeftButton);
        else
            TBlockFrm::CloseWith(copy, QorLib::mrOk);
    });
    // 30 and 40 place the overlay relative to the caller's frame top-left, as copyPlacement
    // checks.
    const quint32 result = blockFrm.ShowPanel(&form, panel ? panel : form.Editpnl, 30, 40, copy);
    // If the callback never ran, the function returns 0xffff instead of ShowPanel's result.
    return answer->done ? result : 0xffff;
}

// Searches the whole copy by object name, so controls nested in group boxes are found too.
template <class T> T *clone(QWidget *copy, const QString &name)
{
    return copy->findChild<T *>(name);
}

} // namespace

class TestBlockFormPanel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void copyCarriesControls_data();
    void copyCarriesControls();
    void copyPlacement();
    void subLabelNeitherCopiedNorWrittenBack();
    void listViewCopyAndWriteBack();
    void handlersReachCallingWindow();
    void writeBack_data();
    void writeBack();
    void controlWithoutCloneKeepsItsValue();
    void tabOrderRestored_data();
    void tabOrderRestored();
};

void TestBlockFormPanel::copyCarriesControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");
    // parentName is the object name the clone's parent must have. Direct children of the panel sit
    // in the copy's container, and Innered must stay inside its own copied group box.
    QTest::addColumn<QString>("parentName");
    QTest::newRow("label") << "Namelab"
                           << "text"
                           << "AP";
    QTest::newRow("edit box") << "Nameed"
                              << "text"
                              << "AP";
    QTest::newRow("labelled edit box") << "Cityed"
                                       << "labelCaption"
                                       << "AP";
    QTest::newRow("check box") << "Activechk"
                               << "checked"
                               << "AP";
    QTest::newRow("radio button") << "Fastrb"
                                  << "checked"
                                  << "AP";
    QTest::newRow("combo box") << "Sizecb"
                               << "currentText"
                               << "AP";
    QTest::newRow("list box") << "Colourlb"
                              << "currentRow"
                              << "AP";
    QTest::newRow("memo") << "Notesmemo"
                          << "plainText"
                          << "AP";
    QTest::newRow("date picker") << "Duedate"
                                 << "date"
                                 << "AP";
    QTest::newRow("radio group") << "Moderg"
                                 << "items"
                                 << "AP";
    QTest::newRow("edit box in a group box") << "Innered"
                                             << "text"
                                             << "Optionsgb";
    QTest::newRow("push button's modal result") << "Okbtn"
                                                << "ModalResult"
                                                << "AP";
}

void TestBlockFormPanel::copyCarriesControls()
{
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QString, parentName);

    TCallingForm form;
    const QWidget *original = form.Editpnl->findChild<QWidget *>(name);
    QString cloneClass;
    QString cloneParent;
    QRect cloneBounds;
    QVariant cloneValue;
    // Values are captured while the copy exists. A failing QVERIFY only returns from the lambda,
    // which leaves cloneValue invalid for the checks below.
    const quint32 result = showCopy(form, [&](QWidget *copy) {
        const QWidget *c = clone<QWidget>(copy, name);
        QVERIFY(c);
        cloneClass = QString::fromLatin1(c->metaObject()->className());
        cloneParent = c->parentWidget()->objectName();
        cloneBounds = c->geometry();
        cloneValue = c->property(property.toLatin1().constData());
    });
    QCOMPARE(result, quint32(QorLib::mrOk));
    QCOMPARE(cloneClass, QString::fromLatin1(original->metaObject()->className()));
    QCOMPARE(cloneParent, parentName);
    QCOMPARE(cloneBounds, original->geometry());
    // Two invalid QVariants would compare equal, so validity is checked before the values are
    // compared.
    QVERIFY(cloneValue.isValid());
    QCOMPARE(cloneValue, original->property(property.toLatin1().constData()));
}

void TestBlockFormPanel::copyPlacement()
{
    TCallingForm form;
    QRect overlay;
    QRect container;
    QColor colour;
    double opacity = 0;
    showCopy(form, [&](QWidget *copy) {
        overlay = copy->window()->frameGeometry();
        container = copy->geometry();
        colour = static_cast<TPanel *>(copy)->color();
        opacity = copy->window()->windowOpacity();
    });
    const QRect caller = form.frameGeometry();
    // The panel's 600 x 420 sits at 5, 5 inside the overlay, which leaves a 5 pixel border on each
    // side: 5 + 600 + 5 = 610 and 5 + 420 + 5 = 430.
    QCOMPARE(overlay, QRect(caller.left() + 30, caller.top() + 40, 610, 430));
    QCOMPARE(container, QRect(5, 5, 600, 420));
    QCOMPARE(colour, QColor(0xFB, 0xFE, 0xE7));
    // Unlike the message sheet, the copy's overlay is fully opaque.
    QCOMPARE(opacity, 1.0);
}

void TestBlockFormPanel::subLabelNeitherCopiedNorWrittenBack()
{
    TCallingForm form;
    QStringList copiedTexts;
    showCopy(form, [&](QWidget *copy) {
        for (const QLabel *label : copy->findChildren<QLabel *>())
            copiedTexts << label->text();
        // The copy's only "SubLabel" is the bound label of the labelled edit box.
        clone<TLabeledEdit>(copy, QStringLiteral("Cityed"))
            ->EditLabel()
            ->setText(QStringLiteral("changed"));
    });
    // The plain label is left out, while the labelled edit box's bound label comes along with its
    // caption.
    QVERIFY(!copiedTexts.contains(QStringLiteral("not copied")));
    QVERIFY(copiedTexts.contains(QStringLiteral("City")));
    // Only the panel's direct children named SubLabel are read: the bound label and the plain one.
    // Their texts are unchanged, so the edit made to the clone's bound label was not written back.
    const QList<QLabel *> subLabels = form.Editpnl->findChildren<QLabel *>(
        QStringLiteral("SubLabel"), Qt::FindDirectChildrenOnly);
    QStringList sourceTexts;
    for (const QLabel *label : subLabels)
        sourceTexts << label->text();
    // Sorting makes the comparison independent of child order.
    sourceTexts.sort();
    QCOMPARE(sourceTexts, textList({ "City", "not copied" }));
}

void TestBlockFormPanel::listViewCopyAndWriteBack()
{
    TCallingForm form;
    QStringList copiedItems;
    int copiedWidth = 0;
    int copiedCurrent = -1;
    showCopy(form, [&](QWidget *copy) {
        auto *view = clone<QTreeWidget>(copy, QStringLiteral("Filelv"));
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            copiedItems << view->topLevelItem(i)->text(0);
        copiedWidth = view->columnWidth(0);
        copiedCurrent = view->indexOfTopLevelItem(view->currentItem());
        // The check state, current item and first column width are changed in the copy. The checks
        // below expect each of them back in the original.
        view->topLevelItem(0)->setCheckState(0, Qt::Checked);
        view->setCurrentItem(view->topLevelItem(0));
        view->setColumnWidth(0, 90);
    });
    QCOMPARE(copiedItems, textList({ "a.exe", "b.dll" }));
    QCOMPARE(copiedWidth, 140);
    QCOMPARE(copiedCurrent, 1);
    auto *original = form.source<QTreeWidget>("Filelv");
    QCOMPARE(original->topLevelItem(0)->checkState(0), Qt::Checked);
    // The untouched second item keeps its state, so only changed items differ.
    QCOMPARE(original->topLevelItem(1)->checkState(0), Qt::Unchecked);
    QCOMPARE(original->indexOfTopLevelItem(original->currentItem()), 0);
    QCOMPARE(original->columnWidth(0), 90);
}

// A clone runs the calling window's handler with itself as sender; OK's handler runs while the
// copy is still open, before its values are written back.
void TestBlockFormPanel::handlersReachCallingWindow()
{
    TCallingForm form;
    QObject *applyClone = nullptr;
    int changesWhileCopying = -1;
    const quint32 result = showCopy(form, [&](QWidget *copy) {
        // Zero shows that building the copy raised no change signal that reached the calling
        // window.
        changesWhileCopying = form.nameChanges;
        applyClone = clone<QPushButton>(copy, QStringLiteral("Applybtn"));
        QTest::mouseClick(static_cast<QWidget *>(applyClone), Qt::LeftButton);
        auto *name = clone<QLineEdit>(copy, QStringLiteral("Nameed"));
        name->selectAll();
        // Typing over the selection changes the text once per key, so the handler fires at least
        // three times for Bob.
        QTest::keyClicks(name, QStringLiteral("Bob"));
    });
    QCOMPARE(result, quint32(QorLib::mrOk));
    QCOMPARE(changesWhileCopying, 0);
    QVERIFY(applyClone);
    QCOMPARE(form.applySender, applyClone);
    QVERIFY(form.nameChanges >= 3);
    // OK's handler still sees Alice in the original, so values are written back after it ran. Once
    // the copy closed, the original holds Bob.
    QCOMPARE(form.nameSeenByOk, QStringLiteral("Alice"));
    QCOMPARE(form.source<QLineEdit>("Nameed")->text(), QStringLiteral("Bob"));
}

void TestBlockFormPanel::writeBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");
    // value is set on the clone while the copy is open and must then appear in the original under
    // the same property.
    QTest::addColumn<QVariant>("value");
    QTest::newRow("label") << "Namelab"
                           << "text" << QVariant(QStringLiteral("Full name"));
    QTest::newRow("edit box") << "Nameed"
                              << "text" << QVariant(QStringLiteral("Bob"));
    QTest::newRow("labelled edit box") << "Cityed"
                                       << "text" << QVariant(QStringLiteral("Bergen"));
    QTest::newRow("check box") << "Activechk"
                               << "checked" << QVariant(false);
    QTest::newRow("radio button") << "Slowrb"
                                  << "checked" << QVariant(true);
    QTest::newRow("combo box") << "Sizecb"
                               << "currentIndex" << QVariant(2);
    QTest::newRow("list box") << "Colourlb"
                              << "currentRow" << QVariant(2);
    QTest::newRow("memo") << "Notesmemo"
                          << "plainText" << QVariant(QStringLiteral("new notes"));
    QTest::newRow("date picker") << "Duedate"
                                 << "date" << QVariant(QDate(2026, 3, 3));
    QTest::newRow("radio group") << "Moderg"
                                 << "itemIndex" << QVariant(1);
    QTest::newRow("edit box in a group box") << "Innered"
                                             << "text" << QVariant(QStringLiteral("still inside"));
    QTest::newRow("check box in a group box") << "Innerchk"
                                              << "checked" << QVariant(true);
}

void TestBlockFormPanel::writeBack()
{
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QVariant, value);

    TCallingForm form;
    const QByteArray prop = property.toLatin1();
    showCopy(form, [&](QWidget *copy) {
        // setProperty returns true only for a declared Qt property. A misspelt name fails here
        // instead of quietly creating a dynamic property.
        QVERIFY(clone<QWidget>(copy, name)->setProperty(prop.constData(), value));
    });
    QCOMPARE(form.Editpnl->findChild<QWidget *>(name)->property(prop.constData()), value);
}

void TestBlockFormPanel::controlWithoutCloneKeepsItsValue()
{
    TCallingForm form;
    showCopy(form, [&](QWidget *copy) {
        auto *name = clone<QLineEdit>(copy, QStringLiteral("Nameed"));
        // Write-back pairs clones with originals by object name. After the rename no clone is
        // called Nameed, so the original keeps Alice although the renamed clone holds Bob.
        name->setObjectName(QStringLiteral("Renamed"));
        name->setText(QStringLiteral("Bob"));
    });
    QCOMPARE(form.source<QLineEdit>("Nameed")->text(), QStringLiteral("Alice"));
}

void TestBlockFormPanel::tabOrderRestored_data()
{
    QTest::addColumn<QStringList>("order");
    QTest::newRow("creation order") << textList({ "First", "Second", "Third" });
    QTest::newRow("rearranged") << textList({ "Third", "First", "Second" });
}

void TestBlockFormPanel::tabOrderRestored()
{
    QFETCH(QStringList, order);

    TCallingForm form;
    auto *panel = make<TPanel>(&form, "Tabpnl", QRect(10, 10, 300, 100));
    // All three edits share one geometry, so only setTabOrder, not position, can decide their
    // order.
    for (const char *name : { "First", "Second", "Third" })
        make<QLineEdit>(panel, name, QRect(10, 10, 80, 21));
    // Links each pair of neighbours, which makes the panel's tab order follow the order row.
    for (int i = 1; i < order.size(); ++i)
        QWidget::setTabOrder(
            panel->findChild<QWidget *>(order[i - 1]), panel->findChild<QWidget *>(order[i]));

    QStringList copied;
    showCopy(
        form,
        [&](QWidget *copy) {
            // Walks once around the focus chain from the overlay window. It keeps only widgets
            // directly inside the copy's container, so other widgets in the chain are skipped.
            QWidget *start = copy->window();
            for (QWidget *w = start->nextInFocusChain(); w != start; w = w->nextInFocusChain()) {
                if (w->parentWidget() == copy)
                    copied << w->objectName();
            }
        },
        panel);
    // The copy keeps the panel's tab order, whether that is the creation order or a rearranged
    // one.
    QCOMPARE(copied, order);
}

// Creates the application and runs each private slot as a test, with each _data slot supplying the
// rows for its namesake.
QTEST_MAIN(TestBlockFormPanel)
#include "tst_blockformpanel.moc"
