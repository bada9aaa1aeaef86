// The message dialog's input modes, its value and what happens when it is shown.
#include "qordialogu.h"
#include "ui_qordialogu.h"

#include "common/lib/qortext.h"
#include "qormessages.h"
#include "qorwidgets.h"

#include <QCoreApplication>

using namespace QorLib;

namespace {
// Light yellow of an input dialog.
const QColor InputModeColour(255, 253, 210);

void hideAll(std::initializer_list<QWidget *> controls)
{
    for (QWidget *control : controls)
        control->hide();
}
} // namespace

// The bool argument is ignored here and in every mode setter. The window is tinted light yellow,
// the edit box is shown with the other four value controls hidden, and it takes focus.
void TQorDialogFrm::setInputMode(bool)
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, InputModeColour);
    setPalette(pal);
    ui->EditBox->show();
    hideAll({ ui->ChkBox, ui->Memo, ui->ComboBox, ui->DateTimePicker });
    ui->EditBox->setFocus();
}

// Masks typed text but, unlike input mode, neither tints the window nor moves focus.
void TQorDialogFrm::setPasswordMode(bool)
{
    ui->EditBox->setEchoMode(QLineEdit::Password);
    ui->EditBox->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    ui->EditBox->show();
    hideAll({ ui->ChkBox, ui->Memo, ui->ComboBox, ui->DateTimePicker });
}

// Check, combo, date and memo modes put their control where the edit box stands; remember only
// retakes distances if the control was anchored, so apply keeps the new place.
void TQorDialogFrm::setCheckMode(bool)
{
    moveToEditBox(ui->ChkBox);
    ui->ChkBox->show();
    hideAll({ ui->EditBox, ui->Memo, ui->DateTimePicker });
}

void TQorDialogFrm::setComboMode(bool)
{
    moveToEditBox(ui->ComboBox);
    ui->ComboBox->show();
    hideAll({ ui->EditBox, ui->DateTimePicker, ui->Memo });
}

void TQorDialogFrm::setDateMode(bool)
{
    moveToEditBox(ui->DateTimePicker);
    ui->DateTimePicker->show();
    hideAll({ ui->EditBox, ui->ChkBox, ui->Memo, ui->ComboBox });
}

void TQorDialogFrm::setMemoMode(bool)
{
    moveToEditBox(ui->Memo);
    ui->Memo->show();
    hideAll({ ui->EditBox, ui->ChkBox, ui->ComboBox, ui->DateTimePicker });
}

void TQorDialogFrm::moveToEditBox(QWidget *control)
{
    control->move(ui->EditBox->pos());
    pAnchors.remember(control);
}

void TQorDialogFrm::setCheckCaption(const QString &caption)
{
    ui->ChkBox->setText(caption);
}

void TQorDialogFrm::setValue(const QVariant &value)
{
    pValue = value;
}

void TQorDialogFrm::setValues(const QStringList &values)
{
    pValues.clear();
    pValues.append(values);
}

void TQorDialogFrm::setAllowNewEntry(bool allow)
{
    pAllowNewEntry = allow;
}

void TQorDialogFrm::FormShow()
{
    // The overlay may have resized the hidden form; its resize event only comes with the show.
    layoutForm();
    // With no title, the message moves up into the title's row, and its distances are retaken so
    // later resizes keep that position.
    if (ui->TitleLbl->text().isEmpty()) {
        ui->MessageLbl->move(ui->MessageLbl->x(), ui->TitleLbl->y());
        pAnchors.remember(ui->MessageLbl);
    }
    // Each value control that isVisibleSetting reports is loaded from pValue and given focus; if
    // several qualify, the last one focused keeps it.
    if (isVisibleSetting(ui->ChkBox)) {
        ui->ChkBox->setChecked(pValue.toBool());
        ui->ChkBox->setFocus();
    }
    if (isVisibleSetting(ui->EditBox)) {
        ui->EditBox->setText(pValue.toString());
        ui->EditBox->setFocus();
    }
    if (isVisibleSetting(ui->Memo)) {
        ui->Memo->setPlainText(pValue.toString());
        ui->Memo->setFocus();
    }
    if (isVisibleSetting(ui->ComboBox))
        showComboValue();
    if (isVisibleSetting(ui->DateTimePicker)) {
        // pValue holds the date as text; only the date part of yymmddtodt's result is shown, and
        // DateTimePickerExit writes it back from the start of that day.
        ui->DateTimePicker->setDate(yymmddtodt(pValue.toString()).date());
        ui->DateTimePicker->setFocus();
    }
    growForContent();
}

void TQorDialogFrm::showComboValue()
{
    QComboBox *combo = ui->ComboBox;
    const QString value = pValue.toString();
    // Old items go first, so the list holds exactly pValues.
    combo->clear();
    combo->setEditText(value);
    combo->addItems(pValues);
    // A non-empty value, or an empty list, is selected through setcb; otherwise the first item
    // becomes current. With value "" and items A, B the text becomes "A", so pValue stays
    // untouched and the list turns pick-only unless new entries are allowed.
    if (!value.isEmpty() || pValues.isEmpty()) {
        setcb(combo, value, true);
    } else {
        combo->setCurrentIndex(0);
        QCoreApplication::processEvents();
    }
    combo->setEditable(true);
    // If the text is still empty, the first item is taken as both the shown text and pValue.
    if (combo->currentText().isEmpty()) {
        combo->setCurrentIndex(0);
        pValue = combo->currentText();
    } else if (!pAllowNewEntry) {
        combo->setEditable(false);
    }
    combo->setFocus();
    // Typing counts as a change; selecting in code does not.
    if (combo->isEditable())
        connect(combo->lineEdit(), &QLineEdit::textEdited, this, &TQorDialogFrm::ComboBoxChange,
            Qt::UniqueConnection);
}

// Each change handler copies its control's content into pValue, so pValue always reflects the
// control the mode shows.
void TQorDialogFrm::EditBoxChange()
{
    pValue = ui->EditBox->text();
}

void TQorDialogFrm::ChkBoxClick()
{
    pValue = ui->ChkBox->isChecked();
}

void TQorDialogFrm::ComboBoxChange()
{
    pValue = ui->ComboBox->currentText();
}

void TQorDialogFrm::DateTimePickerExit()
{
    pValue = dttoyymmdd(ui->DateTimePicker->date().startOfDay());
}

void TQorDialogFrm::MemoChange()
{
    pValue = ui->Memo->toPlainText();
}
