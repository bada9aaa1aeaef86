#pragma once
// Asking the user for a folder, starting at a given folder: the classic folder browser (Qt's own
// folder dialog) and the platform's native folder dialog.

#include <QString>

class QWidget;
class TLabeledEdit;

namespace QorLib {

// The classic browser: the chosen folder with a trailing delimiter; empty when cancelled.
QString qorp_OpenDir(QWidget *Parent, const QString &BrowseTitle, const QString &InitialDir);
QString OpenDir(QWidget *Parent, const QString &BrowseTitle, const QString &InitialDir);
// The native folder dialog: the chosen folder as the dialog gives it; InitialDir when cancelled.
QString FOD(QWidget *Parent, const QString &BrowseTitle, const QString &InitialDir);
// dialogmeth 1: the classic browser, 2: the native dialog, 0: the native dialog on this platform;
// other values give an empty result. Both are owned by the main window.
QString Selectfolder(const QString &Browsetitle, const QString &Initialdir, int dialogmeth);
// The box's caption label is the title and its text the start folder; the result goes into the
// box (a cancelled classic browser empties it) and the box's new text is returned. ed is an edit
// box with a caption label (a TLabeledEdit).
QString Selectfolder(TLabeledEdit *ed, int dialogmeth);

} // namespace QorLib
