// The window's "Web Update" link: checks the local folder's programs against the maker's web site
// and, when the user agrees, downloads, verifies and installs the newer builds.
#include "kelmorainstallu.h"

#include "common/dialogs/qormessages.h"
#include "installer/update/newsoftware.h"
#include "installer/update/newsoftwareflow.h"
#include "ui_kelmorainstallu.h"

#include <QScopeGuard>
#include <QTreeWidget>

using namespace Kelmora;

namespace {

QString newerquestion(const QStringList &records)
{
    QString question = QStringLiteral("Newer builds are on the web site:\n");
    for (const QString &record : records)
        question += QStringLiteral("\n    ") + describerecord(record);
    return question + QStringLiteral("\n\nDownload and install them now?");
}

} // namespace

QStringList TInstallfm::installlistnames() const
{
    QStringList names;
    for (int i = 0; i < ui->Locallv->topLevelItemCount(); ++i)
        names.append(ui->Locallv->topLevelItem(i)->text(0));
    return names;
}

void TInstallfm::setbusy(bool busy)
{
    pBusy = busy;
    setlistslocked(busy);
    ui->WebUpdateLnk->setEnabled(!busy);
    ui->Installbtn->setEnabled(!busy && pListed && !unattended());
    if (busy)
        QorLib::cursorbusy();
    else
        QorLib::cursornormal();
}

void TInstallfm::WebUpdateLnkClick()
{
    if (!newobj || unattended() || pBusy)
        return;
    QString error;
    if (!TWebUpdate::prepare(newobj->settings(), error)) {
        warn(error);
        return;
    }
    const QStringList paths = TWebUpdate::checkpaths(localfolder(), installlistnames());
    if (paths.isEmpty()) {
        warn(QStringLiteral("Nothing to check: add programs to the list to be installed, or put a "
                            ".progstxt list of them in ")
            + localfolder());
        return;
    }
    setbusy(true);
    const auto restore = qScopeGuard([this] {
        ui->Installinglab->clear();
        ui->ProgressBar1->hide();
        setbusy(false);
    });
    newobj->AProgressbar = ui->ProgressBar1;
    TWebUpdate update(*newobj, localfolder(), newobj->settings().ReportTo);
    const QStringList newer = update.check(paths, *ui->Installinglab);
    if (newer.isEmpty() && update.Failures.isEmpty()) {
        note(QStringLiteral("The programs of ") + localfolder()
            + QStringLiteral(" are current: the web site has no newer builds."));
        return;
    }
    QorLib::cursornormal();
    if (!newer.isEmpty() && QorLib::AskYesNo(newerquestion(newer), QLatin1Char('1')) == QLatin1Char('1')) {
        QorLib::cursorbusy();
        update.install(newer, *ui->Installinglab);
    }
    if (!update.Installed.isEmpty())
        note(QStringLiteral("Installed:\n    ") + update.Installed.join(QStringLiteral("\n    ")));
    if (!update.Failures.isEmpty() || !update.Warnings.isEmpty())
        warn((update.Failures + update.Warnings).join(QLatin1Char('\n')));
}
