#include "qormessages.h"

#include "blockformu.h"
#include "qordialogu.h"
#include "qorwidgets.h"

#include <QApplication>
#include <QComboBox>
#include <QHash>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QDeadlineTimer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

namespace QorLib {

namespace {

constexpr int SmallestCoveredWindow = 150;
// How long a message waits for its window to be placed on the screen by the window manager.
constexpr int PlacingWaitMs = 1500;

bool isplaced(const QWidget *window)
{
    return window->isVisible() && window->windowHandle() && window->windowHandle()->isExposed();
}

// A window just shown is placed by the window manager a moment later; until then its geometry
// is a guess (often 0,0), and a sheet laid over it would cover someone else's windows. Waits
// without taking input, as the message will.
bool waitplaced(const QWidget *window)
{
    if (!window->isVisible())
        return false;
    QDeadlineTimer deadline(PlacingWaitMs);
    QTimer wake;
    wake.start(20);
    while (!isplaced(window) && window->isVisible() && !deadline.hasExpired())
        QCoreApplication::processEvents(
            QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
    return isplaced(window);
}

// Without a placed window to cover, the dialog is shown on its own, in the middle of the screen
// the window belongs to.
int showalone(QWidget *aCallingForm, QDialog *aSubForm)
{
    if (const QScreen *screen = aCallingForm->screen())
        aSubForm->move(screen->availableGeometry().center() - aSubForm->rect().center());
    return aSubForm->exec();
}

QWidget *messageTarget()
{
    QWidget *active = QApplication::activeWindow();
    if (active && active->frameGeometry().width() >= SmallestCoveredWindow
        && active->frameGeometry().height() >= SmallestCoveredWindow)
        return active;
    return mainForm();
}

QMessageBox::Icon standardIcon(TMsgDlgType kind)
{
    switch (kind) {
    case mtError:
        return QMessageBox::Critical;
    case mtInformation:
        return QMessageBox::Information;
    case mtConfirmation:
        return QMessageBox::Question;
    case mtWarning:
    case mtCustom:
        break;
    }
    return QMessageBox::Warning;
}

QMessageBox::ButtonRole roleOf(TMsgDlgBtn kind)
{
    switch (kind) {
    case mbYes:
    case mbAll:
    case mbYesToAll:
        return QMessageBox::YesRole;
    case mbNo:
    case mbNoToAll:
        return QMessageBox::NoRole;
    case mbOK:
    case mbRetry:
    case mbIgnore:
        return QMessageBox::AcceptRole;
    case mbHelp:
        return QMessageBox::HelpRole;
    case mbCancel:
    case mbAbort:
    case mbClose:
        break;
    }
    return QMessageBox::RejectRole;
}

// The platform's standard message box with the dialog's buttons, captions and results.
int showStandardMessageBox(const QString &aMessage, TMsgDlgType aDlgType, TMsgDlgButtons aButtons,
    TMsgDlgBtn aDefaultButton)
{
    QMessageBox box(standardIcon(aDlgType), standardCaption(aDlgType), aMessage);
    QHash<QAbstractButton *, int> results;
    QAbstractButton *help = nullptr;
    for (TMsgDlgBtn kind : DialogButtons) {
        if (!aButtons.contains(kind))
            continue;
        QPushButton *button = box.addButton(QString(ButtonCaptions[kind]), roleOf(kind));
        button->setObjectName(QString(ButtonNames[kind]));
        results.insert(button, ModalResults[kind]);
        if (kind == mbHelp)
            help = button;
        if (kind == aDefaultButton)
            box.setDefaultButton(button);
    }
    // The box closes on every button; Help must not end the question.
    do {
        box.exec();
    } while (help && box.clickedButton() == help);
    return results.value(box.clickedButton(), mrCancel);
}

} // namespace

void QorShowMessage(const QString &aMessage, int aUseMode, const QString &aExplanatory)
{
    TQorDialogFrm dialog;
    const bool warning = aUseMode == 1;
    dialog.setDlgType(warning ? mtWarning : mtInformation);
    dialog.setMessageStr(aMessage);
    dialog.setTitleStr(warning ? aExplanatory : QString());
    dialog.setButtons({ mbOK });
    dialog.setDefaultBtn(mbOK);
    QWidget *target = messageTarget();
    // With no window to cover the message is still shown rather than lost.
    if (!target) {
        dialog.exec();
        return;
    }
    ShowBlockingDialog(target, &dialog);
}

void ShowWarning(const QString &aWarnMess, const QString &aWarnText)
{
    QorShowMessage(aWarnMess, 1, aWarnText);
}

int ShowBlockingDialog(QWidget *aCallingForm, QDialog *aSubForm)
{
    // Without a sub form nothing would ever close the overlay.
    if (!aCallingForm || !aSubForm)
        return 0;
    if (!waitplaced(aCallingForm))
        return showalone(aCallingForm, aSubForm);
    // On the heap: the calling window may be closed, and free its children, while it waits.
    QPointer<TBlockFrm> overlay = new TBlockFrm(aCallingForm);
    const int result = static_cast<int>(overlay->ShowForm(aCallingForm, aSubForm));
    delete overlay.data();
    return result;
}

int ShowDialogModal(const QString &aMessage, TMsgDlgType aDlgType, TMsgDlgButtons aButtons,
    int aHelpCtx, TMsgDlgBtn aDefaultButton)
{
    Q_UNUSED(aHelpCtx)
    QWidget *active = QApplication::activeWindow();
    if (!active)
        return showStandardMessageBox(aMessage, aDlgType, aButtons, aDefaultButton);
    QPointer<TQorDialogFrm> dialog = new TQorDialogFrm(active);
    dialog->setMessageStr(aMessage);
    dialog->setTitleStr(QString());
    dialog->setDlgType(aDlgType);
    dialog->setButtons(aButtons);
    dialog->setDefaultBtn(aDefaultButton);
    dialog->move(active->frameGeometry().center() - dialog->rect().center());
    const int result = ShowBlockingDialog(active, dialog);
    delete dialog.data();
    return result;
}

QChar AskYesNo(const QString &aQuestion, QChar aDefaultAnswer)
{
    const TMsgDlgBtn defaultButton = aDefaultAnswer == QLatin1Char('0') ? mbNo : mbYes;
    const int answer
        = ShowDialogModal(aQuestion, mtConfirmation, { mbYes, mbNo }, 0, defaultButton);
    return answer == mrYes ? QLatin1Char('1') : QLatin1Char('0');
}

void safefocus(QWidget *e)
{
    if (!e || !isVisibleSetting(e))
        return;
    try {
        if (e->isVisible() && e->isEnabled() && e->focusPolicy() != Qt::NoFocus)
            e->setFocus();
    } catch (...) {
        QCoreApplication::processEvents();
    }
}

void setcb(QComboBox *cb, const QString &aid, bool autoadd)
{
    if (!cb)
        return;
    const int found = cb->findText(aid, Qt::MatchFixedString);
    if (found >= 0) {
        cb->setCurrentIndex(found);
        return;
    }
    if (!autoadd)
        return;
    cb->addItem(aid);
    cb->setCurrentIndex(cb->count() - 1);
}

// One application-wide cursor, as the platform's screen cursor is: not a stack.
void cursorbusy()
{
    if (QApplication::overrideCursor())
        QApplication::changeOverrideCursor(Qt::WaitCursor);
    else
        QApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
}

void cursornormal()
{
    while (QApplication::overrideCursor())
        QApplication::restoreOverrideCursor();
    QCoreApplication::processEvents();
}

} // namespace QorLib
