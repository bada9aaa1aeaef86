/*
 * Lists the backups that listbackups finds for one program in the local folder, and restores the
 * one the user picks. The constructor builds the folder label, a three-column list (number, date,
 * size), an empty-list label and the Restore and Close buttons, then fills the list once.
 * FillBackups rebuilds the list from the folder each time and turns Restore off. Picking a row
 * turns Restore on again. RestorebtnClick asks for confirmation, runs restorewithrights, refills
 * the list and then reports the job's message.
 */
#include "backupsview.h"

#include "common/dialogs/qormessages.h"
#include "common/lib/qortext.h"
#include "installer/install/privilegedjobs.h"
#include "installer/install/programinstall.h"
#include "installlists.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace Kelmora;

TBackupsfm::TBackupsfm(const QString &localFolder, const QString &name, QWidget *parent)
    : QDialog(parent)
    , pLocal(localFolder)
    , pName(name)
{
    setObjectName(QStringLiteral("Backupsfm"));
    setWindowTitle(QStringLiteral("Backups of ") + name);
    auto *layout = new QVBoxLayout(this);
    auto *folder = new QLabel(localFolder, this);
    folder->setObjectName(QStringLiteral("Folderlab"));
    layout->addWidget(folder);
    Backupslv = new QTreeWidget(this);
    Backupslv->setObjectName(QStringLiteral("Backupslv"));
    Backupslv->setHeaderLabels({ QStringLiteral("Backup"), QStringLiteral("Date"), QStringLiteral("Size") });
    Backupslv->setRootIsDecorated(false);
    Backupslv->setAccessibleName(windowTitle());
    Backupslv->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    layout->addWidget(Backupslv);
    Emptylab = new QLabel(QStringLiteral("No backups of ") + name, this);
    Emptylab->setObjectName(QStringLiteral("Emptylab"));
    layout->addWidget(Emptylab);
    auto *buttons = new QDialogButtonBox(this);
    Restorebtn = buttons->addButton(QStringLiteral("Restore"), QDialogButtonBox::ActionRole);
    Restorebtn->setObjectName(QStringLiteral("Restorebtn"));
    QPushButton *close = buttons->addButton(QStringLiteral("Close"), QDialogButtonBox::RejectRole);
    close->setObjectName(QStringLiteral("Closebtn"));
    layout->addWidget(buttons);
    connect(Restorebtn, &QPushButton::clicked, this, &TBackupsfm::RestorebtnClick);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Restore is enabled only while a row is current; FillBackups disables it again after each
    // refill, because clearing the list leaves no row selected.
    connect(Backupslv, &QTreeWidget::itemSelectionChanged, this,
        [this] { Restorebtn->setEnabled(Backupslv->currentItem() != nullptr); });
    resize(460, 320);
    FillBackups();
}

void TBackupsfm::FillBackups()
{
    Backupslv->clear();
    const QLocale locale;
    for (const TBackup &backup : listbackups(pLocal, pName)) {
        auto *entry = new QTreeWidgetItem(QStringList { QorLib::tostr2(backup.number),
            listdatetext(backup.modified), locale.formattedDataSize(backup.size) });
        // The raw number is stored as item data, so RestorebtnClick reads it back with toInt
        // rather than parsing column 0's text as tostr2 formatted it.
        entry->setData(0, Qt::UserRole, backup.number);
        entry->setTextAlignment(2, Qt::AlignRight | Qt::AlignVCenter);
        Backupslv->addTopLevelItem(entry);
    }
    // The "No backups" label shows only when the listing gave no rows, so it and an empty list
    // never appear without each other.
    Emptylab->setVisible(Backupslv->topLevelItemCount() == 0);
    Restorebtn->setEnabled(false);
}

void TBackupsfm::RestorebtnClick()
{
    const QTreeWidgetItem *entry = Backupslv->currentItem();
    if (!entry)
        return;
    const int number = entry->data(0, Qt::UserRole).toInt();
    const QString question = QStringLiteral("Restore backup ") + QorLib::tostr2(number)
        + QStringLiteral(" of ") + pName
        + QStringLiteral("? The installed build becomes backup 01, and the launcher leaves the "
                         "program alone until the server has a newer build.");
    // Any answer but '1' cancels, so dismissing the question leaves the backups as they are.
    if (QorLib::AskYesNo(question, QLatin1Char('0')) != QLatin1Char('1'))
        return;
    // Where the folder is root's, an administrator approves the restore.
    const TJobOutcome outcome = restorewithrights(pLocal, pName, QorLib::tostr2(number));
    // Refilled before the message whether or not the restore worked, since the installed build may
    // now be listed as backup 01; this also disables Restore until a row is picked again.
    FillBackups();
    if (outcome.done())
        QorLib::QorShowMessage(outcome.message, 0, QString());
    else
        QorLib::ShowWarning(outcome.message, QString());
}
