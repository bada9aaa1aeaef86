#pragma once
// The popup menu of the windows the form resizer serves: fonts, screen reset, copying a control's
// text, charting and exporting a list view, storing the window's input values and, for
// translators, the language editor. The routines here find the control a command acts on and
// write the files the commands keep.

#include <QPoint>
#include <QString>
#include <QStringList>

class QWidget;

// Captions of the menu's items; the handler tells the commands apart by them.
namespace PopupCaption {
inline const QString SetFont = QStringLiteral("Set Font");
inline const QString RestoreFont = QStringLiteral("Restore Font");
inline const QString ResetScreen = QStringLiteral("Reset Screen");
inline const QString Languages = QStringLiteral("Languages");
inline const QString CopyCaption = QStringLiteral("Copy Caption");
inline const QString MakeChart = QStringLiteral("Make chart");
inline const QString SaveListview = QStringLiteral("Save Listview");
inline const QString Exit = QStringLiteral("Exit");
inline const QString SaveReportSettings = QStringLiteral("Save Report Settings");
} // namespace PopupCaption

// Menus built while this is on offer "Languages" also when no debugger is attached.
inline bool PopupLanguagesSwitch = false;

// The program's control at a point of the screen: the control a part under the point belongs to
// (a list's rows belong to the list), or the window itself. None when no window of the program
// lies there. The commands look at the point the menu was opened at, so they act on the control
// the user right-clicked, not on whatever the menu's item happened to cover.
QWidget *FindPopupTarget(const QPoint &screenPos);

// The control of `focusedForm` at a point of the screen, searched in creation order: a panel,
// group box or picture containing the point is a candidate and the search goes on; any other
// control containing it ends the search. `log` receives what "Popuplog.txt" holds. None, and an
// empty log, without a form.
QWidget *FindControlInFocusedForm(const QPoint &screenPos, QStringList *log, QWidget *focusedForm);

// The text "Copy Caption" copies from a control; false for the kinds that have none to copy.
bool controlcaption(const QWidget *control, QString &text);

// Replaces the form's section of "Autoreports.txt" in the shared files folder by one key per input
// control (its name) holding its value. False, with a warning, when the file cannot be written;
// the previous file is then kept whole.
bool SaveReportSettings(QWidget *form);
bool SaveReportSettings(QWidget *form, const QString &fileName);

// Writes the lines to "Popuplog.txt" in the data folder, replacing it; false, with a warning, when
// it cannot be written, and the previous log is kept.
bool writepopuplog(const QStringList &log, const QString &fileName);
QString popuplogfilename();
