// The popup menu's commands and the files they keep.

#include "formpopup.h"

#include "common/dialogs/qormessages.h"
#include "common/dialogs/tradiogroup.h"
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qorlistview.h"
#include "common/lib/qortext.h"
#include "formresizer.h"
#include "formsettings.h"
#include "installer/chart/ovchart.h"
#include "installer/lang/qorlang.h"
#include "installer/langedit/updlangu.h"
#include "resizerkinds.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSaveFile>
#include <QTextEdit>
#include <QTreeWidget>

#include <algorithm>

using namespace ResizerKinds;
using QorLib::TQorIniFile;

namespace {

// The sizes the font command offers.
constexpr double SmallestChosenFont = 6;
// Font sizes chosen in the dialog are clamped to this range, so 30 points becomes 24 and 4 points
// becomes 6.
constexpr double LargestChosenFont = 24;

// Controls whose fonts are kept in a section of their own.
bool hasfontsection(const QWidget *control)
{
    // The font commands change only these controls on their own. For every other control, they
    // change the whole window's font.
    const TControlKind kind = controlkind(control);
    return kind == TControlKind::ListView || kind == TControlKind::StringGrid
        || kind == TControlKind::TreeView || kind == TControlKind::ButtonGroup
        || qobject_cast<const QTextEdit *>(control);
}

// Creates the settings file's folder before anything is written into it; mkpath also succeeds when
// the folder already exists.
void makesettingsfolder(const QString &settingsFile)
{
    QDir().mkpath(QFileInfo(settingsFile).absolutePath());
}

// Returns null for any control that is not a list view, so the chart and export commands then do
// nothing.
QTreeWidget *aslistview(QWidget *control)
{
    return QorLib::islistview(control) ? static_cast<QTreeWidget *>(control) : nullptr;
}

// The text of a control as its language-file record holds it.
QString languagetext(const QWidget *control)
{
    // Joins a memo's lines with '|' so that they fit into one record.
    if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        return QorLib::joinfields(memo->toPlainText().split(QLatin1Char('\n')), QLatin1Char('|'));
    // These kinds give the same text as "Copy Caption". Any other control gives empty text.
    if (qobject_cast<const QLineEdit *>(control) || controlkind(control) == TControlKind::Label
        || qobject_cast<const QPushButton *>(control) || qobject_cast<const QCheckBox *>(control)) {
        QString text;
        controlcaption(control, text);
        return text;
    }
    return QString();
}

// The value "Autoreports.txt" keeps for an input control; false for other controls.
bool reportvalue(const QWidget *control, QString &value)
{
    // A combo box, radio group and list are stored by index, not by text, so a combo box with
    // nothing chosen stores "-1". A memo's lines are joined into one value with '|'.
    const auto truth = [](bool on) { return on ? QStringLiteral("TRUE") : QStringLiteral("FALSE"); };
    if (const auto *date = qobject_cast<const QDateTimeEdit *>(control))
        value = QorLib::dttoyymmddhhmmss(date->dateTime());
    else if (const auto *edit = qobject_cast<const QLineEdit *>(control))
        value = edit->text();
    else if (const auto *memo = qobject_cast<const QPlainTextEdit *>(control))
        value = QorLib::joincsv(memo->toPlainText().split(QLatin1Char('\n')), QLatin1Char('|'));
    else if (const auto *combo = qobject_cast<const QComboBox *>(control))
        value = QString::number(combo->currentIndex());
    else if (const auto *group = qobject_cast<const TRadioGroup *>(control))
        value = QString::number(group->itemIndex());
    else if (const auto *list = qobject_cast<const QListWidget *>(control))
        value = QString::number(list->currentRow());
    else if (const auto *check = qobject_cast<const QCheckBox *>(control))
        value = truth(check->isChecked());
    else if (const auto *radio = qobject_cast<const QRadioButton *>(control))
        value = truth(radio->isChecked());
    else
        return false;
    return true;
}

// Writes the form's section into `fileName`; the reason when a write fails.
QString writereportsection(QWidget *form, const QString &fileName)
{
    TQorIniFile report(fileName);
    const QString section = form->objectName();
    // The section is erased before writing, so controls that no longer carry a value leave no old
    // keys behind. Each key is the control's object name.
    if (!report.EraseSection(section))
        return report.LastErrorText();
    const QList<QWidget *> controls = formcomponents(form);
    for (const QWidget *control : controls) {
        QString value;
        // The first write that fails stops the loop and returns the ini file's error text. An
        // empty result means every value was written.
        if (reportvalue(control, value) && !report.WriteString(section, control->objectName(), value))
            return report.LastErrorText();
    }
    return QString();
}

} // namespace

bool SaveReportSettings(QWidget *form)
{
    // The file goes into the shared files folder, with a trailing separator added to the folder
    // path first.
    return SaveReportSettings(
        form, QorLib::addtrailing(QorLib::win32findfilesfolder()) + QStringLiteral("Autoreports.txt"));
}

bool SaveReportSettings(QWidget *form, const QString &fileName)
{
    if (!form)
        return false;
    // The section is written into a copy, which replaces the file only when it is whole.
    const QString copy = QorLib::Platform::temporaryNameBeside(fileName);
    QString reason;
    if (QFileInfo::exists(fileName)) {
        if (const int error = QorLib::copyfilereplace(fileName, copy))
            reason = QorLib::Platform::errorDescription(error);
    }
    if (reason.isEmpty())
        reason = writereportsection(form, copy);
    // If no copy exists after writing, the target is left as it was and the call still succeeds.
    if (reason.isEmpty() && QFileInfo::exists(copy)) {
        if (const int error = QorLib::Platform::replaceFile(copy, fileName))
            reason = QorLib::Platform::errorDescription(error);
    }
    if (reason.isEmpty())
        return true;
    // On any failure, the copy is deleted and the original file is not touched.
    QorLib::Platform::removeFile(copy);
    QorLib::ShowWarning(QStringLiteral("The report settings could not be saved in ") + fileName
            + QStringLiteral(": ") + reason + QStringLiteral(". The previous settings are kept."),
        QString());
    return false;
}

QString popuplogfilename()
{
    // The log is kept in the user's documents folder.
    return QorLib::addtrailing(QorLib::MyDocumentsPath()) + QStringLiteral("Popuplog.txt");
}

bool writepopuplog(const QStringList &log, const QString &fileName)
{
    // Lines end in CR LF and are encoded to the code page. QSaveFile writes to a temporary file
    // and replaces the log only on commit, so a failed open, short write or failed commit leaves
    // the old log whole.
    QDir().mkpath(QFileInfo(fileName).absolutePath());
    QSaveFile file(fileName);
    QString text;
    for (const QString &line : log)
        text += line + QStringLiteral("\r\n");
    const QByteArray bytes = QorLib::Platform::encodeText(text, QorLib::Platform::TextEncoding::CodePage);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    QorLib::ShowWarning(QStringLiteral("The control log could not be written to ") + fileName
            + QStringLiteral(": ") + file.errorString() + QStringLiteral(". The previous log is kept."),
        QString());
    return false;
}

// The control the menu was opened over. Where no window of the program lies at that point (a menu
// opened by keyboard beside its control), the control the menu belongs to.
QWidget *TFormResizer::popuptarget() const
{
    // Uses the control found at the point the menu was opened at, and falls back to the menu's own
    // control.
    if (QWidget *target = FindPopupTarget(pPopupPoint))
        return target;
    return pPopupComponent;
}

void TFormResizer::reloadlayout(QWidget *focused)
{
    // Reads the whole layout again from the settings file, with no font sections named.
    TQorIniFile settings(pSettingsFile);
    QStringList fontSections;
    LoadFormLayout(focused, &settings, fontSections);
}

void TFormResizer::setfontcommand(QWidget *focused)
{
    // The font dialog starts from the target's current font. The target is the menu's control when
    // that control keeps its own font section, and otherwise the window.
    QWidget *popup = pPopupComponent;
    QWidget *target = hasfontsection(popup) ? popup : focused;
    QFontDialog dialog(target->font(), popup);
    dialog.setObjectName(QStringLiteral("Fontdialog"));
    if (dialog.exec() != QDialog::Accepted || !target)
        return;
    QFont chosen = dialog.selectedFont();
    // The size is clamped after the dialog closes, so the control shows the clamped size even when
    // the user picked a size outside the range.
    chosen.setPointSizeF(std::clamp(chosen.pointSizeF(), SmallestChosenFont, LargestChosenFont));
    target->setFont(chosen);
    // A rich edit's section is not one the layout writes, so its font stays for this run only.
    const QString section = target == focused ? focused->objectName() : FormControlSection(focused, target);
    // Only the chosen section is saved. The writing ini object goes out of scope before a new one
    // reads the file to apply the font through the layout.
    makesettingsfolder(pSettingsFile);
    {
        TQorIniFile settings(pSettingsFile);
        SaveFormLayout(focused, &settings, {section});
    }
    TQorIniFile settings(pSettingsFile);
    QStringList fontSections{section};
    LoadFormLayout(focused, &settings, fontSections);
}

void TFormResizer::copycaptioncommand(QWidget *focused)
{
    // A list view copies the first column of its first selected row, and nothing when no row is
    // selected. Unlike the other commands, this check looks at the menu's own control.
    if (QorLib::islistview(pPopupComponent)) {
        const auto *lv = static_cast<QTreeWidget *>(pPopupComponent.data());
        const QList<QTreeWidgetItem *> selected = lv->selectedItems();
        if (!selected.isEmpty())
            QGuiApplication::clipboard()->setText(selected.constFirst()->text(0));
        return;
    }
    QStringList log;
    // The log is rewritten on every copy. `found` is held by a QPointer, so a control destroyed
    // while events are processed reads as null and nothing is copied.
    QPointer<QWidget> found = FindControlInFocusedForm(pPopupPoint, &log, focused);
    writepopuplog(log, popuplogfilename());
    QCoreApplication::processEvents();
    QString text;
    if (found && controlcaption(found, text))
        QGuiApplication::clipboard()->setText(text);
}

void TFormResizer::makechartcommand(QWidget *focused)
{
    QTreeWidget *lv = aslistview(popuptarget());
    if (!lv)
        return;
    QCoreApplication::processEvents();
    // The chart window is shared between uses, so its list, title and wording are set again every
    // time before it is shown.
    Kelmora::Tovchartfm *chart = Kelmora::sharedchartwindow();
    chart->worklistview = lv;
    chart->worktitlestr = focused->windowTitle();
    chart->Wording = [chart](const QString &text) { return langmessage(chart, text); };
    QorLib::ShowBlockingDialog(focused, chart);
}

void TFormResizer::savelistviewcommand(QWidget *focused)
{
    // The dialog runs an event loop, so the list is held by a QPointer and checked again after the
    // dialog closes.
    QPointer<QTreeWidget> lv = aslistview(popuptarget());
    if (!lv)
        return;
    QCoreApplication::processEvents();
    QFileDialog dialog(form(), QString(), QorLib::MyDocumentsPath(),
        QStringLiteral("CSV file (*.CSV);;Text file (*.txt)"));
    dialog.setObjectName(QStringLiteral("Savedialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("CSV"));
    // Suggests the window title, turned into a valid file name, with a .CSV ending in the
    // documents folder.
    dialog.selectFile(QorLib::safefilename(focused->windowTitle(), false) + QStringLiteral(".CSV"));
    if (dialog.exec() != QDialog::Accepted || !lv || dialog.selectedFiles().isEmpty())
        return;
    const QString fileName = dialog.selectedFiles().constFirst();
    QorLib::savelistviewcsv(lv, fileName);
    // savelistviewcsv reports failure only through these library-wide status values, which are
    // checked right after the call.
    if (QorLib::QorLibIOError != 0 || QorLib::QorLibiostatus != 0) {
        QorLib::ShowWarning(QStringLiteral("The list could not be saved in ") + fileName
                + QStringLiteral(": ") + QorLib::Platform::errorDescription(QorLib::QorLibIOError),
            QString());
    }
}

void TFormResizer::restorefontcommand(QWidget *focused)
{
    // For a control with its own font section, that section is erased and only that control is
    // rebuilt. For any other control, the whole window is reverted to its original fonts.
    QWidget *popup = pPopupComponent;
    if (hasfontsection(popup)) {
        {
            TQorIniFile settings(pSettingsFile);
            settings.EraseSection(FormControlSection(focused, popup));
        }
        restorecontrolfont(focused, popup);
        return;
    }
    revertform(focused, true);
}

// The layout gives the control the window's own, unscaled font; taken as the control's new
// size it would shrink the control below its start-up size whenever the window is enlarged.
void TFormResizer::restorecontrolfont(QWidget *focused, QWidget *control)
{
    {
        // pApplyingFonts is true only while the layout is reloaded, and the rollback puts its
        // earlier value back when the block ends.
        const QScopedValueRollback applying(pApplyingFonts, true);
        reloadlayout(focused);
    }
    // The control's resizer entry is found by the control itself. A control without an entry is
    // skipped, and the window is still resized.
    if (TSingleResizer *entry = pByControl.value(control))
        entry->TakeFontAsBase();
    ResizeAll();
}

// Forgets the window's saved placement and fonts, now and, through the revert request, at its
// next close too.
void TFormResizer::revertform(QWidget *focused, bool originalfonts)
{
    {
        // The revert request is written first, and its ini object is released before the layout is
        // read again.
        makesettingsfolder(pSettingsFile);
        TQorIniFile settings(pSettingsFile);
        RequestFormRevert(focused, settings);
    }
    reloadlayout(focused);
    FResizeFonts = true;
    // The first fonts are the sizes scaling starts from, so the window is scaled after them.
    if (originalfonts)
        RestoreOriginalfonts();
    // Placement is loaded last, from the screen area the window is on, after the fonts and sizes
    // are final.
    ResizeAll();
    LoadFormPlacement(focused, ScreenAreaOf(focused), pSettingsFile);
}

void TFormResizer::languagescommand(QWidget *focused)
{
    const QString formname = langwindowname(focused);
    const QString folder = QorLib::win32findfilesfolder();
    {
        // The window is parsed once with the final flag true before the editor opens. The block
        // ends that pass with done() before the editor starts.
        langmessdefn collect;
        collect.init(this, folder, formname, currentlangcode, true);
        collect.doscreenparse(focused);
        collect.done();
    }
    QWidget *target = popuptarget();
    const QString controlname = target ? target->objectName() : QString();
    const QString controltext = target ? languagetext(target) : QString();
    QString chosen = Kelmora::openlangeditor(focused, currentlangcode, controlname, controltext);
    // "Default", in any case, means no language code.
    if (chosen.compare(QStringLiteral("Default"), Qt::CaseInsensitive) == 0)
        chosen.clear();
    // The code is replaced only when it differs regardless of case. For example, with the current
    // code "fr", a choice of "FR" keeps "fr".
    if (chosen.compare(currentlangcode, Qt::CaseInsensitive) != 0)
        currentlangcode = chosen;
    // The window is parsed again under the current code whether or not the code changed.
    langmessdefn apply;
    apply.init(this, folder, formname, currentlangcode, false);
    apply.doscreenparse(focused);
}
