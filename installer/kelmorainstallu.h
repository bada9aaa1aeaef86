#pragma once
// The installer's one window: the programs of a server folder beside a list of programs to
// install. Interactively the user picks and installs; unattended it installs one named program,
// or rewrites the redirection file, and closes by itself.

#include "common/lib/qorfiles.h"
#include "common/lib/qorparams.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QTimer;
class QTreeWidget;
class TFormResizer;

namespace Kelmora {
class tnewsoftware;
}

namespace Ui {
class TInstallfm;
}

class TInstallfm : public QWidget
{
    Q_OBJECT

public:
    // `params` are the command-line words the window works from.
    explicit TInstallfm(
        const QStringList &params = QorLib::runtimeparameters(), QWidget *parent = nullptr);
    ~TInstallfm() override;

    // How an unattended job ended (TInstallerExit); 0 for interactive use.
    int ExitCode() const { return pExitCode; }

public Q_SLOTS:
    void FormShow();
    void FormActivate();
    void FormResize();
    void FormClose();
    void Timer1Timer();
    void FindPrograms(const QString &aFolder, QTreeWidget *aLV, const QString &aFilter);
    void FilterEdKeyUp();
    void RefreshLnkClick();
    void SelectAllLnkClick();
    void InvertLnkClick();
    void ServerlvColumnClick(int column);
    void LocallvColumnClick(int column);
    void ClosebtnClick();
    void AddbtnClick();
    void DeleteLnkClick();
    void InstallbtnClick();
    void BackupsLnkClick();
    void WebUpdateLnkClick();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectcontrols();
    bool writefilesdir();
    bool installprog(
        const QString &aServer, const QString &aLocal, const QString &aName, QString &aMessage);
    void finishjob(const QString &warning);
    void warn(const QString &message);
    void note(const QString &message);
    void say(const QString &message);
    void showinstalleddate(int index, const QString &name);
    void showinstallsummary(const QStringList &installed, int failed);
    void showinstalling(const QString &aText);
    void noteinstallresult(bool installed, int exitCode);
    QString serverfolder() const;
    QString localfolder() const;
    bool unattended() const { return !Autoname.isEmpty(); }
    void setbusy(bool busy);
    void setlistslocked(bool locked);
    void setupcolumns(QTreeWidget *lv);
    void clearsortarrow(QTreeWidget *lv);
    QStringList installlistnames() const;
    QList<QorLib::TFoundFile> readprograms(const QString &aFolder);

    // What the server list should show next: the folder, the list and the filter last asked for.
    struct TListRequest {
        QString folder;
        QTreeWidget *list = nullptr;
        QString filter;
    };

    std::unique_ptr<Ui::TInstallfm> ui;
    QStringList pParams;
    QTimer *Timer1 = nullptr;
    QString Autoexename;
    QString Autoname;
    bool SortDir1 = false;
    bool SortDir2 = false;
    TFormResizer *FormResizer = nullptr;
    int pExitCode = 0;
    bool pShowDone = false;
    // An install walk or a web update runs: the window does not close and nothing that could
    // change what it works on is taken.
    bool pBusy = false;
    // The unattended install waits for its timer; a close before it begins cancels the job.
    bool pJobPending = false;
    // A quiet job shows no window and no message: warnings go to the error output only.
    bool pQuiet = false;
    // The server folder has been listed: only then is there anything to install from.
    bool pListed = false;
    bool pListsLocked = false;
    // The server folder is being read; a new request waits in pListRequest.
    bool pListing = false;
    TListRequest pListRequest;
    // The administrator's approval was refused in this install walk: the rest is not asked again.
    bool pDeclined = false;
    int pLastExit = 0;
    // The web update of the local folder, for as long as the window is shown.
    std::unique_ptr<Kelmora::tnewsoftware> newobj;
};
