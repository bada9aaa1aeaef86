// The install list and the installs: adding ticked server programs, deleting highlighted
// entries, and installing the highlighted ones.
#include "kelmorainstallu.h"

#include "backupsview.h"
#include "common/dialogs/qoraccess.h"
#include "common/dialogs/qormessages.h"
#include "common/lib/qorfiles.h"
#include "installer/install/installerparams.h"
#include "installer/install/privilegedjobs.h"
#include "installer/install/programinstall.h"
#include "installer/lang/qorlang.h"
#include "installlists.h"
#include "ui_kelmorainstallu.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTreeWidget>

#include <algorithm>

using namespace Kelmora;

void TInstallfm::AddbtnClick()
{
    if (pListsLocked)
        return;
    QList<QTreeWidgetItem *> added;
    for (int i = 0; i < ui->Serverlv->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *entry = ui->Serverlv->topLevelItem(i);
        if (entry->checkState(0) != Qt::Checked)
            continue;
        QStringList texts;
        for (int column = 0; column < entry->columnCount(); ++column)
            texts.append(entry->text(column));
        added.append(newlistentry(texts, false));
    }
    ui->Locallv->addTopLevelItems(added);
    // The added entries stand at the end, outside any order the arrow shows.
    if (!added.isEmpty())
        clearsortarrow(ui->Locallv);
}

void TInstallfm::DeleteLnkClick()
{
    if (pListsLocked)
        return;
    if (QorLib::AskYesNo(QStringLiteral("Are you sure?"), QLatin1Char('0')) != QLatin1Char('1'))
        return;
    for (int i = ui->Locallv->topLevelItemCount() - 1; i >= 0; --i) {
        if (ui->Locallv->topLevelItem(i)->isSelected())
            delete ui->Locallv->takeTopLevelItem(i);
    }
}

void TInstallfm::InstallbtnClick()
{
    if (pListsLocked)
        return;
    ui->Installbtn->setEnabled(false);
    // Busy: a web update or a close taken at one of the walk's message pumps would change what
    // the walk works on, or free it.
    pBusy = true;
    setlistslocked(true);
    QCoreApplication::processEvents();
    QorLib::cursorbusy();
    QStringList installed;
    int failed = 0;
    const auto restore = qScopeGuard([&] {
        QorLib::cursornormal();
        ui->Installinglab->clear();
        ui->ProgressBar1->hide();
        pBusy = false;
        setlistslocked(false);
        if (!unattended() && pListed)
            ui->Installbtn->setEnabled(true);
        showinstallsummary(installed, failed);
    });

    QProgressBar *progress = ui->ProgressBar1;
    progress->setRange(0, std::max(0, ui->Locallv->topLevelItemCount() - 1));
    progress->setValue(0);
    progress->show();
    pDeclined = false;
    // Entries are looked up by position on every round: the list may change while events run.
    for (int i = 0; i < ui->Locallv->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *entry = ui->Locallv->topLevelItem(i);
        if (entry->isSelected() && !pDeclined) {
            const QString name = entry->text(0);
            showinstalling(name);
            QString message;
            const bool done = installprog(serverfolder(), localfolder(), name, message);
            noteinstallresult(done, pLastExit);
            if (done && message.isEmpty()) {
                installed.append(name);
                showinstalleddate(i, name);
                say(QStringLiteral("Installed ") + name + QStringLiteral(" from ") + serverfolder()
                    + QStringLiteral(" into ") + localfolder());
            } else if (done) {
                note(message);
            } else {
                ++failed;
                warn(message);
            }
        }
        progress->setValue(std::min(progress->value() + 1, progress->maximum()));
        QCoreApplication::processEvents();
    }
    if (!unattended())
        Timer1Timer();
}

// The label takes the width of what it says: fitted while it was empty, it would show one letter.
void TInstallfm::showinstalling(const QString &aText)
{
    ui->Installinglab->setText(aText);
    ui->Installinglab->adjustSize();
}

// The entry shows the build now in the local folder, not the server's date it was added with.
void TInstallfm::showinstalleddate(int index, const QString &name)
{
    QTreeWidgetItem *entry = ui->Locallv->topLevelItem(index);
    const QFileInfo live(QorLib::addtrailing(localfolder()) + name);
    if (entry && entry->text(0) == name && live.isFile())
        entry->setText(1, listdatetext(live.lastModified()));
}

// What the walk did stays on the status line until the next action.
void TInstallfm::showinstallsummary(const QStringList &installed, int failed)
{
    if (unattended() || (installed.isEmpty() && failed == 0))
        return;
    QString summary = installed.isEmpty()
        ? QString()
        : langmessage(this, QStringLiteral("Installed ") + installed.join(QStringLiteral(", ")));
    if (failed > 0)
        summary += (summary.isEmpty() ? QString() : QStringLiteral("; "))
            + langmessage(this,
                failed == 1 ? QStringLiteral("1 install failed")
                            : QStringLiteral("%1 installs failed").arg(failed));
    showinstalling(summary);
    QorLib::announce(ui->Installinglab);
}

// Where the local folder is root's, the privileged helper installs, and the progress bar shows
// how far its copy has come.
bool TInstallfm::installprog(
    const QString &aServer, const QString &aLocal, const QString &aName, QString &aMessage)
{
    QProgressBar *bar = ui->ProgressBar1;
    const int maximum = bar->maximum();
    const int value = bar->value();
    THelperView view;
    // The helper runs without a language: its status lines are put in the window's here.
    view.status = [this](const QString &status) { showinstalling(langmessage(this, status)); };
    view.progress = [bar](qint64 done, qint64 total) {
        bar->setRange(0, 100);
        bar->setValue(total > 0 ? int(done * 100 / total) : 0);
    };
    const bool installed
        = installprogramwithrights(aServer, aLocal, aName, aMessage, pLastExit, view);
    bar->setRange(0, maximum);
    bar->setValue(value);
    pDeclined = pLastExit == ExitNotAuthorised;
    return installed;
}

void TInstallfm::noteinstallresult(bool installed, int exitCode)
{
    if (!unattended() || installed)
        return;
    pExitCode = exitCode;
}

// The backups of the program highlighted in the install list, else of the server list's
// current entry.
void TInstallfm::BackupsLnkClick()
{
    if (pListsLocked)
        return;
    const QTreeWidgetItem *entry = ui->Locallv->currentItem();
    if (!entry)
        entry = ui->Serverlv->currentItem();
    if (!entry) {
        warn(QStringLiteral("Choose a program in one of the lists first"));
        return;
    }
    TBackupsfm view(localfolder(), entry->text(0), this);
    view.exec();
}
