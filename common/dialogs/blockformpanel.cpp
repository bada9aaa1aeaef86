// The overlay's panel mode: showing the copy of a panel and writing its values back on close.
#include "blockformkinds.h"
#include "blockformu.h"
#include "tlabelededit.h"
#include "tpanel.h"
#include "ui_blockformu.h"

#include "qordialogtypes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>

using namespace BlockFormKinds;

namespace {

QColor colourOf(const QWidget *panel)
{
    // A TPanel with a valid colour of its own gives that colour; any other panel gives its
    // palette's background colour.
    if (auto *tpanel = qobject_cast<const TPanel *>(panel); tpanel && tpanel->color().isValid())
        return tpanel->color();
    return panel->palette().color(panel->backgroundRole());
}

// The original's items are removed, then each clone item is copied in, so the original owns its
// own items and never shares one with the clone.
void replaceListItems(QListWidget *source, const QListWidget *clone)
{
    source->clear();
    for (int i = 0; i < clone->count(); ++i)
        source->addItem(clone->item(i)->clone());
}

void writeBackListView(QTreeWidget *source, const QTreeWidget *clone)
{
    source->clear();
    for (int i = 0; i < clone->topLevelItemCount(); ++i)
        source->addTopLevelItem(clone->topLevelItem(i)->clone());
    // The current item is found by its top-level index in the clone; -1 or a nested current item
    // gives no item and clears the selection.
    source->setCurrentItem(source->topLevelItem(clone->indexOfTopLevelItem(clone->currentItem())));
    for (int i = 0; i < clone->topLevelItemCount() && i < source->topLevelItemCount(); ++i)
        source->topLevelItem(i)->setCheckState(0, clone->topLevelItem(i)->checkState(0));
    // Widths are taken only for columns both trees have.
    for (int c = 0; c < clone->columnCount() && c < source->columnCount(); ++c)
        source->setColumnWidth(c, clone->columnWidth(c));
}

// Text, then index; an editable box gets its text once more, because choosing the index replaces
// a typed text that is not among the items.
void writeBackCombo(QComboBox *source, const QComboBox *clone)
{
    source->setCurrentText(clone->currentText());
    source->setCurrentIndex(clone->currentIndex());
    if (source->isEditable())
        source->setEditText(clone->currentText());
}

// The write-back table: what each kind of clone gives its original. Other kinds give nothing.
template <class T> T *as(QWidget *w)
{
    return qobject_cast<T *>(w);
}

// The clone and its original must be of the same kind for a value to pass; the first matching
// branch wins. A label gives back its text but not its position, and tables give nothing.
void writeBackValue(QWidget *clone, QWidget *source)
{
    if (as<QLabel>(clone) && as<QLabel>(source)) {
        as<QLabel>(source)->setText(as<QLabel>(clone)->text());
    } else if (as<QCheckBox>(clone) && as<QCheckBox>(source)) {
        as<QCheckBox>(source)->setChecked(as<QCheckBox>(clone)->isChecked());
    } else if (as<QRadioButton>(clone) && as<QRadioButton>(source)) {
        as<QRadioButton>(source)->setChecked(as<QRadioButton>(clone)->isChecked());
    } else if (as<QDateTimeEdit>(clone) && as<QDateTimeEdit>(source)) {
        as<QDateTimeEdit>(source)->setDateTime(as<QDateTimeEdit>(clone)->dateTime());
    } else if (as<QPlainTextEdit>(clone) && as<QPlainTextEdit>(source)) {
        as<QPlainTextEdit>(source)->setPlainText(as<QPlainTextEdit>(clone)->toPlainText());
    } else if (as<QTextEdit>(clone) && as<QTextEdit>(source)) {
        as<QTextEdit>(source)->setHtml(as<QTextEdit>(clone)->toHtml());
    } else if (as<QLineEdit>(clone) && as<QLineEdit>(source)) {
        as<QLineEdit>(source)->setText(as<QLineEdit>(clone)->text());
    } else if (as<QComboBox>(clone) && as<QComboBox>(source)) {
        writeBackCombo(as<QComboBox>(source), as<QComboBox>(clone));
    } else if (as<QListWidget>(clone) && as<QListWidget>(source)) {
        replaceListItems(as<QListWidget>(source), as<QListWidget>(clone));
        as<QListWidget>(source)->setCurrentRow(as<QListWidget>(clone)->currentRow());
    } else if (as<TRadioGroup>(clone) && as<TRadioGroup>(source)) {
        // A radio group takes its items before its index, so the index points into the new list.
        as<TRadioGroup>(source)->setItems(as<TRadioGroup>(clone)->items());
        as<TRadioGroup>(source)->setItemIndex(as<TRadioGroup>(clone)->itemIndex());
    } else if (as<QTreeWidget>(clone) && as<QTreeWidget>(source)) {
        writeBackListView(as<QTreeWidget>(source), as<QTreeWidget>(clone));
    }
}

// Clones find their originals by name, exactly; a control without a name has no counterpart.
void writeBackChildren(const QWidget *clones, const QWidget *sources, bool lastToFirst)
{
    // The top-level call walks the clones from last to first, the opposite of creation order;
    // nested group boxes are walked in creation order.
    QList<QWidget *> cloneList = childControls(clones);
    if (lastToFirst)
        std::reverse(cloneList.begin(), cloneList.end());
    const QList<QWidget *> sourceList = childControls(sources);
    for (QWidget *clone : cloneList) {
        if (isSubLabel(clone) || clone->objectName().isEmpty())
            continue;
        // There is no break, so every original with the same name gets the value, and each
        // matching group box is walked again.
        for (QWidget *source : sourceList) {
            if (source->objectName() != clone->objectName())
                continue;
            writeBackValue(clone, source);
            if (isGroupBox(clone))
                writeBackChildren(clone, source, false);
        }
    }
}

} // namespace

// subPanel is set to the overlay's own panel before any check, so the caller gets it even when the
// call returns mrCancel at once.
quint32 TBlockFrm::ShowPanel(
    QWidget *aCallingForm, QWidget *aPanel, int x, int y, QWidget *&subPanel)
{
    subPanel = ui->AP;
    try {
        if (!aCallingForm || !aPanel)
            return QorLib::mrCancel;
        setWindowFlag(Qt::FramelessWindowHint, true);
        setWindowOpacity(1.0);
        // Marks panel mode, which FormClose needs before it writes values back.
        Localform = true;
        pCallingForm = aCallingForm;
        pCallingPanel = aPanel;
        // The copy sits 5 pixels in from each edge, so the window is 10 larger each way: a 200 by
        // 100 panel gives a 210 by 110 window.
        ui->AP->setGeometry(5, 5, aPanel->width(), aPanel->height());
        ui->AP->show();
        ui->AP->setColor(colourOf(aPanel));
        resize(ui->AP->width() + 10, ui->AP->height() + 10);
        const QRect caller = aCallingForm->frameGeometry();
        // x and y are offsets from the calling form's frame corner, title bar included.
        move(caller.left() + x, caller.top() + y);
        // Children are copied with their handlers connected to the calling form, then the overlay
        // runs modally and its result is returned.
        DuplicateChildren(aPanel, ui->AP, true);
        return static_cast<quint32>(exec());
    } catch (...) {
        // Any exception, from the copy or while the dialog runs, ends the call as a cancel.
        return QorLib::mrCancel;
    }
}

void TBlockFrm::FormClose()
{
    // Does nothing outside panel mode or when the original panel is gone.
    if (!Localform || !pCallingPanel)
        return;
    try {
        writeBackChildren(ui->AP, pCallingPanel, true);
    } catch (...) {
        // An exception during the write-back is swallowed, pending events are processed, and the
        // close goes on.
        QCoreApplication::processEvents();
    }
}
