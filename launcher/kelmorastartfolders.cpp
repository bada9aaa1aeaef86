// The programs folder: the check that decides between the login and the location panel, the
// shared files folder with the users file, and the two folder pickers.

#include "kelmorastartu.h"

#include "qorfiles.h"
#include "qorfolderpickers.h"
#include "qormessages.h"
#include "ui_kelmorastartu.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

bool isfolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

bool isfile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// The platform's native dialog; cancelling it keeps the box's text.
constexpr int FolderDialogMethod = 0;

} // namespace

void TKelmoraStartfm::checkprogramsfolder()
{
    const QString folder = ui->Foldered->text();
    if (isfolder(folder)) {
        ui->Loginpnl->hide();
        useprogramsfolder();
    } else {
        QorLib::QorShowMessage(QStringLiteral("Folder=") + folder, 0, QString());
        ui->Locationpnl->show();
        QCoreApplication::processEvents();
        QorLib::safefocus(ui->Foldered);
        ui->Loginpnl->hide();
    }
    if (ui->Locationpnl->isHidden() && ui->Loginpnl->isHidden())
        ui->Locationpnl->show();
}

void TKelmoraStartfm::FolderedChange()
{
    ui->Loginpnl->hide();
    if (!isfolder(ui->Foldered->text())) {
        ui->Locationpnl->show();
        return;
    }
    useprogramsfolder();
}

// The folder is known to exist; on a network share each further question is a round trip.
void TKelmoraStartfm::useprogramsfolder()
{
    saveconfig();
    createprognames();
    if (!isfile(Kelmoraprog)) {
        QorLib::ShowWarning(QStringLiteral("Missing ") + Kelmoraprog, QString());
        ui->Locationpnl->show();
        return;
    }
    Kelmorafilesdir = findKelmorafilesdir();
    Usersininame = Kelmorafilesdir + QStringLiteral("Users.data");
    if (isfile(Usersininame)) {
        ui->Loginpnl->show();
        return;
    }
    QorLib::ShowWarning(QStringLiteral("Missing ") + Usersininame, QString());
    ui->Locationpnl->show();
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
}
