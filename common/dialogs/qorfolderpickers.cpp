/*
 * Asks for a folder through a QFileDialog in directory-only mode, run either as Qt's own dialog or
 * as the platform's native one. The classic route trims the choice, adds a trailing delimiter, and
 * answers empty on cancel or on any exception. The native route returns the choice untouched, or
 * the start folder on cancel. Selectfolder maps a method number to a route, and its edit-box form
 * writes the answer back into the box.
 */
#include "qorfolderpickers.h"

#include "common/lib/qorfiles.h"
#include "qorwidgets.h"
#include "tlabelededit.h"

#include <QFileDialog>
#include <QLabel>

namespace QorLib {

namespace {

// The values are the dialogmeth numbers that Selectfolder receives.
enum FolderDialogMethod { MethodByPlatform = 0, MethodClassic = 1, MethodModern = 2 };

// The chosen folder; accepted tells a choice from a cancel.
QString runFolderDialog(
    QWidget *parent, const QString &title, const QString &initialDir, bool native, bool &accepted)
{
    QFileDialog dialog(parent, title, initialDir);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setOption(QFileDialog::DontUseNativeDialog, !native);
    // A dialog accepted with nothing selected counts as cancelled.
    accepted = dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty();
    return accepted ? dialog.selectedFiles().constFirst() : QString();
}

} // namespace

QString qorp_OpenDir(QWidget *Parent, const QString &BrowseTitle, const QString &InitialDir)
{
    try {
        bool accepted = false;
        // false asks for Qt's own dialog rather than the native one.
        const QString chosen
            = runFolderDialog(Parent, BrowseTitle, InitialDir, false, accepted).trimmed();
        // A choice that is blank after trimming is treated as a cancel.
        if (!accepted || chosen.isEmpty())
            return QString();
        return addtrailing(chosen);
    } catch (...) {
        return QString();
    }
}

QString OpenDir(QWidget *Parent, const QString &BrowseTitle, const QString &InitialDir)
{
    return qorp_OpenDir(Parent, BrowseTitle, InitialDir);
}

QString FOD(QWidget *Parent, const QString &BrowseTitle, const QString &InitialDir)
{
    bool accepted = false;
    const QString chosen = runFolderDialog(Parent, BrowseTitle, InitialDir, true, accepted);
    // A cancel gives back InitialDir, so the edit-box form keeps its text.
    return accepted ? chosen : InitialDir;
}

QString Selectfolder(const QString &Browsetitle, const QString &Initialdir, int dialogmeth)
{
    // The platform's modern folder dialog is always available here.
    if (dialogmeth == MethodByPlatform)
        dialogmeth = MethodModern;
    if (dialogmeth == MethodClassic)
        return OpenDir(mainForm(), Browsetitle, Initialdir);
    if (dialogmeth == MethodModern)
        return FOD(mainForm(), Browsetitle, Initialdir);
    // Any other number gives an empty result, which the edit-box form writes into its box.
    return QString();
}

QString Selectfolder(TLabeledEdit *ed, int dialogmeth)
{
    if (!ed)
        return QString();
    ed->setText(Selectfolder(ed->labelCaption(), ed->text(), dialogmeth));
    return ed->text();
}

} // namespace QorLib
