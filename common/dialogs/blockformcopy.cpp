// The overlay's copy of a panel: every control cloned with its properties, its current values and
// its handlers, and the tab order of the original restored on the copy.
#include "blockformkinds.h"
#include "blockformu.h"
#include "tlabelededit.h"

#include "qordialogtypes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QIcon>
#include <QListWidget>
#include <QMetaProperty>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

using namespace BlockFormKinds;

namespace {

using Factory = QWidget *(*)(QWidget *);

// One factory per listed Qt class; each makes a default instance with the given parent.
template <class T> QWidget *make(QWidget *parent)
{
    return new T(parent);
}

// Qt's own controls have no invokable constructors; ours (TPanel, TLabeledEdit, TRadioGroup) do.
const std::pair<const char *, Factory> Factories[] = {
    { "QWidget", make<QWidget> },
    { "QFrame", make<QFrame> },
    { "QLabel", make<QLabel> },
    { "QLineEdit", make<QLineEdit> },
    { "QPushButton", make<QPushButton> },
    { "QToolButton", make<QToolButton> },
    { "QCheckBox", make<QCheckBox> },
    { "QRadioButton", make<QRadioButton> },
    { "QGroupBox", make<QGroupBox> },
    { "QComboBox", make<QComboBox> },
    { "QListWidget", make<QListWidget> },
    { "QTreeWidget", make<QTreeWidget> },
    { "QTableWidget", make<QTableWidget> },
    { "QPlainTextEdit", make<QPlainTextEdit> },
    { "QTextEdit", make<QTextEdit> },
    { "QDateEdit", make<QDateEdit> },
    { "QTimeEdit", make<QTimeEdit> },
    { "QDateTimeEdit", make<QDateTimeEdit> },
    { "QSpinBox", make<QSpinBox> },
    { "QDoubleSpinBox", make<QDoubleSpinBox> },
    { "QProgressBar", make<QProgressBar> },
    { "QSlider", make<QSlider> },
};

// A class with an invokable constructor is built through it with the parent as argument. Otherwise
// the class name must match a table entry exactly, so an unlisted subclass with no such
// constructor gives nullptr and the caller skips that control.
QWidget *createLike(const QWidget *source, QWidget *parent)
{
    const QMetaObject *meta = source->metaObject();
    if (meta->constructorCount() > 0) {
        QObject *made = meta->newInstance(Q_ARG(QWidget *, parent));
        if (auto *control = qobject_cast<QWidget *>(made))
            return control;
        // newInstance may make an object that is not a widget, or fail; a non-widget is deleted so
        // it does not leak.
        delete made;
    }
    for (const auto &[className, factory] : Factories) {
        if (qstrcmp(meta->className(), className) == 0)
            return factory(parent);
    }
    return nullptr;
}

// What the table views hold is not a property; it travels here, before the properties, so that
// an index property finds its item.
void copyContents(const QWidget *source, QWidget *clone)
{
    // Each item is copied, not shared, so the copy and the original never own the same item.
    if (auto *from = qobject_cast<const QComboBox *>(source)) {
        auto *to = static_cast<QComboBox *>(clone);
        for (int i = 0; i < from->count(); ++i)
            to->addItem(from->itemIcon(i), from->itemText(i), from->itemData(i));
    } else if (auto *from = qobject_cast<const QListWidget *>(source)) {
        auto *to = static_cast<QListWidget *>(clone);
        for (int i = 0; i < from->count(); ++i)
            to->addItem(from->item(i)->clone());
    } else if (auto *from = qobject_cast<const QTreeWidget *>(source)) {
        auto *to = static_cast<QTreeWidget *>(clone);
        to->setColumnCount(from->columnCount());
        // Columns and the header item are set before the top-level items are added, which copy
        // their whole subtrees.
        to->setHeaderItem(from->headerItem()->clone());
        for (int i = 0; i < from->topLevelItemCount(); ++i)
            to->addTopLevelItem(from->topLevelItem(i)->clone());
    } else if (auto *from = qobject_cast<const QTableWidget *>(source)) {
        auto *to = static_cast<QTableWidget *>(clone);
        // Rows and columns are sized first so that each setItem below falls inside the grid; empty
        // cells stay empty.
        to->setRowCount(from->rowCount());
        to->setColumnCount(from->columnCount());
        for (int c = 0; c < from->columnCount(); ++c) {
            if (const QTableWidgetItem *header = from->horizontalHeaderItem(c))
                to->setHorizontalHeaderItem(c, header->clone());
        }
        for (int r = 0; r < from->rowCount(); ++r) {
            for (int c = 0; c < from->columnCount(); ++c) {
                if (const QTableWidgetItem *item = from->item(r, c))
                    to->setItem(r, c, item->clone());
            }
        }
    }
}

// Pixmaps and icons are taken as equal only when both are null, so any non-null image counts as
// different and is always written to the clone.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.metaType() != b.metaType())
        return false;
    if (a.metaType().id() == QMetaType::QPixmap)
        return a.value<QPixmap>().isNull() && b.value<QPixmap>().isNull();
    if (a.metaType().id() == QMetaType::QIcon)
        return a.value<QIcon>().isNull() && b.value<QIcon>().isNull();
    return a == b;
}

// Every stored property that differs from a fresh control's, as the platform's component
// streaming writes it; "visible" becomes the control's own Visible setting.
void copyProperties(const QWidget *source, QWidget *clone)
{
    const QMetaObject *meta = source->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        // Read-only and non-stored properties are skipped; "visible" is left out because a fresh
        // child would otherwise be shown or hidden by a plain write.
        if (!property.isStored() || !property.isWritable()
            || qstrcmp(property.name(), "visible") == 0)
            continue;
        const QVariant value = property.read(source);
        // Only values that differ from the fresh control are written, so defaults set by the
        // clone's own constructor stay untouched.
        if (!sameValue(value, property.read(clone)))
            property.write(clone, value);
    }
    for (const QByteArray &name : source->dynamicPropertyNames()) {
        // Dynamic properties with the "_q_" prefix belong to Qt itself and are not copied; all
        // others are, including the modal result that connectModalResult reads.
        if (!name.startsWith("_q_"))
            clone->setProperty(name.constData(), source->property(name.constData()));
    }
    // A control that was hidden on purpose stays hidden; one hidden only because its window is not
    // shown yet is left as it is.
    if (source->isHidden() && source->testAttribute(Qt::WA_WState_ExplicitShowHide))
        clone->hide();
}

// The values a user changes, read before the copy and put onto the clone after it.
struct TControlValues {
    // Label and button text, and for a labelled edit box its label caption.
    QString caption;
    // Only labels keep their position.
    QPoint position;
    bool checked = false;
    QString text;
    QDateTime date;
    // Current item of a combo box, list or radio group, or current top-level row of a tree; -1
    // means none.
    int index = -1;
    // Check states of column 0 of the top-level items only.
    QList<Qt::CheckState> itemChecks;
    QList<int> columnWidths;
};

// The first matching branch wins. Check boxes and radio buttons share one branch, QDateTimeEdit
// also covers date and time edits, and rich text travels as HTML so its formatting survives;
// tables have no branch, their cells arrive through copyContents.
TControlValues readValues(const QWidget *control)
{
    TControlValues v;
    if (auto *label = qobject_cast<const QLabel *>(control)) {
        v.caption = label->text();
        v.position = label->pos();
    } else if (qobject_cast<const QCheckBox *>(control)
        || qobject_cast<const QRadioButton *>(control)) {
        auto *button = static_cast<const QAbstractButton *>(control);
        v.caption = button->text();
        v.checked = button->isChecked();
    } else if (auto *memo = qobject_cast<const QPlainTextEdit *>(control)) {
        v.text = memo->toPlainText();
    } else if (auto *rich = qobject_cast<const QTextEdit *>(control)) {
        v.text = rich->toHtml();
    } else if (auto *picker = qobject_cast<const QDateTimeEdit *>(control)) {
        v.date = picker->dateTime();
    } else if (auto *labeled = qobject_cast<const TLabeledEdit *>(control)) {
        v.text = labeled->text();
        v.caption = labeled->labelCaption();
    } else if (auto *edit = qobject_cast<const QLineEdit *>(control)) {
        v.text = edit->text();
    } else if (auto *combo = qobject_cast<const QComboBox *>(control)) {
        v.index = combo->currentIndex();
    } else if (auto *list = qobject_cast<const QListWidget *>(control)) {
        v.index = list->currentRow();
    } else if (auto *radio = qobject_cast<const TRadioGroup *>(control)) {
        v.index = radio->itemIndex();
    } else if (auto *view = qobject_cast<const QTreeWidget *>(control)) {
        for (int i = 0; i < view->topLevelItemCount(); ++i)
            v.itemChecks.append(view->topLevelItem(i)->checkState(0));
        for (int c = 0; c < view->columnCount(); ++c)
            v.columnWidths.append(view->columnWidth(c));
        // A current item that is not top-level, or none, gives -1.
        v.index = view->indexOfTopLevelItem(view->currentItem());
    }
    return v;
}

// Mirrors readValues branch for branch, so a value lands only on the same kind of control it was
// read from.
void putValues(QWidget *clone, const TControlValues &v)
{
    if (auto *label = qobject_cast<QLabel *>(clone)) {
        label->setText(v.caption);
        label->move(v.position);
    } else if (qobject_cast<QCheckBox *>(clone) || qobject_cast<QRadioButton *>(clone)) {
        auto *button = static_cast<QAbstractButton *>(clone);
        button->setText(v.caption);
        button->setChecked(v.checked);
    } else if (auto *memo = qobject_cast<QPlainTextEdit *>(clone)) {
        memo->setPlainText(v.text);
    } else if (auto *rich = qobject_cast<QTextEdit *>(clone)) {
        rich->setHtml(v.text);
    } else if (auto *picker = qobject_cast<QDateTimeEdit *>(clone)) {
        picker->setDateTime(v.date);
    } else if (auto *labeled = qobject_cast<TLabeledEdit *>(clone)) {
        labeled->setText(v.text);
        labeled->setLabelCaption(v.caption);
    } else if (auto *edit = qobject_cast<QLineEdit *>(clone)) {
        edit->setText(v.text);
    } else if (auto *combo = qobject_cast<QComboBox *>(clone)) {
        combo->setCurrentIndex(v.index);
    } else if (auto *list = qobject_cast<QListWidget *>(clone)) {
        list->setCurrentRow(v.index);
    } else if (auto *radio = qobject_cast<TRadioGroup *>(clone)) {
        radio->setItemIndex(v.index);
    } else if (auto *view = qobject_cast<QTreeWidget *>(clone)) {
        // Bounded by both counts, so a clone with fewer rows takes only as many checks as it has.
        for (int i = 0; i < v.itemChecks.size() && i < view->topLevelItemCount(); ++i)
            view->topLevelItem(i)->setCheckState(0, v.itemChecks.at(i));
        for (int c = 0; c < v.columnWidths.size(); ++c)
            view->setColumnWidth(c, v.columnWidths.at(c));
        // Index -1 gives no item, so the clone ends with no current item.
        view->setCurrentItem(view->topLevelItem(v.index));
    }
}

// The signals that stand for the platform's events, and the event names that complete a handler's
// name (control name + event).
const std::pair<const char *, const char *> EventSignals[] = {
    { "clicked()", "Click" },
    { "textChanged(QString)", "Change" },
    { "textChanged()", "Change" },
    { "currentTextChanged(QString)", "Change" },
    { "dateTimeChanged(QDateTime)", "Change" },
    { "valueChanged(int)", "Change" },
    { "editingFinished()", "Exit" },
    { "currentRowChanged(int)", "Click" },
    { "itemIndexChanged(int)", "Click" },
    { "itemClicked(QTreeWidgetItem*,int)", "Click" },
    { "itemDoubleClicked(QTreeWidgetItem*,int)", "DblClick" },
    { "itemDoubleClicked(QListWidgetItem*)", "DblClick" },
};

// Looks for a handler on the owner named objectName plus the event, e.g. "OkButton" with "Click"
// gives "OkButtonClick". Unnamed controls and a missing owner get none.
void connectHandlers(QWidget *clone, QObject *handlerOwner)
{
    const QString name = clone->objectName();
    if (!handlerOwner || name.isEmpty())
        return;
    const QMetaObject *senderMeta = clone->metaObject();
    const QMetaObject *ownerMeta = handlerOwner->metaObject();
    for (const auto &[signature, event] : EventSignals) {
        const int signalIndex = senderMeta->indexOfSignal(signature);
        // Signals the control's class lacks are skipped, so a button gets no "Change" or
        // "DblClick" handler.
        if (signalIndex < 0)
            continue;
        const QMetaMethod signal = senderMeta->method(signalIndex);
        const QByteArray handlerName = (name + QLatin1String(event)).toLatin1();
        for (int m = 0; m < ownerMeta->methodCount(); ++m) {
            const QMetaMethod handler = ownerMeta->method(m);
            // Signals on the owner with the same name are skipped, and the handler's parameters
            // must fit the signal's, so a clicked() handler that takes an int is passed over.
            if (handler.name() != handlerName || handler.methodType() == QMetaMethod::Signal
                || !QMetaObject::checkConnectArgs(signal, handler))
                continue;
            QObject::connect(clone, signal, handlerOwner, handler);
            // Only the first fitting handler is connected for each signal.
            break;
        }
    }
}

// Connected after the handlers, so that a handler still runs against the open copy.
void connectModalResult(QWidget *clone)
{
    auto *button = qobject_cast<QAbstractButton *>(clone);
    // The modal result reaches the clone as a dynamic property through copyProperties; a missing
    // property reads as 0 through toInt.
    const int result = clone->property(QorLib::ModalResultProperty).toInt();
    if (!button || result == QorLib::mrNone)
        return;
    // The button is the context object, so the connection ends when the clone is destroyed.
    QObject::connect(button, &QAbstractButton::clicked, button,
        [button, result] { TBlockFrm::CloseWith(button, result); });
}

// A control's position among the tab-ordered controls of its container.
int tabOrderOf(QWidget *control)
{
    const QWidget *container = control->parentWidget();
    // The walk starts at the window and is capped at one step more than the window's widget count,
    // so a chain that never returns to the start still stops.
    QWidget *start = control->window();
    const qsizetype limit = start->findChildren<QWidget *>().size() + 1;
    int order = 0;
    QWidget *w = start;
    for (qsizetype step = 0; step < limit; ++step) {
        w = w->nextInFocusChain();
        if (w == start || w == control)
            break;
        // Only windowed siblings in the same container that come before the control in the chain
        // are counted; for a control not in the chain this counts all of them.
        if (w->parentWidget() == container && isWindowed(w))
            ++order;
    }
    return order;
}

void restoreTabOrder(QWidget *target, QStringList noted)
{
    QStringList ordered;
    for (const QString &entry : noted) {
        // Entries are "name=order", split at the last '=' so a name that holds '=' still splits
        // right.
        const qsizetype eq = entry.lastIndexOf(QLatin1Char('='));
        // The order is padded to four digits and put first, so a text sort follows the numbers:
        // "Edit1=3" becomes "0003=Edit1" and sorts before "0010=Memo1".
        ordered.append(entry.mid(eq + 1).rightJustified(4, QLatin1Char('0')) + QLatin1Char('=')
            + entry.left(eq));
    }
    ordered.sort();
    // Qt takes two controls with nothing focusable between them round the end of the chain as
    // already in order; a focusable mark at the end stops the chain from wrapping meanwhile.
    auto *endMark = new QWidget(target);
    endMark->setFocusPolicy(Qt::StrongFocus);
    QWidget *previous = nullptr;
    for (const QString &entry : ordered) {
        const QString name = entry.mid(entry.indexOf(QLatin1Char('=')) + 1);
        // Only direct children of the target are looked up; a name with no clone is skipped and
        // the chain links the next one found.
        QWidget *control = target->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
        if (!control)
            continue;
        if (previous)
            QWidget::setTabOrder(previous, control);
        previous = control;
    }
    delete endMark;
}

} // namespace

// Copies each child of aSource onto aTarget, from the last-created child to the first, and
// descends into group boxes with the clone as the new target. Tab order is recorded from the
// originals as each is copied and applied once all siblings exist, so creation order does not set
// it.
void TBlockFrm::DuplicateChildren(QWidget *aSource, QWidget *aTarget, bool aWithEvents)
{
    QStringList tabOrders;
    const QList<QWidget *> children = childControls(aSource);
    for (auto it = children.crbegin(); it != children.crend(); ++it) {
        QWidget *child = *it;
        // A bound label is skipped here; it comes with its edit box.
        if (isSubLabel(child))
            continue;
        QWidget *clone = createLike(child, aTarget);
        // A control that createLike cannot build is left out, along with its children.
        if (!clone)
            continue;
        // Only windowed controls with a clone take part in the tab order.
        if (isWindowed(child))
            tabOrders.append(
                child->objectName() + QLatin1Char('=') + QString::number(tabOrderOf(child)));
        // Values are read from the original, so the later copy steps, which write only to the
        // clone, cannot change them.
        const TControlValues values = readValues(child);
        // Contents go before properties so that an index property finds its item.
        copyContents(child, clone);
        copyProperties(child, clone);
        // Values go on before the handlers, so that no handler runs on a half-made copy.
        putValues(clone, values);
        if (aWithEvents)
            connectHandlers(clone, pCallingForm.data());
        // The button closes the overlay with its modal result even when events are not copied.
        connectModalResult(clone);
        if (isGroupBox(child))
            DuplicateChildren(child, clone, aWithEvents);
    }
    restoreTabOrder(aTarget, tabOrders);
}
