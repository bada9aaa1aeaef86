// Takes the documentation's pictures of the message dialogs: a warning, a Yes/No question and an
// input dialog, each over a stand-in for the launcher's window. Run it on an X server (Xvfb) with
// the folder to write the PNG files into; docs/make-dialog-screenshots.sh does that.
#include "common/dialogs/qordialogu.h"
#include "common/dialogs/qormessages.h"
#include "common/dialogs/qorwidgets.h"
#include "common/dialogs/tlabelededit.h"
#include "common/dialogs/tpanel.h"
#include "tests/support/qortestmodal.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <cstdio>

using namespace QorLib;

namespace {

// Long enough for the overlay's timer, the dialog's first paint and the X server.
constexpr int SettleMs = 600;

// The launcher's window with a login panel, roughly as the program shows it.
void buildStandIn(QWidget &window)
{
    window.setWindowTitle(QStringLiteral("Kelmora Start"));
    window.setFont(formfont(QStringLiteral("Segoe UI"), 12));
    window.setGeometry(80, 80, 628, 462);
    auto *login = new TPanel(&window);
    login->setObjectName(QStringLiteral("Loginpnl"));
    login->setColor(QColor(0xFB, 0xFE, 0xE7));
    // Low in the window, so that part of it shows through the sheet below the dialog.
    login->setGeometry(164, 240, 300, 200);
    auto *user = new TLabeledEdit(login);
    user->setLabelCaption(QStringLiteral("User"));
    user->setGeometry(40, 40, 220, 24);
    user->setText(QStringLiteral("anna"));
    auto *password = new TLabeledEdit(login);
    password->setLabelCaption(QStringLiteral("Password"));
    password->setEchoMode(QLineEdit::Password);
    password->setGeometry(40, 100, 220, 24);
    auto *loginButton = new QPushButton(QStringLiteral("Login"), login);
    loginButton->setGeometry(185, 150, 75, 25);
}

bool grabAround(const QWidget &window, const QString &file)
{
    const QRect area = window.frameGeometry();
    QScreen *screen = window.screen();
    const QPixmap shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    return shot.save(file, "PNG");
}

// The message routines cover the active window; without a window manager nothing gives the
// activation back to the window after a dialog closed.
void activate(QWidget &window)
{
    window.activateWindow();
    for (int i = 0; i < 100 && QApplication::activeWindow() != &window; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
}

// When the next message dialog is up and painted, takes the picture and clicks `answer`.
QorTest::ModalAnswerPtr photographNext(
    const QWidget &window, const QString &file, const QString &answer, bool &saved)
{
    return QorTest::whenModal(
        QorTest::isModal<TQorDialogFrm>(), [&window, file, answer, &saved](QWidget *modal) {
            QTimer::singleShot(SettleMs, modal, [&window, file, answer, &saved, modal] {
                saved = grabAround(window, file);
                if (QAbstractButton *button = QorTest::modalButton(modal, answer))
                    button->click();
            });
        });
}

bool takeWarning(QWidget &window, const QString &folder)
{
    activate(window);
    bool saved = false;
    auto answer = photographNext(
        window, folder + QStringLiteral("/dialog-warning.png"), QStringLiteral("OK"), saved);
    ShowWarning(QStringLiteral("The programs folder /srv/kelmora/programs/ does not hold "
                               "Kelmora.exe. Choose the folder that holds the current builds "
                               "of the suite under Update Configuration."),
        QStringLiteral("Missing /srv/kelmora/programs/Kelmora.exe"));
    return answer->done && saved;
}

bool takeQuestion(QWidget &window, const QString &folder)
{
    activate(window);
    bool saved = false;
    auto answer = photographNext(
        window, folder + QStringLiteral("/dialog-question.png"), QStringLiteral("No"), saved);
    AskYesNo(QStringLiteral("A newer Kelmora.exe is in the programs folder. Install it now?"),
        QLatin1Char('1'));
    return answer->done && saved;
}

bool takeInput(QWidget &window, const QString &folder)
{
    activate(window);
    bool saved = false;
    auto answer = photographNext(
        window, folder + QStringLiteral("/dialog-input.png"), QStringLiteral("Cancel"), saved);
    TQorDialogFrm dialog;
    dialog.setDlgType(mtConfirmation);
    dialog.setMessageStr(
        QStringLiteral("Enter the folder that holds the current builds of the suite."));
    dialog.setTitleStr(QStringLiteral("Programs folder"));
    dialog.setButtons({ mbOK, mbCancel });
    dialog.setDefaultBtn(mbOK);
    dialog.setInputMode(true);
    dialog.setValue(QStringLiteral("/srv/kelmora/programs/"));
    ShowBlockingDialog(&window, &dialog);
    return answer->done && saved;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    QDir().mkpath(folder);

    QWidget window;
    buildStandIn(window);
    setMainForm(&window);
    window.show();
    window.activateWindow();

    bool ok = false;
    QTimer::singleShot(SettleMs, &window, [&] {
        ok = takeWarning(window, folder) && takeQuestion(window, folder)
            && takeInput(window, folder);
        app.quit();
    });
    app.exec();
    std::fprintf(stderr, "%s\n", ok ? "dialog pictures written" : "dialog pictures failed");
    return ok ? 0 : 1;
}
