#pragma once
// The one message window of both programs: a bold title, a wrapped message, the kind's icon, a
// right-aligned row of buttons and optionally one input control. It is configured through setters
// that act at once on the controls, so their order matters: message, then title, then buttons,
// then the default button, then an input mode and its value. It is shown modally, normally over a
// blocking overlay, and answers with the modal result of the pressed button (Yes 6, No 7, ...).

#include "qoranchors.h"
#include "qordialogtypes.h"

#include <QDialog>
#include <QPointer>
#include <QStringList>
#include <QVariant>

#include <memory>

namespace Ui {
class TQorDialogFrm;
}

namespace QorLib {
// The title a dialog of a kind shows when it is given none ("Warning", "Confirm", ...).
QString standardCaption(TMsgDlgType kind);
}

class TQorDialogFrm : public QDialog
{
    Q_OBJECT

public:
    explicit TQorDialogFrm(QWidget *parent = nullptr);
    ~TQorDialogFrm() override;

    void setDlgType(QorLib::TMsgDlgType kind);
    void setMessageStr(const QString &message);
    void setTitleStr(const QString &title);
    void setButtons(QorLib::TMsgDlgButtons buttons);
    QorLib::TMsgDlgButtons Buttons() const { return pButtonList; }
    void setDefaultBtn(QorLib::TMsgDlgBtn kind);

    // Each mode switches on whatever is assigned; one mode per dialog.
    void setInputMode(bool on);
    void setPasswordMode(bool on);
    void setCheckMode(bool on);
    void setComboMode(bool on);
    void setDateMode(bool on);
    void setMemoMode(bool on);

    void setCheckCaption(const QString &caption);
    // The value shown by the input control and kept current by it; dates as "yymmdd" text.
    void setValue(const QVariant &value);
    QVariant Value() const { return pValue; }
    // The choices of the combo mode.
    void setValues(const QStringList &values);
    QStringList Values() const { return pValues; }
    // Combo mode: whether the user may type a value that is not among the choices.
    void setAllowNewEntry(bool allow);

    void setVisible(bool visible) override;
    void done(int result) override;
    // Escape and the window's close box answer Cancel, as closing a modal window does.
    void reject() override;

private Q_SLOTS:
    void ButtonClick();
    void EditBoxChange();
    void EditBoxEnter();
    void EditBoxExit();
    void ChkBoxClick();
    void ComboBoxChange();
    void DateTimePickerExit();
    void MemoChange();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FormShow();
    void showComboValue();
    void growForContent();
    void layoutForm();
    void autoSizeMessage();
    void moveInputsBelow(int limit);
    void clearButtonRow();
    void showOnly(QWidget *control);
    void moveToEditBox(QWidget *control);
    void pSetEnterAsTab();
    void pUnSetEnterAsTab();
    QList<QWidget *> inputControls() const;

    std::unique_ptr<Ui::TQorDialogFrm> ui;
    TQorAnchors pAnchors;
    QorLib::TMsgDlgButtons pButtonList;
    QVariant pValue;
    QStringList pValues;
    bool pControlPressed = false;
    // Warnings and errors are announced to a screen reader when they show.
    bool pAlerts = false;
    bool pEnterSimulationActive = false;
    QPointer<QObject> pSaveOnMessage;
    QPointer<QObject> pEnterasTabMessage; // stays empty: no hook runs while the edit box has focus
    bool pAllowNewEntry = false;
};
