#pragma once
// The library's message routines: every warning, information message and yes/no question of both
// programs is a message dialog shown modally over a blocking overlay on the active window. Also a
// few window utilities (safe focusing, choosing a combo-box entry, the busy cursor).

#include "qordialogtypes.h"

#include <QChar>
#include <QString>

class QComboBox;
class QDialog;
class QWidget;

namespace QorLib {

// aUseMode 1: a warning titled aExplanatory; any other value: an information message without a
// title. Shown over the active window when it is at least 150 x 150, else over the main window,
// else on its own.
void QorShowMessage(const QString &aMessage, int aUseMode, const QString &aExplanatory);
void ShowWarning(const QString &aWarnMess, const QString &aWarnText);
// aSubForm shown modally over aCallingForm through a blocking overlay; its modal result. 0, and
// nothing shown, without a calling form or without a sub form.
int ShowBlockingDialog(QWidget *aCallingForm, QDialog *aSubForm);
// A message dialog over the active window; with no active window the platform's standard message
// box. The modal result of the pressed button. aHelpCtx is accepted for callers; no help exists.
int ShowDialogModal(const QString &aMessage, TMsgDlgType aDlgType, TMsgDlgButtons aButtons,
    int aHelpCtx, TMsgDlgBtn aDefaultButton);
// "1" when the user answers Yes, else "0". The default button is No for "0", else Yes.
QChar AskYesNo(const QString &aQuestion, QChar aDefaultAnswer);

// Gives e the focus when it is shown and can take it; never fails.
void safefocus(QWidget *e);
// Chooses the entry equal to aid, letter case ignored; when there is none, appends and chooses
// it if autoadd, else leaves the choice as it was.
void setcb(QComboBox *cb, const QString &aid, bool autoadd);
void cursorbusy();
void cursornormal();

} // namespace QorLib
