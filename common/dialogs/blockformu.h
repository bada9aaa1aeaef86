#pragma once
// The blocking overlay: a borderless window laid over a calling window while something modal
// happens on top of it. ShowForm dims the caller's client area with a translucent sheet and, one
// timer tick after the sheet is up, shows a dialog modally, borderless and centred over it,
// answering with the dialog's modal result. ShowPanel shows a working copy of one of the caller's
// panels (its controls, values and handlers) and writes the copy's values back into the panel's
// controls of the same name when it closes.
//
// Handlers of the copy: a clone's signals are connected to the calling window's slots named after
// the control and the event ("Okbtn" + "Click"), so those handlers must be slots (or invokable).
// A push button carrying the dynamic property "ModalResult" closes the copy with that result.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

class QTimer;

namespace Ui {
class TBlockFrm;
}

class TBlockFrm : public QDialog
{
    Q_OBJECT

public:
    // The overlay belongs to the window it covers.
    explicit TBlockFrm(QWidget *aCallingForm);
    ~TBlockFrm() override;

    // The sub form's modal result; 2 (Cancel) when positioning or showing fails. The sub form is
    // neither owned nor freed here.
    quint32 ShowForm(QWidget *aCallingForm, QDialog *aSubForm);
    // subPanel receives the container of the copy before anything else happens. Returns the
    // overlay's modal result; 2 when positioning or showing fails.
    quint32 ShowPanel(QWidget *aCallingForm, QWidget *aPanel, int x, int y, QWidget *&subPanel);

    // Closes the overlay a control of the panel copy stands on; false when there is none. For
    // handlers that end the copy.
    static bool CloseWith(QObject *clone, int modalResult);

    void done(int result) override;
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // The sheet follows the covered window when the window manager or the user moves it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private Q_SLOTS:
    void TimerTimer();

private:
    void coverClientArea(const QWidget *aCallingForm);
    void centreSubForm();
    int showSubForm();
    void FormClose();
    void DuplicateChildren(QWidget *aSource, QWidget *aTarget, bool aWithEvents);

    std::unique_ptr<Ui::TBlockFrm> ui;
    QTimer *Timer;
    QPointer<QWidget> pCallingForm;
    QPointer<QWidget> pCallingPanel;
    QPointer<QDialog> pSubForm;
    bool Localform = false;
};
