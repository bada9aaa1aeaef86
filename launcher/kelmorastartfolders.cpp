// The programs folder: the check that decides between the login and the location panel, the
// shared files folder with the users file, and the two folder pickers.

#include "kelmorastartu.h"

#include "common/dialogs/qorfolderpickers.h"
#include "common/dialogs/qormessages.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "common/lib/qorfiles.h"
#include "ui_kelmorastartu.h"

#include <QApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTimer>

#include <functional>

namespace {

bool isfolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool isfile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// Why a file that is not there to be seen cannot be: a share that refuses this login is no
// missing file. Empty when it is simply not there.
QString unreadableReason(const QString &aPath)
{
    QorLib::Platform::FileStatus status;
    const int code = QorLib::Platform::fileStatus(aPath, status);
    if (code == QorLib::Platform::ErrSuccess || code == QorLib::Platform::ErrFileNotFound
        || code == QorLib::Platform::ErrPathNotFound)
        return QString();
    return QorLib::Platform::errorDescription(code);
}

const QString FilesFolderMissing = QStringLiteral("Files folder not found: ");

// A files folder that is not there is saved all the same (it may be made later), but the status
// line says so, as it does for the programs folder, until the folder is one that exists.
void noteFilesFolder(QLabel &aStatus, const QString &aFolder,
    const std::function<void(const QString &)> &aLog)
{
    if (aFolder.isEmpty() || QFileInfo(aFolder).isDir()) {
        if (aStatus.text().startsWith(FilesFolderMissing))
            aStatus.clear();
        return;
    }
    aStatus.setText(FilesFolderMissing + aFolder);
    aLog(aStatus.text());
}

// The platform's native dialog; cancelling it keeps the box's text.
constexpr int FolderDialogMethod = 0;

const QString ChooseFolderAdvice = QStringLiteral(
    "Choose the folder that holds Kelmora.exe under Kelmora Programs Folder.");

QString unsetfolderadvice(const QString &folder)
{
    if (folder.isEmpty())
        return QStringLiteral("The programs folder is not set. ") + ChooseFolderAdvice;
    return QStringLiteral("The programs folder cannot be found. Check that the server is "
                          "reachable, or choose the folder that holds Kelmora.exe under Kelmora "
                          "Programs Folder.");
}

} // namespace

// The panels are set before any message: the window behind it already shows the way on.
void TKelmoraStartfm::checkprogramsfolder()
{
    const QString folder = ui->Foldered->text();
    if (isfolder(folder)) {
        checkfolder(Warn::Modal);
    } else {
        ui->Locationpnl->show();
        ui->Loginpnl->hide();
        QorLib::safefocus(ui->Foldered);
        tell(QStringLiteral("Folder=") + folder + QLatin1Char('\n') + unsetfolderadvice(folder),
             false);
    }
    if (ui->Locationpnl->isHidden() && ui->Loginpnl->isHidden())
        ui->Locationpnl->show();
}

void TKelmoraStartfm::FolderedChange()
{
    checkfolder(Warn::Modal);
}

void TKelmoraStartfm::checkfolder(Warn warn)
{
    pFolderPending = false;
    notefolder(QString());
    ui->Loginpnl->hide();
    const QString folder = ui->Foldered->text();
    if (!isfolder(folder)) {
        ui->Locationpnl->show();
        if (!folder.isEmpty())
            notefolder(QStringLiteral("Folder not found: ") + folder);
        return;
    }
    useprogramsfolder(warn);
}

// The folder is known to exist; on a network share each further question is a round trip.
void TKelmoraStartfm::useprogramsfolder(Warn warn)
{
    saveconfig();
    createprognames();
    if (!isfile(Kelmoraprog)) {
        ui->Locationpnl->show();
        if (const QString denied = unreadableReason(Kelmoraprog); !denied.isEmpty())
            warnfolder(warn, QStringLiteral("Cannot read ") + Kelmoraprog + QStringLiteral(" (") + denied + QLatin1Char(')'),
                       QStringLiteral("This login may not read the programs folder. Ask your "
                                      "administrator for access to it, or choose another programs "
                                      "folder."));
        else
            warnfolder(warn, QStringLiteral("Missing ") + Kelmoraprog,
                       QStringLiteral("This folder does not hold Kelmora.exe. ") + ChooseFolderAdvice);
        return;
    }
    Kelmorafilesdir = findKelmorafilesdir();
    Usersininame = Kelmorafilesdir + QStringLiteral("Users.data");
    if (isfile(Usersininame)) {
        // After a login the panel stays hidden: a second login would run the launch again.
        if (!pLoggedIn)
            ui->Loginpnl->show();
        return;
    }
    ui->Locationpnl->show();
    warnfolder(warn, QStringLiteral("Missing ") + Usersininame,
               QStringLiteral("The users file is not in the shared files folder. Ask your "
                              "administrator, or choose another programs folder."));
}

void TKelmoraStartfm::warnfolder(Warn warn, const QString &first, const QString &advice)
{
    notefolder(first);
    if (warn == Warn::Modal)
        tell(first + QLatin1Char('\n') + advice, true);
}

// The status line keeps the check's outcome in view after its warning has gone, and gives it
// without a dialog where one would take the keys of a person still typing. A save failure there
// is the more urgent line and stays.
void TKelmoraStartfm::notefolder(const QString &note)
{
    if (!pFolderNote.isEmpty() && ui->Statuslab->text() == pFolderNote)
        ui->Statuslab->clear();
    pFolderNote = note;
    if (note.isEmpty())
        return;
    log(note);
    if (pSaveError.isEmpty())
        ui->Statuslab->setText(note);
}

void TKelmoraStartfm::foldertyped()
{
    pFolderPending = true;
    Foldertimer->start();
}

void TKelmoraStartfm::datafoldertyped()
{
    pDataPending = true;
    Foldertimer->start();
}

void TKelmoraStartfm::folderfinished()
{
    if (!pFolderPending)
        return;
    // Leaving the box for Close: a warning now would swallow the click that closes.
    const QWidget *next = QApplication::focusWidget();
    const bool closing = next == ui->Closebtn || next == ui->Locationclosebtn;
    checkfolder(closing ? Warn::StatusOnly : Warn::Modal);
}

void TKelmoraStartfm::datafolderfinished()
{
    if (!pDataPending)
        return;
    DatafolderedChange();
    noteFilesFolder(*ui->Statuslab, ui->Datafoldered->text(), [this](const QString &note) { log(note); });
}

void TKelmoraStartfm::FoldertimerTimer()
{
    Foldertimer->stop();
    // A pause may be mid-path: the outcome goes to the status line, not into a dialog.
    if (pFolderPending)
        checkfolder(Warn::StatusOnly);
    datafolderfinished();
}

QString TKelmoraStartfm::findKelmorafilesdir() const
{
    const QString candidate = QorLib::addtrailing(programsfolder() + QStringLiteral("files"));
    QStringList lines;
    QorLib::LoadLinesFromFile(lines, candidate + QStringLiteral("filesdir.txt"));
    // An empty first line would name the current folder; it counts as no redirection.
    if (lines.isEmpty() || lines.first().trimmed().isEmpty())
        return candidate;
    return QorLib::addtrailing(lines.first());
}

void TKelmoraStartfm::SpeedButton1Click()
{
    const QSignalBlocker block(ui->Foldered);
    QorLib::Selectfolder(ui->Foldered, FolderDialogMethod);
    FolderedChange();
}

void TKelmoraStartfm::SpeedButton2Click()
{
    const QSignalBlocker block(ui->Datafoldered);
    QorLib::Selectfolder(ui->Datafoldered, FolderDialogMethod);
    DatafolderedChange();
    noteFilesFolder(*ui->Statuslab, ui->Datafoldered->text(), [this](const QString &note) { log(note); });
}
