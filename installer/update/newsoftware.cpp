// The check, the download and the install of newer builds, and the updater's own flow.
#include "newsoftware.h"

#include "common/crypto/qorsignature.h"
#include "common/dialogs/qormessages.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qorparams.h"
#include "common/lib/qortext.h"
#include "common/net/qorpost.h"
#include "installer/install/helperwords.h"
#include "installer/install/privilegedjobs.h"
#include "installer/install/programinstall.h"
#include "installer/soap/iprocessor.h"
#include "installer/soap/isimple_processor.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScopeGuard>
#include <QTemporaryDir>

namespace Kelmora {

namespace {

// Used by getnewsoftware when no web folder is given.
const QString DefaultDownloadFolder = QStringLiteral("/html/downloads/");
// The signature keeps the build's name plus this suffix, both on the web site and beside the build
// on disk.
const QString SignatureSuffix = QStringLiteral(".minisig");

// Processing events lets the label repaint while the caller goes on with blocking work.
void say(QLabel &label, const QString &text)
{
    label.setText(text);
    QCoreApplication::processEvents();
}

bool exists(const QString &file)
{
    return QFileInfo::exists(file);
}

bool isprogramlist(const QString &exepath)
{
    return QFileInfo(exepath).suffix().compare(QLatin1String("progstxt"), Qt::CaseInsensitive) == 0;
}

// A plain program path gives just its file name. A file ending in progstxt, in any case, gives one
// program name per line.
QStringList programnames(const QString &exepath)
{
    if (!isprogramlist(exepath))
        return { QFileInfo(exepath).fileName() };
    QStringList names;
    QorLib::LoadLinesFromFile(names, exepath);
    return names;
}

} // namespace

tnewsoftware::tnewsoftware()
    : tnewsoftware(TUpdateSettings::read())
{
}

tnewsoftware::~tnewsoftware() = default;

// pWarner is declared before pUnattended, so the flag sees the warner passed in. It must be read
// before the default warner is set below, after which pWarner is always set.
tnewsoftware::tnewsoftware(const TUpdateSettings &aSettings, Warner aWarner)
    : pSettings(aSettings)
    , pWarner(std::move(aWarner))
    , pUnattended(bool(pWarner))
{
    if (!pWarner)
        pWarner = [](const QString &message) { QorLib::ShowWarning(message, QString()); };
}

QString tnewsoftware::callservice(TServiceCall aCall, const QString &aRequest) const
{
    const QString endpoint = pSettings.endpoint();
    const bool check = aCall == TServiceCall::CheckFiles;
    // The client is chosen by the endpoint: casepos finding "Simple" past position 0 selects the
    // simple processor. Both clients offer the same two calls.
    if (QorLib::casepos(QStringLiteral("Simple"), endpoint) > 0) {
        const ISimple_ProcessorRef service = GetISimple_Processor(false, endpoint);
        return check ? service->doGetFileData(aRequest) : service->doSendEmail(aRequest);
    }
    const IProcessorRef service = GetIProcessor(false, endpoint);
    return check ? service->doGetFileData(aRequest) : service->doSendEmail(aRequest);
}

bool tnewsoftware::checknewsoftware(
    const QString &exepath, const QString &aWebFolder, QLabel &alabel)
{
    // Both are cleared first, so the result and any error come from this call alone. It returns
    // true when at least one record was listed.
    errorstr.clear();
    toinstalllist.clear();
    const QString webFolder = aWebFolder.isEmpty() ? pSettings.WebFolder : aWebFolder;
    const QString localFolder = QorLib::addtrailing(QFileInfo(exepath).path());
    const QStringList names = programnames(exepath);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // The count starts at 0, so for three names the label reads "0 of 3", "1 of 3", "2 of 3".
        tell(alabel,
            QStringLiteral("Calling Web Service ") + QString::number(i) + QStringLiteral(" of ")
                + QString::number(names.size()));
        checkone(localFolder, webFolder, names.at(i), alabel);
    }
    alabel.clear();
    return !toinstalllist.isEmpty();
}

void tnewsoftware::checkone(
    const QString &localFolder, const QString &webFolder, const QString &name, QLabel &alabel)
{
    // The folder gets a trailing backslash before the program name. The whole request goes through
    // encoderequest.
    const QString request = encoderequest(requestcode() + QStringLiteral("&Folder=")
        + QorLib::addtrailing(webFolder, QStringLiteral("\\")) + name);
    try {
        QString reply = decodereply(callservice(TServiceCall::CheckFiles, request));
        // Quotes in the decoded reply are turned into line breaks, so each record is split out as
        // its own line below.
        reply.replace(QLatin1Char('"'), QLatin1Char('\n'));
        if (QorLib::FindRunTimeParameter(QStringLiteral("DEBUG")))
            showdebug(QStringLiteral("Folder=") + localFolder + QStringLiteral("\r\n") + request
                + QStringLiteral("\r\ngf=") + reply.left(500));
        for (const QString &line : reply.split(QLatin1Char('\n')))
            listifnewer(localFolder, name, line, alabel);
    } catch (const ESOAPError &e) {
        errorstr = QStringLiteral("Error:") + e.Message();
    } catch (const QorLib::EConvertError &e) {
        errorstr = QStringLiteral("Error:") + e.Message();
    }
}

// Only the program asked about counts: one reply must not replace another program, such as the
// updater that runs with rights. A plain name keeps the install inside the local folder.
void tnewsoftware::listifnewer(
    const QString &localFolder, const QString &asked, const QString &line, QLabel &alabel)
{
    // Each record is a name=value line. It is shown even when its name is empty, and such a line
    // is then skipped.
    const QString name = QorLib::findnamepart(line);
    const QString value = QorLib::findvaluepart(line);
    say(alabel, name + QLatin1Char('=') + value);
    if (name.isEmpty())
        return;
    if (name != asked) {
        const QString ignored = QStringLiteral("Ignored a reply record for ") + name
            + QStringLiteral(", which was not asked about (asked: ") + asked + QLatin1Char(')');
        logtoboth({ ignored });
        if (pUnattended)
            pWarner(ignored);
        return;
    }
    QStringList fields;
    // The value holds '|'-separated fields. Field 1 is the server build time as ddmmyyyyhhmmss, so
    // fewer than two fields gives nothing to compare.
    QorLib::splitcsv(value, &fields, QLatin1Char('|'));
    const QString local = localFolder + name;
    // A program missing from the local folder is never offered, and a name that is not a plain
    // file name is refused.
    if (fields.size() < 2 || !isplainfilename(name) || !exists(local))
        return;
    const QDateTime serverBuild = QorLib::ddmmyyyyhhmmsstodt(fields.at(1));
    // Listed only when the local file is older than the server build. While RunninginIDE is true,
    // every record that passes the checks above is listed.
    if (QFileInfo(local).lastModified() >= serverBuild && !QorLib::RunninginIDE())
        return;
    // The whole reply line is kept, not only the name.
    toinstalllist.append(line);
}

bool tnewsoftware::getnewsoftware(const QString &exefolder, const QString &exename,
    const QString &webfolder, const QString &emailto, const QString &emailnotes)
{
    QorLib::cursorbusy();
    // Also when the e-mail report raises its error.
    const auto normal = qScopeGuard([] { QorLib::cursornormal(); });
    // The scope guard sets the cursor back on every return after this point.
    const QString target = QorLib::addtrailing(exefolder) + exename;
    const QString folder = webfolder.isEmpty() ? DefaultDownloadFolder : webfolder;
    const QString temp = tempdownload();
    // reportfailure sets errorstr here, before the clear below.
    if (temp.isEmpty()) {
        reportfailure(QStringLiteral("Cannot make a download folder in ") + QorLib::MyDocumentsPath());
        return false;
    }
    QDir().mkpath(exefolder);
    errorstr.clear();
    // Because of the short-circuit, the signature is fetched only when the build came down.
    bool result = download(pSettings.downloadurl(folder, exename), temp)
        && downloadsignature(pSettings.downloadurl(folder, exename + SignatureSuffix), exename,
            temp + SignatureSuffix);
    // Only a whole download takes the place of what the folder holds.
    if (result) {
        QDir().mkpath(exefolder);
        // The signature is moved only after the build is in place. Any failure leaves result
        // false.
        result = putinplace(temp, target) && putinplace(temp + SignatureSuffix, target + SignatureSuffix);
    }
    // The temporary build and signature are deleted whatever the outcome.
    QorLib::deletefile(temp);
    QorLib::deletefile(temp + SignatureSuffix);
    if (!result)
        lognotupdated(exename);
    if (!emailto.isEmpty()) {
        // The second line carries errorstr when any step failed, else where the build was placed.
        QStringList body { QFileInfo(exename).fileName() + QStringLiteral(" was downloaded"),
            errorstr.isEmpty() ? QStringLiteral("and placed in ") + target : errorstr, QString(),
            emailnotes };
        sendreport(QString(), emailto, QStringLiteral("Software Download"), body);
    }
    if (AProgressbar)
        AProgressbar->setValue(0);
    return result;
}

bool tnewsoftware::download(const QString &url, const QString &tempFile)
{
    // A leftover temp file that cannot be deleted stops the download, so an old file is never
    // taken for the new one.
    QorLib::deletefile(tempFile);
    if (exists(tempFile)) {
        reportfailure(QStringLiteral("Cannot delete file:") + tempFile);
        return false;
    }
    if (AProgressbar) {
        AProgressbar->show();
        AProgressbar->setMinimum(0);
        AProgressbar->setValue(0);
    }
    const auto post = AProgressbar ? std::make_unique<TQorPost>(AProgressbar)
                                   : std::make_unique<TQorPost>();
    // MaxDownloadBytes caps the build's size.
    post->setMaxFileSize(pSettings.MaxDownloadBytes);
    if (post->GetFile(url, tempFile))
        return true;
    reportfailure(QStringLiteral("Cannot download ") + QorLib::shownaddress(url) + QStringLiteral(": ")
        + post->ReportError());
    return false;
}

// A build without its signature is of no use: it would be refused at the install.
bool tnewsoftware::downloadsignature(
    const QString &url, const QString &exename, const QString &tempFile)
{
    const auto post = std::make_unique<TQorPost>();
    // Signatures are capped at 64 KiB. installwithrights reads the same amount.
    post->setMaxFileSize(64 * 1024);
    QorLib::deletefile(tempFile);
    if (post->GetFile(url, tempFile))
        return true;
    reportfailure(QStringLiteral("The web site has no signature for ") + exename
        + QStringLiteral(", so it is not installed (") + QorLib::shownaddress(url) + QStringLiteral(": ")
        + post->ReportError() + QLatin1Char(')'));
    return false;
}

bool tnewsoftware::putinplace(const QString &tempFile, const QString &target)
{
    const int code = QorLib::movefilebycopy(tempFile, target);
    // Success needs both a zero code from the move and the target being there.
    if (exists(target) && code == 0)
        return true;
    reportfailure(QStringLiteral("Cannot save downloaded file:") + target + QStringLiteral("\r\n")
        + tempFile + QStringLiteral("\r\n") + QString::number(code));
    return false;
}

void tnewsoftware::reportfailure(const QString &aMessage)
{
    // errorstr keeps only the latest failure, and the warner shows each one.
    errorstr = aMessage;
    pWarner(aMessage);
}

bool tnewsoftware::verified(const QString &file)
{
    const QorLib::TSignatureResult check
        = QorLib::verifysignature(file, file + SignatureSuffix, pSettings.SigningKey);
    if (check.good())
        return true;
    reportfailure(check.message);
    return false;
}

// A build replaces the live one only when it was signed for its name, later than the live one.
bool tnewsoftware::verifiedbuild(const QString &downloaded, const QString &live)
{
    const QorLib::TSignatureResult check = QorLib::verifybuild(downloaded,
        downloaded + SignatureSuffix, pSettings.SigningKey, QFileInfo(live).fileName(),
        live + SignatureSuffix);
    if (check.good())
        return true;
    reportfailure(check.message);
    return false;
}

void tnewsoftware::tell(QLabel &aLabel, const QString &aText) const
{
    // The text is run through Wording when that is set, else shown as written.
    say(aLabel, Wording ? Wording(aText) : aText);
}

// A job without a window has no one to close a message box: the text goes to its error output.
void tnewsoftware::showdebug(const QString &aText) const
{
    if (pUnattended)
        pWarner(aText);
    else
        QorLib::QorShowMessage(aText, 0, QString());
}

// Both logs hold every outcome, a refusal too, and why.
void tnewsoftware::lognotupdated(const QString &exename)
{
    // Three lines: time and local IP, the program with errorstr as the reason, then a blank
    // separator.
    logtoboth({ QorLib::DateTimeToStr(QDateTime::currentDateTime()) + QLatin1Char(' ')
            + QorLib::findlocalip(),
        QStringLiteral("Not updated ") + QFileInfo(exename).fileName() + QStringLiteral(": ")
            + errorstr,
        QString() });
}

bool tnewsoftware::installnewsoftware(const QString &downloadfolder, const QString &livefolder,
    const QString &exename, const QString &emailname, const QString &emailbody,
    const QString &sitename)
{
    Q_UNUSED(sitename)
    const QString downloaded = QorLib::addtrailing(downloadfolder) + exename;
    const QString live = QorLib::addtrailing(livefolder);
    // With no downloaded build there is nothing to install, which counts as success.
    if (!exists(downloaded))
        return true;
    if (!verifiedbuild(downloaded, live + exename)) {
        lognotupdated(exename);
        return false;
    }
    if (!installwithrights(downloaded, live, exename)) {
        lognotupdated(exename);
        return false;
    }
    QorLib::deletefile(downloaded);
    QorLib::deletefile(downloaded + SignatureSuffix);
    // A build that installed but whose download could not be removed still returns false.
    const bool result = !exists(downloaded);
    if (result && !emailname.isEmpty()) {
        QStringList body { QStringLiteral("The following was updated ")
                + QFileInfo(exename).fileName(),
            QString() };
        QStringList entries;
        // The caller's notes follow the header and a blank line, one '|'-separated entry per line.
        QorLib::splitcsv(emailbody, &entries, QLatin1Char('|'));
        body += entries;
        sendreport(QStringLiteral(" Install Software"), emailname,
            QStringLiteral("Software Installation"), body);
    }
    // Logged once the install itself succeeded, whatever the clean-up gave.
    logtoboth({ QorLib::DateTimeToStr(QDateTime::currentDateTime()) + QLatin1Char(' ')
            + QorLib::findlocalip(),
        QStringLiteral("Updated ") + QFileInfo(exename).fileName(), emailbody, QString() });
    return result;
}

// Where the live folder is root's, the privileged helper takes the build and its signature and
// verifies them again itself before anything is installed.
bool tnewsoftware::installwithrights(
    const QString &downloaded, const QString &live, const QString &exename)
{
    if (needshelper(live)) {
        QFile signature(downloaded + SignatureSuffix);
        // The helper receives the download's modification time in seconds after
        // Helper::ModifiedWord and a newline, then the signature bytes. If the signature cannot be
        // opened, it receives no signature bytes.
        const QByteArray head = Helper::ModifiedWord
            + QByteArray::number(QFileInfo(downloaded).lastModified().toSecsSinceEpoch()) + '\n'
            + (signature.open(QIODevice::ReadOnly) ? signature.read(64 * 1024) : QByteArray());
        const TJobOutcome outcome = runhelper(live,
            { Helper::UpdateAction, Helper::WebUpdateJob, exename }, {}, head, downloaded);
        if (!outcome.done())
            reportfailure(outcome.message);
        return outcome.done();
    }
    QString message;
    // Installs from the download's own folder into the live one. The message explains any failure.
    if (!installprogram(QFileInfo(downloaded).path(), live, exename, message)) {
        reportfailure(message);
        return false;
    }
    // The signature goes with the build, so that the updater can be checked again before it runs.
    QorLib::copyfilereplace(downloaded + SignatureSuffix, live + exename + SignatureSuffix);
    return true;
}

// Each run downloads into a folder of its own, made exclusively and removed with the run: two
// runs at once (two users' launchers, a scheduled job and the window) never share a file.
QString tnewsoftware::tempdownload()
{
    // Made once for this object and reused by later downloads. It returns empty when the folder
    // could not be made.
    if (!pDownloads)
        pDownloads = std::make_unique<QTemporaryDir>(
            QorLib::MyDocumentsPath() + QStringLiteral("__TMPQorInstall-XXXXXX"));
    return pDownloads->isValid() ? pDownloads->filePath(QStringLiteral("__TMPQorInstall.tmp")) : QString();
}

QString tnewsoftware::stagingfolder(const QString &livefolder)
{
    // The "new" subfolder of the live folder when this run can write there. Otherwise a temporary
    // folder that is kept while this object lives.
    if (!needshelper(livefolder))
        return QorLib::addtrailing(livefolder) + QStringLiteral("new");
    if (!pPrivateStaging)
        pPrivateStaging = std::make_unique<QTemporaryDir>();
    return pPrivateStaging->path();
}

void tnewsoftware::CheckInstaller(const QString &ExePath, QLabel &Alab)
{
    const QString folder = QorLib::addtrailing(ExePath);
    try {
        tell(Alab, QStringLiteral("Checking Installer..."));
        const QString updater = folder + updatername();
        // When the updater exists and nothing newer is listed (or the check failed), nothing is
        // downloaded. A missing updater is always downloaded.
        if (exists(updater) && !checknewsoftware(updater, QString(), Alab))
            return;
        tell(Alab, QStringLiteral("Downloading Installer..."));
        const QString newFolder = stagingfolder(folder);
        QDir().mkpath(newFolder);
        // Only what this run downloaded: an updater left in the folder by an earlier run is not it.
        QorLib::deletefile(QorLib::addtrailing(newFolder) + updatername());
        // A failed download has already been reported through reportfailure, so this only clears
        // the label.
        if (!getnewsoftware(newFolder, updatername(), QString(), QString(), QString())) {
            say(Alab, QString());
            return;
        }
        QCoreApplication::processEvents();
        tell(Alab, QStringLiteral("Installing Installer..."));
        // The outcome is not checked here. Failures have been reported and logged by
        // installnewsoftware itself.
        installnewsoftware(newFolder, folder, updatername(), QString(), QString(), QString());
        say(Alab, QString());
    } catch (const ESOAPError &e) {
        // The message of a SOAP error that reaches this point replaces the label's text.
        Alab.setText(e.Message());
    }
}

void tnewsoftware::LaunchInstaller(const QString &ThisProgram, QLabel &Alab)
{
    const QString folder = QorLib::addtrailing(QFileInfo(ThisProgram).path());
    CheckInstaller(folder, Alab);
    const QString updater = folder + updatername();
    // An updater whose signature does not verify is never handed on; the reason was shown by
    // reportfailure.
    if (!verified(updater))
        return;
    // The maker's program runs with administrator rights: only the helper starts it, from a copy
    // it verified itself, and only once an administrator approved.
    const TJobOutcome outcome
        = runhelper(folder, { Helper::ManageAction, Helper::UpdaterJob, ThisProgram });
    if (!outcome.done())
        reportfailure(outcome.message);
}

QString tnewsoftware::logfolder()
{
    // Worked out and created on first use only. Later calls return the remembered folder with a
    // trailing separator.
    if (flogfolder.isEmpty()) {
        flogfolder = QorLib::win32findfilesfolder() + QStringLiteral("logs");
        QDir().mkpath(flogfolder);
    }
    return QorLib::addtrailing(flogfolder);
}

} // namespace Kelmora
