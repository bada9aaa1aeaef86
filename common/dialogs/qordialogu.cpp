/*
 * Builds the message window and wires up its input controls. The constructor sets the fonts, a
 * white background and the date format, hides every input control, anchors the title, message and
 * three inputs, and lays out the form. Showing the window runs FormShow, can keep it on top, and
 * announces warnings and errors. While the edit box has focus, the application-wide event hook is
 * replaced by pEnterasTabMessage. The saved hook is put back on focus loss, in done and in the
 * destructor, so pSaveOnMessage has to be captured in the constructor before any swap happens.
 */
#include "qordialogu.h"
#include "ui_qordialogu.h"

#include "common/lib/qortext.h"
#include "qoraccess.h"
#include "qorwidgets.h"

#include <QApplication>
#include <QEvent>
#include <QStyle>

using namespace QorLib;

namespace {

// Warning and custom messages share the warning icon.
QStyle::StandardPixmap iconOf(TMsgDlgType kind)
{
    switch (kind) {
    case mtError:
        return QStyle::SP_MessageBoxCritical;
    case mtInformation:
        return QStyle::SP_MessageBoxInformation;
    case mtConfirmation:
        return QStyle::SP_MessageBoxQuestion;
    case mtWarning:
    case mtCustom:
        break;
    }
    return QStyle::SP_MessageBoxWarning;
}

} // namespace

// The title a dialog of a kind shows when it is given none; the message box uses it too.
QString QorLib::standardCaption(TMsgDlgType kind)
{
    switch (kind) {
    case mtWarning:
        return QStringLiteral("Warning");
    case mtError:
        return QStringLiteral("Error");
    case mtInformation:
        return QStringLiteral("Information");
    case mtConfirmation:
        return QStringLiteral("Confirm");
    case mtCustom:
        break;
    }
    // A custom kind has no standard word, so it takes the application's display name.
    return QApplication::applicationDisplayName();
}

TQorDialogFrm::TQorDialogFrm(QWidget *parent)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TQorDialogFrm>())
{
    ui->setupUi(this);
    setFont(formfont(QStringLiteral("Tahoma"), 11));
    QFont titleFont = formfont(QStringLiteral("Tahoma"), 15);
    titleFont.setBold(true);
    ui->TitleLbl->setFont(titleFont);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // An empty short date format leaves the picker with the form's own format.
    const QString dateFormat = QorFormatsettings.ShortDateFormat;
    if (!dateFormat.isEmpty())
        ui->DateTimePicker->setDisplayFormat(dateFormat);
    // Every input control starts hidden, and a mode shows the one it uses.
    for (QWidget *input : inputControls())
        input->hide();

    // Anchored to these three edges, the controls widen with the window and keep their distance
    // from the top. The date picker and memo are not anchored here.
    const Qt::Edges leftTopRight = Qt::LeftEdge | Qt::TopEdge | Qt::RightEdge;
    for (QWidget *w : { static_cast<QWidget *>(ui->TitleLbl),
             static_cast<QWidget *>(ui->MessageLbl), static_cast<QWidget *>(ui->EditBox),
             static_cast<QWidget *>(ui->ChkBox), static_cast<QWidget *>(ui->ComboBox) })
        pAnchors.anchor(w, leftTopRight);

    connect(ui->EditBox, &QLineEdit::textChanged, this, &TQorDialogFrm::EditBoxChange);
    connect(ui->ChkBox, &QCheckBox::toggled, this, &TQorDialogFrm::ChkBoxClick);
    connect(
        ui->ComboBox, qOverload<int>(&QComboBox::activated), this, &TQorDialogFrm::ComboBoxChange);
    connect(
        ui->DateTimePicker, &QDateEdit::editingFinished, this, &TQorDialogFrm::DateTimePickerExit);
    connect(ui->Memo, &QPlainTextEdit::textChanged, this, &TQorDialogFrm::MemoChange);
    ui->EditBox->installEventFilter(this);

    // Captured before any focus swap, this is the hook that pUnSetEnterAsTab and the destructor
    // put back.
    pSaveOnMessage = applicationMessageHook();
    pEnterasTabMessage = nullptr;
    layoutForm();
}

TQorDialogFrm::~TQorDialogFrm()
{
    // Puts the saved hook back even if the dialog is destroyed while its edit box holds focus. A
    // hook object that is already gone leaves no hook installed.
    setApplicationMessageHook(pSaveOnMessage.data());
}

void TQorDialogFrm::setDlgType(TMsgDlgType kind)
{
    const QIcon icon = style()->standardIcon(iconOf(kind), nullptr, this);
    ui->Image->setPixmap(icon.pixmap(ui->Image->size()));
    // The window has no caption bar; its caption is what a screen reader calls it.
    setWindowTitle(standardCaption(kind));
    pAlerts = kind == mtWarning || kind == mtError;
}

void TQorDialogFrm::setVisible(bool visible)
{
    const bool showing = visible && !isVisible();
    if (showing) {
        FormShow();
        // The flag is set before QDialog::setVisible, while the window is still hidden.
        if (QorDialog_KeepMessagesontop)
            setWindowFlag(Qt::WindowStaysOnTopHint, true);
    }
    QDialog::setVisible(visible);
    // Announced only after the window is shown, and only on the change from hidden to shown.
    if (showing && pAlerts)
        announce(this);
}

void TQorDialogFrm::done(int result)
{
    // Closing while the edit box holds focus restores the saved hook here rather than waiting for
    // a focus-out.
    if (pEnterSimulationActive)
        pUnSetEnterAsTab();
    QDialog::done(result);
}

void TQorDialogFrm::reject()
{
    done(mrCancel);
}

void TQorDialogFrm::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // While messages are kept on top, losing activation raises the visible dialog again.
    if (event->type() == QEvent::ActivationChange && QorDialog_KeepMessagesontop && isVisible()
        && !isActiveWindow())
        raise();
}

bool TQorDialogFrm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->EditBox) {
        if (event->type() == QEvent::FocusIn)
            EditBoxEnter();
        else if (event->type() == QEvent::FocusOut)
            EditBoxExit();
    }
    return QDialog::eventFilter(watched, event);
}

void TQorDialogFrm::EditBoxEnter()
{
    pSetEnterAsTab();
}

void TQorDialogFrm::EditBoxExit()
{
    pUnSetEnterAsTab();
}

// While the edit box has focus no application-wide hook runs.
void TQorDialogFrm::pSetEnterAsTab()
{
    // pEnterasTabMessage stays null, so this only removes the current application hook.
    // pControlPressed starts cleared.
    setApplicationMessageHook(pEnterasTabMessage.data());
    pEnterSimulationActive = true;
    pControlPressed = false;
}

void TQorDialogFrm::pUnSetEnterAsTab()
{
    setApplicationMessageHook(pSaveOnMessage.data());
    pEnterSimulationActive = false;
}

QList<QWidget *> TQorDialogFrm::inputControls() const
{
    return { ui->EditBox, ui->ChkBox, ui->ComboBox, ui->DateTimePicker, ui->Memo };
}
