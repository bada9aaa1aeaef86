// The installer window: start-up, the three ways through the program, and the server list.
#include "kelmorainstallu.h"

#include "common/dialogs/qoraccess.h"
#include "common/dialogs/qormessages.h"
#include "common/dialogs/qorwidgets.h"
#include "common/dialogs/tlinklabel.h"
#include "common/lib/platform/qormachine.h"
#include "common/lib/qoranswering.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qorlistview.h"
#include "common/lib/qortext.h"
#include "installer/install/installerparams.h"
#include "installer/install/privilegedjobs.h"
#include "installer/resizer/formresizer.h"
#include "installer/resizer/formsettings.h"
#include "installer/update/newsoftware.h"
#include "installlists.h"
#include "ui_kelmorainstallu.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTextStream>
#include <QTimer>
#include <QTreeWidget>

using namespace Kelmora;

namespace {

const QString Version = QStringLiteral("v1.00");
constexpr int Timer1Interval = 500;
constexpr int AutolabPixelHeight = 15;
// Below this the scaled fonts and the buttons' captions no longer fit their controls.
constexpr QSize SmallestSize(640, 360);

// The listed programs whose upper-case name holds the upper-case filter, as list entries.
QList<QTreeWidgetItem *> programentries(
    const QList<QorLib::TFoundFile> &found, const QString &filter, bool checkable)
{
    const QString upperFilter = QorLib::upcase(filter);
    QList<QTreeWidgetItem *> entries;
    for (const QorLib::TFoundFile &file : found) {
        if (!filter.isEmpty() && !QorLib::upcase(file.name).contains(upperFilter))
            continue;
        entries.append(newlistentry(QStringList { file.name, listdatetext(file.modified) }, checkable));
    }
    return entries;
}

} // namespace

TInstallfm::TInstallfm(const QStringList &params, QWidget *parent)
    : QWidget(parent)
    , ui(std::make_unique<Ui::TInstallfm>())
    , pParams(params)
{
    // Settings sections and language files know the window by this name.
    setObjectName(QStringLiteral("Installfm"));
    ui->setupUi(this);
    pQuiet = isquietjob(params);
    if (pQuiet)
        setAttribute(Qt::WA_DontShowOnScreen);
    setMinimumSize(SmallestSize);
    ui->Installbtn->setEnabled(false);
    setFont(QorLib::formfont(QStringLiteral("Tahoma"), 11));
    QFont bold = QorLib::formfont(QStringLiteral("Tahoma"), AutolabPixelHeight);
    bold.setBold(true);
    ui->Autolab->setFont(bold);
    setupcolumns(ui->Serverlv);
    setupcolumns(ui->Locallv);
    // A screen reader names each list by the caption of its side of the window.
    ui->Serverlv->setAccessibleName(QorLib::withoutmnemonic(ui->Localgb->title()));
    ui->Locallv->setAccessibleName(QorLib::withoutmnemonic(ui->Newgb->title()));
    ui->FilterEd->setAccessibleName(ui->FilterEd->placeholderText());
    QorLib::enterpressesbuttons(this);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(Timer1Interval);
    connectcontrols();
}

TInstallfm::~TInstallfm() = default;

void TInstallfm::setupcolumns(QTreeWidget *lv)
{
    QHeaderView *header = lv->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    // The lists sort themselves on a column click, not through the view's own sorting.
    header->setSectionsClickable(true);
}

// A new listing is in file-system order, whatever the arrow of the last sort said.
void TInstallfm::clearsortarrow(QTreeWidget *lv)
{
    lv->header()->setSortIndicatorShown(false);
    lv->header()->setSortIndicator(-1, Qt::AscendingOrder);
}

// Sorting, deleting or adding while an install walks the list by position would skip an entry
// or install one twice.
void TInstallfm::setlistslocked(bool locked)
{
    pListsLocked = locked;
    ui->Serverlv->header()->setSectionsClickable(!locked);
    ui->Locallv->header()->setSectionsClickable(!locked);
    ui->DeleteLnk->setEnabled(!locked);
    ui->BackupsLnk->setEnabled(!locked);
    ui->WebUpdateLnk->setEnabled(!locked);
    ui->Addbtn->setEnabled(!locked && !unattended());
}

void TInstallfm::connectcontrols()
{
    connect(Timer1, &QTimer::timeout, this, &TInstallfm::Timer1Timer);
    connect(ui->RefreshLnk, &TLinkLabel::clicked, this, &TInstallfm::RefreshLnkClick);
    connect(ui->SelectAllLnk, &TLinkLabel::clicked, this, &TInstallfm::SelectAllLnkClick);
    connect(ui->InvertLnk, &TLinkLabel::clicked, this, &TInstallfm::InvertLnkClick);
    connect(ui->DeleteLnk, &TLinkLabel::clicked, this, &TInstallfm::DeleteLnkClick);
    connect(ui->BackupsLnk, &TLinkLabel::clicked, this, &TInstallfm::BackupsLnkClick);
    connect(ui->WebUpdateLnk, &TLinkLabel::clicked, this, &TInstallfm::WebUpdateLnkClick);
    connect(ui->Addbtn, &QPushButton::clicked, this, &TInstallfm::AddbtnClick);
    connect(ui->Installbtn, &QPushButton::clicked, this, &TInstallfm::InstallbtnClick);
    connect(ui->Closebtn, &QPushButton::clicked, this, &TInstallfm::ClosebtnClick);
    connect(ui->Serverlv->header(), &QHeaderView::sectionClicked, this,
        &TInstallfm::ServerlvColumnClick);
    connect(
        ui->Locallv->header(), &QHeaderView::sectionClicked, this, &TInstallfm::LocallvColumnClick);
    ui->FilterEd->installEventFilter(this);
}

QString TInstallfm::serverfolder() const
{
    return ui->Serverfolderlab->text();
}

QString TInstallfm::localfolder() const
{
    return ui->Localfolderlab->text();
}

void TInstallfm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (pShowDone)
        return;
    pShowDone = true;
    FormShow();
}

void TInstallfm::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        FormActivate();
}

void TInstallfm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TInstallfm::closeEvent(QCloseEvent *event)
{
    // An install walk or a web update in progress still uses what closing frees.
    if (pBusy) {
        event->ignore();
        return;
    }
    // Closed before its timer: nothing was installed, which a script must not take for done.
    if (pJobPending) {
        pJobPending = false;
        pExitCode = ExitCancelled;
        qWarning().noquote() << QStringLiteral("Cancelled: the window was closed before ") + Autoexename
                + QStringLiteral(" was installed; nothing was installed");
    }
    FormClose();
    QWidget::closeEvent(event);
}

bool TInstallfm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->FilterEd && event->type() == QEvent::KeyRelease)
        FilterEdKeyUp();
    return QWidget::eventFilter(watched, event);
}

void TInstallfm::FormShow()
{
    ui->VersionLab->setText(Version);
    QorLib::clearlistview(ui->Serverlv);
    QorLib::clearlistview(ui->Locallv);
    ui->Serverfolderlab->setText(serverfolderfrom(pParams));
    ui->Localfolderlab->setText(localfolderfrom(pParams, QorLib::findexepath()));
    ui->Installinglab->clear();
    newobj = std::make_unique<tnewsoftware>();
    Autoname.clear();
    Autoexename.clear();

    const QString install = paramvalue(pParams, QStringLiteral("INSTALL"));
    if (!install.isEmpty()) {
        Autoexename = install;
        Autoname = serverfolder() + install;
        ui->Addbtn->setEnabled(false);
        ui->Installbtn->setEnabled(false);
    }
    if (writefilesdir())
        return;
    if (!serverfolder().isEmpty() && QFileInfo(serverfolder()).isDir()) {
        pJobPending = unattended();
        Timer1->start();
        return;
    }
    QString warning = QStringLiteral("Missing server folder ") + serverfolder();
    // The first start of a workstation: say where the folder is set.
    if (serverfolder().isEmpty())
        warning += QStringLiteral("(none is set: SERVER= on the command line, or Folder= in ")
            + QorLib::Machine::file(QorLib::Machine::ProgramsFolder) + QLatin1Char(')');
    if (unattended()) {
        pExitCode = ExitFolderMissing;
        finishjob(warning);
        return;
    }
    // After the window is up, so that the warning covers it rather than an empty screen.
    QMetaObject::invokeMethod(
        this, [this, warning] { warn(warning); }, Qt::QueuedConnection);
}

// The redirection job: true when FILESDIRCONTENTS was given, whatever came of it.
bool TInstallfm::writefilesdir()
{
    const QString contents = paramvalue(pParams, QStringLiteral("FILESDIRCONTENTS"));
    if (contents.isEmpty())
        return false;
    const TJobOutcome outcome
        = redirectwithrights(contents, paramvalue(pParams, QStringLiteral("FILESDIRNAME")));
    pExitCode = outcome.exitCode;
    if (outcome.done())
        say(outcome.message);
    finishjob(outcome.done() ? QString() : outcome.message);
    return true;
}

// Closes once the window is up; a job's warning is shown first.
void TInstallfm::finishjob(const QString &warning)
{
    QMetaObject::invokeMethod(
        this,
        [this, warning] {
            if (!warning.isEmpty())
                warn(warning);
            close();
        },
        Qt::QueuedConnection);
}

// Also on the error output, where a script that started an unattended job can read it.
void TInstallfm::warn(const QString &message)
{
    qWarning().noquote() << message;
    if (!pQuiet)
        QorLib::ShowWarning(message, QString());
}

// Nothing went wrong: a script reads it on standard output, a person in a message.
void TInstallfm::note(const QString &message)
{
    say(message);
    if (!unattended())
        QorLib::QorShowMessage(message, 0, QString());
}

// What a job did, one line on standard output.
void TInstallfm::say(const QString &message)
{
    if (!message.isEmpty())
        QTextStream(stdout) << message << Qt::endl;
}

void TInstallfm::Timer1Timer()
{
    Timer1->stop();
    QCoreApplication::processEvents();
    if (unattended()) {
        // Closed while the messages ran: the job was cancelled before it began.
        if (!pJobPending)
            return;
        // A listing asked for meanwhile (a key in the filter) holds the lists: the job waits
        // for it rather than find them locked and end with nothing done.
        if (pBusy) {
            Timer1->start();
            return;
        }
        pJobPending = false;
        ui->Autolab->setText(Autoexename);
        ui->Autolab->show();
        QorLib::clearlistview(ui->Locallv);
        QTreeWidgetItem *entry = newlistentry(QStringList { Autoexename }, false);
        ui->Locallv->addTopLevelItem(entry);
        ui->Locallv->setCurrentItem(entry);
        entry->setSelected(true);
        InstallbtnClick();
        close();
        return;
    }
    FindPrograms(serverfolder(), ui->Serverlv, QString());
    pListed = true;
    ui->Installbtn->setEnabled(true);
}

void TInstallfm::FindPrograms(const QString &aFolder, QTreeWidget *aLV, const QString &aFilter)
{
    // A key typed in the filter while the folder is read asks again once the reading is done.
    pListRequest = { aFolder, aLV, aFilter };
    if (pListing)
        return;
    pListing = true;
    while (pListRequest.list) {
        const TListRequest request = std::exchange(pListRequest, {});
        const QList<QorLib::TFoundFile> found = readprograms(request.folder);
        QorLib::clearlistview(request.list);
        QorLib::TUpdateBracket bracket(request.list);
        request.list->addTopLevelItems(programentries(
            found, request.filter, request.list->property("CheckBoxes").toBool()));
        clearsortarrow(request.list);
    }
    pListing = false;
}

// On a file server a listing takes round trips: the window keeps answering while it is read,
// its lists locked as during an install.
QList<QorLib::TFoundFile> TInstallfm::readprograms(const QString &aFolder)
{
    const QString folder = QorLib::addtrailing(aFolder);
    const QString masks = unattended() ? Autoexename : QStringLiteral("*.exe;*.ocx;*.dll");
    const bool wasBusy = std::exchange(pBusy, true);
    const bool wasLocked = pListsLocked;
    setlistslocked(true);
    const QList<QorLib::TFoundFile> found
        = QorLib::answered([&] { return QorLib::findfileentries(folder, masks); });
    setlistslocked(wasLocked);
    pBusy = wasBusy;
    return found;
}

void TInstallfm::FilterEdKeyUp()
{
    FindPrograms(
        QorLib::addtrailing(serverfolder()), ui->Serverlv, QorLib::trimmed(ui->FilterEd->text()));
}

void TInstallfm::RefreshLnkClick()
{
    FindPrograms(serverfolder(), ui->Serverlv, QString());
}

void TInstallfm::SelectAllLnkClick()
{
    for (int i = 0; i < ui->Serverlv->topLevelItemCount(); ++i)
        ui->Serverlv->topLevelItem(i)->setCheckState(0, Qt::Checked);
}

void TInstallfm::InvertLnkClick()
{
    for (int i = 0; i < ui->Serverlv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *entry = ui->Serverlv->topLevelItem(i);
        entry->setCheckState(0, entry->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

void TInstallfm::ServerlvColumnClick(int column)
{
    if (pListsLocked)
        return;
    QorLib::QorLVSort(ui->Serverlv, ui->Serverlv, column, SortDir1, false, false, 0);
}

void TInstallfm::LocallvColumnClick(int column)
{
    if (pListsLocked)
        return;
    QorLib::QorLVSort(ui->Locallv, ui->Locallv, column, SortDir2, false, false, 0);
}

void TInstallfm::ClosebtnClick()
{
    close();
}

void TInstallfm::FormActivate()
{
    if (!FormResizer && AttachFormResizer(this, FormResizer))
        // The placement changed the size before the saved fonts came: scale those too.
        FormResizer->ResizeAll();
}

void TInstallfm::FormResize()
{
    if (FormResizer)
        FormResizer->ResizeAll();
}

void TInstallfm::FormClose()
{
    Timer1->stop();
    newobj.reset();
    // Without the resizer the saved placement was never applied; saving would overwrite it.
    if (FormResizer)
        SaveFormSettings(this);
}
