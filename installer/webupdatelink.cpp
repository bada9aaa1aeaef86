// The window's "Web Update" link: checks the local folder's programs against the maker's web site
// and, when the user agrees, downloads, verifies and installs the newer builds.
#include "kelmorainstallu.h"

#include "common/dialogs/qormessages.h"
#include "installer/lang/qorlang.h"
#include "installer/update/newsoftware.h"
#include "installer/update/newsoftwareflow.h"
#include "ui_kelmorainstallu.h"

#include <QDebug>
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

// A failure reads "<program>: <what went wrong>", a failed check "<program>: Error:<the service's
// words>": the program's name stays as it is, and "Error:" is a word of its own, since a record
// "Error:%1" would also take the many messages that begin with "Error ".
QString shownfailure(const QWidget *window, const QString &failure)
{
    const qsizetype colon = failure.indexOf(QStringLiteral(": "));
    if (colon < 0)
        return langmessage(window, failure);
    const QString error = QStringLiteral("Error:");
    QString what = failure.mid(colon + 2);
    QString label;
    if (what.startsWith(error)) {
        label = langmessage(window, error);
        if (label != error)
            label += QLatin1Char(' ');
        what = what.mid(error.size());
    }
    return failure.left(colon + 2) + label + langmessage(window, what);
}

// What went wrong, in the window's language.
QString shownproblems(const QWidget *window, const TWebUpdate &update)
{
    QStringList lines;
    for (const QString &failure : update.Failures)
        lines << shownfailure(window, failure);
    for (const QString &warning : update.Warnings)
        lines << langmessage(window, warning);
    return lines.join(QLatin1Char('\n'));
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
    newobj->Wording = [this](const QString &text) { return langmessage(this, text); };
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
    if (update.Failures.isEmpty() && update.Warnings.isEmpty())
        return;
    // The error output keeps the words a script reads; the message speaks the window's language.
    qWarning().noquote() << (update.Failures + update.Warnings).join(QLatin1Char('\n'));
    if (!pQuiet)
        QorLib::ShowWarning(shownproblems(this, update), QString());
}
