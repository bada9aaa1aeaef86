#pragma once
// The launcher's one window: login, check of the local copies, start of the main program.
//
// The road of one launch, by handler: FormShow (settings, programs-folder check) -> LoginbtnClick
// -> ShowLaunchpnl -> checklocal / setlocalfilesfolder -> runinstaller -> StartTimerTimer or a
// click -> StartbtnClick / NewbtnClick -> ClosetimerTimer.

#include "common/lib/qorparams.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QTimer;

namespace Ui {
class TKelmoraStartfm;
}

class TKelmoraStartfm : public QWidget
{
    Q_OBJECT

public:
    // localFolder holds the local copies and the installer (the executable's folder in use);
    // params are the launcher's own command-line words 1..n.
    explicit TKelmoraStartfm(const QString &localFolder = QorLib::findexepath(),
                             const QStringList &params = QorLib::runtimeparameters(),
                             QWidget *parent = nullptr);
    ~TKelmoraStartfm() override;

    // Settings (kelmorastartu.cpp)
    QString findconfigname() const;
    void loadconfig();
    void saveconfig();
    void createprognames();
    void log(const QString &s);

    // Programs folder (kelmorastartfolders.cpp)
    QString findKelmorafilesdir() const;

    // Check and launch (kelmorastartlaunch.cpp)
    void ShowLaunchpnl();
    QString passedparameters();
    void Disablebuttons();

    // Event handlers
    void FormShow();
    void FolderedChange();
    void DatafolderedChange();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void LoginbtnClick();
    void CancellabClick();
    void StartbtnClick();
    void NewbtnClick();
    void StartTimerTimer();
    void ClosetimerTimer();
    void ConfiglabClick();
    void ClosebtnClick();
    // A pause in typing in a folder box: what was typed counts as finished.
    void FoldertimerTimer();

    // Whether messages of the start-up check still wait for the window to be on screen.
    bool startupmessagespending() const;

    // The window's state, as the rest of the launcher reads it.
    QString Kelmorafilesdir;
    QString Usersininame;
    QString Kelmoraprog;
    QString Kelmoranewprog;
    QString Kelmoratestprog;
    QString LocalExePath;
    QString LocalProg;
    QString Testprog;
    bool formshowrunning = false;
    bool Showtestversion = false;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    enum class Warn { Modal, StatusOnly };

    void setupControls();
    void arrangelog();
    void checkprogramsfolder();
    // The programs-folder check; StatusOnly puts its warnings in the status line alone.
    void checkfolder(Warn warn);
    void useprogramsfolder(Warn warn);
    void warnfolder(Warn warn, const QString &first, const QString &advice);
    void notefolder(const QString &note);
    // Start-up messages wait until the window is on screen, so that they have a window to cover.
    void tell(const QString &message, bool warning);
    void showstartupmessages();
    void foldertyped();
    void datafoldertyped();
    void folderfinished();
    void datafolderfinished();
    bool isheld(const QString &progname, const QDateTime &servertime);
    void logmissingheld(const QString &progname);
    void checklocal(const QString &progname);
    void setlocalfilesfolder();
    // quotedvalues: the folders the command line carries in quotes.
    void runinstaller(const QString &commandline, const QStringList &quotedvalues);
    QString mainprogramcommandline();
    void startprogram(const QString &app);
    // An empty reason clears an earlier failure.
    void showsavefailure(const QString &reason);
    // A login refused for another reason than wrong credentials: a short line, then the warning.
    void refuselogin(const QString &line, const QString &warning);
    void refusecredentials();
    // After the login the keyboard goes to the first button that can be pressed.
    void focuslaunchpnl();
    QString programsfolder() const;

    std::unique_ptr<Ui::TKelmoraStartfm> ui;
    QTimer *StartTimer = nullptr;
    QTimer *Closetimer = nullptr;
    QString pLocalFolder;
    QStringList pParams;
    // Whether the last start request really started its program.
    bool pStarted = false;
    // The check lets window messages run; a second login meanwhile must not start another.
    bool pChecking = false;
    // Once logged in, the login panel stays hidden for the rest of the run.
    bool pLoggedIn = false;
    // Once a start was requested, both start buttons stay disabled.
    bool pStartRequested = false;
    QString pSaveError;
    QTimer *Foldertimer = nullptr;
    // Typed text in a folder box that has not been checked and saved yet.
    bool pFolderPending = false;
    bool pDataPending = false;
    // The folder check's last note in the status line.
    QString pFolderNote;
    struct StartupMessage {
        QString text;
        bool warning;
    };
    QList<StartupMessage> pStartupMessages;
    bool pShowingStartupMessages = false;
};
