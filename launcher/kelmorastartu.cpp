// The window itself: controls, settings file, panels and the start-up sequence.

#include "kelmorastartu.h"

#include "common/dialogs/qoraccess.h"
#include "common/dialogs/qormessages.h"
#include "common/dialogs/tlinklabel.h"
#include "common/dialogs/qorwidgets.h"
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/platform/qormachine.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/qorfiles.h"
#include "ui_kelmorastartu.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTimer>

namespace {

const QString VersionText = QStringLiteral("1.03");
const QString ConfigSection = QStringLiteral("Config");
const QString SaveFailurePrefix = QStringLiteral("Cannot save settings: ");
// Long enough for a person to reach for the next letter, short enough to feel like an answer.
constexpr int TypingPauseMs = 1500;
// The middle row, shared by the log and the login panel.
const QRect LogRow(8, 118, 612, 224);
constexpr int LoginpnlCentreX = 164;
constexpr int RowGap = 8;

} // namespace

TKelmoraStartfm::TKelmoraStartfm(const QString &localFolder, const QStringList &params,
                                 QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TKelmoraStartfm>()), pLocalFolder(localFolder)
{
    // Words after the first empty one are not parameters.
    for (const QString &word : params) {
        if (word.isEmpty())
            break;
        pParams.append(word);
    }
    ui->setupUi(this);
    setFont(QorLib::formfont(QStringLiteral("Segoe UI"), 12));
    // Laid out in pixels: the controls grow with a larger desktop font, or its texts are cut.
    QorLib::scaleformtofont(this);
    setupControls();
}

TKelmoraStartfm::~TKelmoraStartfm()
{
    // The controls outlive this window's own part: a folder box losing its focus while they go
    // must not reach this window's slots.
    disconnect(ui->Foldered, nullptr, this, nullptr);
    disconnect(ui->Datafoldered, nullptr, this, nullptr);
    ui->Loginpnl->removeEventFilter(this);
    ui->Memo1->removeEventFilter(this);
}

void TKelmoraStartfm::setupControls()
{
    StartTimer = new QTimer(this);
    StartTimer->setObjectName(QStringLiteral("StartTimer"));
    StartTimer->setInterval(200);
    StartTimer->setSingleShot(true);
    Closetimer = new QTimer(this);
    Closetimer->setObjectName(QStringLiteral("Closetimer"));
    Closetimer->setInterval(4000);
    Closetimer->setSingleShot(true);
    Foldertimer = new QTimer(this);
    Foldertimer->setObjectName(QStringLiteral("Foldertimer"));
    Foldertimer->setInterval(TypingPauseMs);
    Foldertimer->setSingleShot(true);

    ui->Launchpnl->hide();
    ui->Locationpnl->hide();
    ui->Startbtn->hide();
    ui->Newbtn->hide();
    // Its own buddy: the mnemonic is drawn and Alt+C presses the link.
    ui->Cancellab->setBuddy(ui->Cancellab);
    QorLib::enterpressesbuttons(this);
    ui->Loginpnl->installEventFilter(this);
    ui->Memo1->installEventFilter(this);
    arrangelog();

    // A half-typed folder is neither checked nor saved: the settings file is the whole machine's.
    connect(ui->Foldered, &QLineEdit::textChanged, this, &TKelmoraStartfm::foldertyped);
    connect(ui->Foldered, &QLineEdit::editingFinished, this, &TKelmoraStartfm::folderfinished);
    // Enter asks again even for the same text: the folder's files may have changed meanwhile.
    connect(ui->Foldered, &QLineEdit::returnPressed, this, &TKelmoraStartfm::FolderedChange);
    connect(ui->Datafoldered, &QLineEdit::textChanged, this, &TKelmoraStartfm::datafoldertyped);
    connect(ui->Datafoldered, &QLineEdit::editingFinished, this,
            &TKelmoraStartfm::datafolderfinished);
    connect(Foldertimer, &QTimer::timeout, this, &TKelmoraStartfm::FoldertimerTimer);
    connect(ui->Locationclosebtn, &QPushButton::clicked, this, &TKelmoraStartfm::ClosebtnClick);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TKelmoraStartfm::SpeedButton1Click);
    connect(ui->SpeedButton2, &QPushButton::clicked, this, &TKelmoraStartfm::SpeedButton2Click);
    connect(ui->Cancellab, &TLinkLabel::clicked, this, &TKelmoraStartfm::CancellabClick);
    connect(ui->Configlab, &TLinkLabel::clicked, this, &TKelmoraStartfm::ConfiglabClick);
    connect(ui->Loginbtn, &QPushButton::clicked, this, &TKelmoraStartfm::LoginbtnClick);
    // The default button of a plain window: Enter in either box logs in.
    connect(ui->Userlabed, &QLineEdit::returnPressed, this, &TKelmoraStartfm::LoginbtnClick);
    connect(ui->Passworded, &QLineEdit::returnPressed, this, &TKelmoraStartfm::LoginbtnClick);
    connect(ui->Startbtn, &QPushButton::clicked, this, &TKelmoraStartfm::StartbtnClick);
    connect(ui->Newbtn, &QPushButton::clicked, this, &TKelmoraStartfm::NewbtnClick);
    connect(ui->Closebtn, &QPushButton::clicked, this, &TKelmoraStartfm::ClosebtnClick);
    connect(StartTimer, &QTimer::timeout, this, &TKelmoraStartfm::StartTimerTimer);
    connect(Closetimer, &QTimer::timeout, this, &TKelmoraStartfm::ClosetimerTimer);
}

void TKelmoraStartfm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Restoring a minimised window is no new start. The check runs before the first frame, so
    // that no other panel shows meanwhile and takes keys meant for the chosen one.
    if (event->spontaneous())
        return;
    FormShow();
    if (!pStartupMessages.isEmpty())
        QMetaObject::invokeMethod(this, &TKelmoraStartfm::showstartupmessages,
                                  Qt::QueuedConnection);
}

void TKelmoraStartfm::closeEvent(QCloseEvent *event)
{
    // What was typed last is kept, without a dialog over a closing window.
    Foldertimer->stop();
    if (pFolderPending)
        checkfolder(Warn::StatusOnly);
    datafolderfinished();
    QWidget::closeEvent(event);
}

bool TKelmoraStartfm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent) {
        if (watched == ui->Loginpnl || watched == ui->Memo1)
            arrangelog();
    }
    return QWidget::eventFilter(watched, event);
}

// Beside the login panel the log gets the row's left half; otherwise the whole row, so that the
// check's paths can be read.
void TKelmoraStartfm::arrangelog()
{
    const bool beside = !ui->Memo1->isHidden() && !ui->Loginpnl->isHidden();
    const int loginX
        = beside ? LogRow.right() + 1 - ui->Loginpnl->width() : LoginpnlCentreX;
    ui->Loginpnl->move(loginX, LogRow.top());
    QRect log = LogRow;
    if (beside)
        log.setRight(loginX - RowGap - 1);
    ui->Memo1->setGeometry(log);
}

void TKelmoraStartfm::tell(const QString &message, bool warning)
{
    if (formshowrunning) {
        pStartupMessages.append({message, warning});
        return;
    }
    if (warning)
        QorLib::ShowWarning(message, QString());
    else
        QorLib::QorShowMessage(message, 0, QString());
}

void TKelmoraStartfm::showstartupmessages()
{
    pShowingStartupMessages = true;
    while (!pStartupMessages.isEmpty() && isVisible()) {
        const StartupMessage message = pStartupMessages.takeFirst();
        tell(message.text, message.warning);
    }
    pStartupMessages.clear();
    pShowingStartupMessages = false;
}

bool TKelmoraStartfm::startupmessagespending() const
{
    return pShowingStartupMessages || !pStartupMessages.isEmpty();
}

void TKelmoraStartfm::FormShow()
{
    formshowrunning = true;
    ui->Paramslab->setText(pParams.join(QLatin1Char(' ')));
    ui->Version2lab->setText(VersionText);
    ui->Versionlab->setText(VersionText);
    QString debugValue;
    ui->Memo1->setVisible(QorLib::RunninginIDE()
                          || QorLib::FindRunTimeParameterIn(pParams, QStringLiteral("DEBUG"),
                                                            debugValue));
    ui->Locationpnl->hide();
    ui->Startlab->clear();
    ui->Statuslab->clear();
    ui->Startbtn->setEnabled(false);
    StartTimer->stop();
    Closetimer->stop();
    ui->Newbtn->hide();
    Showtestversion = false;
    loadconfig();
    LocalExePath = QorLib::addtrailing(pLocalFolder);
    Testprog.clear();
    LocalProg.clear();
    checkprogramsfolder();
    formshowrunning = false;
}

QString TKelmoraStartfm::findconfigname() const
{
    return QorLib::Machine::file(QorLib::Machine::LauncherFile);
}

void TKelmoraStartfm::loadconfig()
{
    const QorLib::TQorIniFile ini(findconfigname());
    // The programs-folder check that follows runs the change handling once; a second run here
    // would only repeat its warnings.
    const QSignalBlocker blockFolder(ui->Foldered);
    const QSignalBlocker blockData(ui->Datafoldered);
    ui->Foldered->setText(ini.ReadString(ConfigSection, QStringLiteral("Folder"), QString()));
    ui->Datafoldered->setText(
        ini.ReadString(ConfigSection, QStringLiteral("DataFolder"), QString()));
}

void TKelmoraStartfm::saveconfig()
{
    if (formshowrunning)
        return;
    const QString folder = ui->Foldered->text();
    const QString dataFolder = ui->Datafoldered->text();
    // The code page would save what it cannot hold as "?", and every later check would look for
    // a folder that is not there: such a file is kept in UTF-8 instead.
    if (!QorLib::codepagecarries(folder + dataFolder)) {
        bool converted = false;
        if (const int error = QorLib::keepinutf8(findconfigname(), converted)) {
            showsavefailure(QorLib::Platform::errorDescription(error));
            return;
        }
        if (converted)
            log(findconfigname() + QStringLiteral(" is now written in UTF-8: the code page "
                                                  "cannot hold the folder names"));
    }
    QorLib::TQorIniFile ini(findconfigname());
    const bool saved = ini.WriteString(ConfigSection, QStringLiteral("Folder"), folder)
                       && ini.WriteString(ConfigSection, QStringLiteral("DataFolder"), dataFolder);
    showsavefailure(saved ? QString() : ini.LastErrorText());
}

// A status line, not a dialog: the folder check goes on after it.
void TKelmoraStartfm::showsavefailure(const QString &reason)
{
    const QString message = SaveFailurePrefix + findconfigname() + QStringLiteral(" (") + reason
                            + QLatin1Char(')');
    if (!reason.isEmpty()) {
        pSaveError = message;
        ui->Statuslab->setText(message);
        log(message);
        return;
    }
    if (!pSaveError.isEmpty() && ui->Statuslab->text() == pSaveError)
        ui->Statuslab->clear();
    pSaveError.clear();
}

QString TKelmoraStartfm::programsfolder() const
{
    return QorLib::addtrailing(ui->Foldered->text());
}

void TKelmoraStartfm::createprognames()
{
    const QString folder = programsfolder();
    Kelmoraprog = folder + QStringLiteral("Kelmora.exe");
    Kelmoranewprog = folder + QStringLiteral("Kelmora-new.exe");
    Kelmoratestprog = folder + QStringLiteral("Kelmora-test.exe");
}

void TKelmoraStartfm::log(const QString &s)
{
    ui->Memo1->appendPlainText(s);
}

void TKelmoraStartfm::DatafolderedChange()
{
    pDataPending = false;
    saveconfig();
}

void TKelmoraStartfm::CancellabClick()
{
    close();
}

void TKelmoraStartfm::ConfiglabClick()
{
    ui->Locationpnl->show();
    ui->Foldered->setFocus(Qt::OtherFocusReason);
}

// Esc closes the folder panel first; with the login still asked for, it cancels the login.
void TKelmoraStartfm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (!ui->Locationpnl->isHidden()) {
        ui->Locationpnl->hide();
        ui->Configlab->setFocus(Qt::OtherFocusReason);
    } else if (!ui->Loginpnl->isHidden() && !pLoggedIn) {
        CancellabClick();
    }
    event->accept();
}

void TKelmoraStartfm::ClosebtnClick()
{
    close();
}
