/*
 * Every helper works on a TQorDialogFrm only through its setters and Qt's child lookup, and none
 * of them shows the dialog. A test usually calls configure first, may then call switchMode, and
 * reads the result through buttonRow or control once the dialog is up. buttonRow finds the push
 * buttons under the child named BottomPnl and sorts them by position. That lets a test compare the
 * buttons in the order a person reads them.
 */
#pragma once
// Helpers shared by the message dialog's tests.

#include "common/dialogs/qordialogu.h"
#include "tests/support/qortestdata.h"

#include <QPushButton>
#include <QWidget>

#include <algorithm>

namespace DialogTest {

using namespace QorLib;

// findChildren also returns buttons nested deeper under BottomPnl. Sorting by x gives
// left-to-right order whatever order the children were created in.
inline QList<QPushButton *> buttonRow(QWidget *dialog)
{
    QList<QPushButton *> row
        = dialog->findChild<QWidget *>(QStringLiteral("BottomPnl"))->findChildren<QPushButton *>();
    std::sort(row.begin(), row.end(),
        [](const QPushButton *a, const QPushButton *b) { return a->x() < b->x(); });
    return row;
}

// Each int is cast to TMsgDlgBtn and OR'd into the set, so an empty list gives a
// default-constructed set.
inline TMsgDlgButtons buttonSet(const QList<int> &kinds)
{
    TMsgDlgButtons set;
    for (int kind : kinds)
        set |= static_cast<TMsgDlgBtn>(kind);
    return set;
}

// Searches at any depth by object name and returns null when no child of type T has that name.
template <class T> inline T *control(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QString::fromLatin1(name));
}

enum Mode { Input, Password, Check, Combo, Date, Memo };

// Calls only the matching setter with true and never switches off a mode that was set earlier.
inline void switchMode(TQorDialogFrm &dialog, Mode mode)
{
    switch (mode) {
    case Input:
        dialog.setInputMode(true);
        break;
    case Password:
        dialog.setPasswordMode(true);
        break;
    case Check:
        dialog.setCheckMode(true);
        break;
    case Combo:
        dialog.setComboMode(true);
        break;
    case Date:
        dialog.setDateMode(true);
        break;
    case Memo:
        dialog.setMemoMode(true);
        break;
    }
}

// A dialog configured the way the message routines do it.
inline void configure(TQorDialogFrm &dialog, const QString &message, const QString &title,
    TMsgDlgButtons buttons = { mbOK, mbCancel }, TMsgDlgBtn defaultButton = mbOK)
{
    dialog.setDlgType(mtInformation);
    dialog.setMessageStr(message);
    dialog.setTitleStr(title);
    dialog.setButtons(buttons);
    dialog.setDefaultBtn(defaultButton);
}

inline QString lines(int count)
{
    QStringList text;
    for (int i = 1; i <= count; ++i)
        text << QStringLiteral("Line %1 of the message").arg(i);
    return text.join(QLatin1Char('\n'));
}

} // namespace DialogTest
