// The popup menu: its items, the one handler that runs them, and how a command finds its control.

#include "formpopup.h"

#include "common/dialogs/tlabelededit.h"
#include "common/dialogs/tradiogroup.h"
#include "common/lib/qorlistview.h"
#include "common/lib/qorparams.h"
#include "formresizer.h"
#include "resizerkinds.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCursor>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

using namespace ResizerKinds;

namespace {

// Gives the decimal text of an int; the formatting helpers below build every log line from it.
QString number(int n)
{
    return QString::number(n);
}

// Writes the point as x and y separated by one space, so the point (10, 20) becomes "10 20".
QString pointtext(const QPoint &p)
{
    return number(p.x()) + QLatin1Char(' ') + number(p.y());
}

// Right and bottom are computed as left plus width and top plus height, which is one more than
// QRect::right() and bottom(). For example, QRect(5, 10, 100, 50) becomes "5 10 105 60".
QString boundstext(const QRect &r)
{
    return number(r.left()) + QLatin1Char(' ') + number(r.top()) + QLatin1Char(' ')
        + number(r.left() + r.width()) + QLatin1Char(' ') + number(r.top() + r.height());
}

// Kinds inside which the search for the control under the cursor goes on.
bool iscontainer(const QWidget *control)
{
    const TControlKind kind = controlkind(control);
    return kind == TControlKind::Panel || kind == TControlKind::GroupBox
        || kind == TControlKind::Picture;
}

// Adds five lines at the top of the control log. They hold the point the menu was opened at, the
// form's name, the form's frame bounds including its title bar, the cursor's position now (which
// can differ from the menu's point), and the menu's point in the form's own coordinates.
void logheader(QStringList &log, const QPoint &screenPos, const QWidget *form)
{
    const QRect outer = form->frameGeometry();
    log << QStringLiteral("Ascreenpos ") + pointtext(screenPos);
    log << QStringLiteral("Form=") + form->objectName();
    log << QStringLiteral("Form left ") + boundstext(outer);
    log << QStringLiteral("getcursorpos:") + pointtext(QCursor::pos());
    log << QStringLiteral("Screentoclient:") + pointtext(form->mapFromGlobal(screenPos));
}

} // namespace

// Creates the menu as a child of the form, so the menu goes away with it. Captions are added in
// display order, and Exit must come last because insertbeforelast relies on that position.
void TFormResizer::buildpopup()
{
    Fpopup = new QMenu(form());
    Fpopup->setObjectName(QStringLiteral("Fpopup"));
    FAdditionalPopupAdded = false;
    addpopupitem(PopupCaption::SetFont);
    addpopupitem(PopupCaption::RestoreFont);
    addpopupitem(PopupCaption::ResetScreen);
    // The switch is read only while the menu is built, so changing it later has no effect on menus
    // that already exist.
    if (QorLib::RunninginIDE() || PopupLanguagesSwitch)
        addpopupitem(PopupCaption::Languages);
    addpopupitem(PopupCaption::CopyCaption);
    addpopupitem(PopupCaption::MakeChart);
    addpopupitem(PopupCaption::SaveListview);
    // Choosing it only closes the menu.
    Fpopup->addAction(PopupCaption::Exit);
}

// Every item made here goes to HandlePopup with its own action, and the handler tells the commands
// apart by the action's caption.
QAction *TFormResizer::addpopupitem(const QString &caption)
{
    QAction *item = Fpopup->addAction(caption);
    connect(item, &QAction::triggered, this, [this, item] { HandlePopup(item); });
    return item;
}

// Inserts the item above the current last item, which is Exit in a menu from buildpopup, so Exit
// stays at the bottom. If the menu is empty, the item is simply appended.
void TFormResizer::insertbeforelast(QAction *item)
{
    const QList<QAction *> items = Fpopup->actions();
    if (items.isEmpty())
        Fpopup->addAction(item);
    else
        Fpopup->insertAction(items.constLast(), item);
}

// FAdditional collects each code passed in, skipping codes it already contains as a substring.
// "Save Report Settings" appears once the text contains '1'. For example, calling with "2" and
// then "1" gives "21", and the item is added on the second call.
void TFormResizer::AddAdditionalPopup(const QString &s)
{
    if (!FAdditional.contains(s))
        FAdditional += s;
    if (!FAdditional.contains(QLatin1Char('1')))
        return;
    // The item is looked up by its caption, so repeated calls never add it twice.
    for (const QAction *item : Fpopup->actions()) {
        if (item->text() == PopupCaption::SaveReportSettings)
            return;
    }
    // The action is a child of the menu, which owns it. Like the built-in items, it is dispatched
    // through HandlePopup.
    auto *item = new QAction(PopupCaption::SaveReportSettings, Fpopup);
    connect(item, &QAction::triggered, this, [this, item] { HandlePopup(item); });
    insertbeforelast(item);
}

// The action calls `handler` directly instead of going through HandlePopup, so its caption does
// not have to match any PopupCaption. The returned action lets the caller change the item later.
QAction *TFormResizer::AddAdditionalPoupupwithProc(const QString &s,
                                                   const std::function<void()> &handler)
{
    auto *item = new QAction(s, Fpopup);
    // The lambda keeps its own copy of `handler`, so the caller's function object does not have to
    // outlive the call. An empty function does nothing when chosen.
    connect(item, &QAction::triggered, this, [handler] {
        if (handler)
            handler();
    });
    insertbeforelast(item);
    FAdditionalPopupAdded = false;
    return item;
}

// The window the user works in; the menu's own window when the application has none active.
QWidget *TFormResizer::focusedform() const
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    return form() ? form()->window() : nullptr;
}

// Enables or disables the chart and export items by their captions. They are enabled only when the
// control under the menu's point is a list view, or, when no window lies at that point, only when
// the menu's own control is a list view.
void TFormResizer::enablelistcommands()
{
    const bool onlist = QorLib::islistview(popuptarget());
    for (QAction *item : Fpopup->actions()) {
        if (item->text() == PopupCaption::MakeChart || item->text() == PopupCaption::SaveListview)
            item->setEnabled(onlist);
    }
}

// Does nothing when the sender is not an action, when no control owns the menu, or when no window
// can be found. Exit and any unknown caption fall through every branch, so choosing them only
// closes the menu.
void TFormResizer::HandlePopup(QObject *Sender)
{
    auto *item = qobject_cast<QAction *>(Sender);
    QWidget *focused = focusedform();
    if (!item || !pPopupComponent || !focused)
        return;
    const QString caption = item->text();
    if (caption == PopupCaption::SaveReportSettings)
        SaveReportSettings(focused);
    else if (caption == PopupCaption::SetFont)
        setfontcommand(focused);
    else if (caption == PopupCaption::CopyCaption)
        copycaptioncommand(focused);
    else if (caption == PopupCaption::MakeChart)
        makechartcommand(focused);
    else if (caption == PopupCaption::SaveListview)
        savelistviewcommand(focused);
    else if (caption == PopupCaption::RestoreFont)
        restorefontcommand(focused);
    else if (caption == PopupCaption::ResetScreen)
        revertform(focused, false);
    else if (caption == PopupCaption::Languages)
        languagescommand(focused);
}

// widgetAt returns the deepest widget at the point. The loop climbs from there until it reaches a
// widget that formcomponents lists for that window, or the window itself. For example, a tree's
// viewport leads up to the tree. The loop always ends because a top-level widget is a window.
QWidget *FindPopupTarget(const QPoint &screenPos)
{
    QWidget *w = QApplication::widgetAt(screenPos);
    if (!w)
        return nullptr;
    // The deepest widget may be a part of a control (a list's rows, a spin box's editor).
    const QList<QWidget *> controls = formcomponents(w->window());
    while (!w->isWindow() && !controls.contains(w))
        w = w->parentWidget();
    return w;
}

// Each control's geometry is relative to its parent, so the screen point is mapped into that
// parent before it is tested. Two log lines are written for every control, including hidden ones
// and ones that miss the point.
QWidget *FindControlInFocusedForm(const QPoint &screenPos, QStringList *log, QWidget *focusedForm)
{
    QStringList lines;
    QWidget *target = nullptr;
    if (focusedForm) {
        logheader(lines, screenPos, focusedForm);
        const QList<QWidget *> controls = formcomponents(focusedForm);
        for (QWidget *control : controls) {
            const QWidget *parent = control->parentWidget();
            // A control without a parent keeps its geometry in screen coordinates, so the point is
            // used as it is.
            const QPoint inparent = parent ? parent->mapFromGlobal(screenPos) : screenPos;
            lines << control->objectName() + QLatin1Char(' ') + boundstext(control->geometry());
            lines << (parent ? parent->objectName() : focusedForm->objectName())
                    + QLatin1Char(' ') + pointtext(inparent);
            // A matching panel, group box or picture is remembered, but the search goes on. For
            // example, for a point on an edit inside a group box, the group box is taken first and
            // then the edit replaces it, which ends the loop. If no other control matches, the
            // group box is returned.
            if (!control->isVisible() || !control->geometry().contains(inparent))
                continue;
            target = control;
            if (!iscontainer(control))
                break;
        }
    }
    // The caller's log is replaced, not appended to.
    if (log)
        *log = lines;
    return target;
}

// When this returns false, `text` is left exactly as the caller passed it.
bool controlcaption(const QWidget *control, QString &text)
{
    if (const auto *edit = qobject_cast<const QLineEdit *>(control)) {
        text = edit->text();
    } else if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control)) {
        text = memo->toPlainText();
    } else if (controlkind(control) == TControlKind::Label) {
        text = static_cast<const QLabel *>(control)->text();
    } else if (const auto *button = qobject_cast<const QPushButton *>(control)) {
        text = button->text();
    } else if (const auto *list = qobject_cast<const QListWidget *>(control)) {
        // A list gives text only when its current item is also selected. A current row that is not
        // selected counts as nothing to copy.
        const QListWidgetItem *item = list->currentItem();
        if (!item || !item->isSelected())
            return false;
        text = item->text();
    } else if (const auto *combo = qobject_cast<const QComboBox *>(control)) {
        text = combo->currentText();
    } else if (const auto *check = qobject_cast<const QCheckBox *>(control)) {
        text = check->text();
    } else if (const auto *group = qobject_cast<const TRadioGroup *>(control)) {
        // An index of -1 means no button is chosen; it returns false here, as any index past the
        // end would.
        if (group->itemIndex() < 0 || group->itemIndex() >= group->items().size())
            return false;
        text = group->items().at(group->itemIndex());
    } else {
        return false;
    }
    return true;
}
