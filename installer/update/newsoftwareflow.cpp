/*
 * Runs one web update of a local folder: `TWebUpdate::prepare` checks the service address and
 * certificates, `check` asks the shared `tnewsoftware` which programs have newer builds, and
 * `install` downloads each one into a staging folder, stamps it with its build time and installs
 * it. Each outcome goes into the public lists `Installed`, `Failures` and `Warnings`, which the
 * caller reads once `install` returns. `runwebupdate` drives the same sequence for the unattended
 * job. It first validates the job's words, then turns the lists into printed lines and an exit
 * code. `tnewsoftware` carries the error text of its calls in `errorstr`, which each step reads
 * right after its call.
 */
#include "newsoftwareflow.h"

#include "common/lib/qorfiles.h"
#include "common/lib/qortext.h"
#include "common/net/qornettls.h"
#include "installer/install/installerparams.h"
#include "installer/install/programinstall.h"
#include "installer/soap/soapclient.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextStream>

#include <cstdio>

namespace Kelmora {

TWebUpdate::TWebUpdate(tnewsoftware &aNews, const QString &aLocalFolder, const QString &aReportTo)
    : pNews(aNews)
    , pLocal(QorLib::addtrailing(aLocalFolder))
    , pReportTo(aReportTo)
{
}

bool TWebUpdate::prepare(const TUpdateSettings &aSettings, QString &aError)
{
    // The service's password and the builds never travel in the clear.
    if (!aSettings.endpoint().startsWith(QLatin1String("https://"))) {
        aError = QStringLiteral("The web update needs HTTPS, and this computer's TLS library could "
                                "not be loaded: nothing was checked or downloaded");
        return false;
    }
    // An empty CAFile means no extra certificates and is accepted. Otherwise trustextracafile must
    // succeed, and its error text is wrapped below with the certificate file and the settings file
    // that named it.
    if (aSettings.CAFile.isEmpty() || QorNet::trustextracafile(aSettings.CAFile, aError))
        return true;
    aError = QStringLiteral("Cannot use the certificates of ") + aSettings.CAFile
        + QStringLiteral(" (CAFile in ") + TUpdateSettings::settingsfile()
        + QStringLiteral("): ") + aError;
    return false;
}

QStringList TWebUpdate::checkpaths(const QString &aLocalFolder, const QStringList &aNames)
{
    const QString local = QorLib::addtrailing(aLocalFolder);
    // Only the first ".progstxt" file by name is used, and aNames is then ignored: with
    // "a.progstxt" and "b.progstxt" present the result is just the path of "a.progstxt". With no
    // list and no names the result is empty.
    const QStringList lists
        = QDir(local).entryList({ QStringLiteral("*.progstxt") }, QDir::Files, QDir::Name);
    if (!lists.isEmpty())
        return { local + lists.first() };
    QStringList paths;
    for (const QString &name : aNames)
        paths.append(local + name);
    return paths;
}

QStringList TWebUpdate::check(const QStringList &aPaths, QLabel &aLabel)
{
    QStringList newer;
    for (const QString &path : aPaths) {
        // toinstalllist and errorstr are read right after the call for this path, so each failure
        // is labelled with the file name of the path that caused it.
        pNews.checknewsoftware(path, QString(), aLabel);
        newer += pNews.toinstalllist;
        if (!pNews.errorstr.isEmpty())
            Failures.append(QFileInfo(path).fileName() + QStringLiteral(": ") + pNews.errorstr);
    }
    // Identical records reached through different paths are kept once, so that build is installed
    // only once.
    newer.removeDuplicates();
    return newer;
}

bool TWebUpdate::install(const QStringList &aRecords, QLabel &aLabel)
{
    // One failed program does not stop the rest: the result is false if any failed, and true for
    // an empty aRecords.
    bool all = true;
    for (const QString &record : aRecords) {
        const QString name = QorLib::findnamepart(record);
        aLabel.setText(name);
        if (installone(name, recordtime(record)))
            Installed.append(describerecord(record));
        else
            all = false;
    }
    aLabel.clear();
    return all;
}

// The build goes through a staging folder; the live one is replaced only once it verified. It
// takes the server build's time, so that the launcher's comparison with the share stays right.
bool TWebUpdate::installone(const QString &aName, const QDateTime &aBuilt)
{
    const QString staging = pNews.stagingfolder(pLocal);
    const QString staged = QorLib::addtrailing(staging) + aName;
    // The download counts as done when the staged file exists, even if the e-mail report about it
    // threw.
    const bool got = reported(
        [&] { return pNews.getnewsoftware(staging, aName, QString(), QString(), QString()); },
        [&] { return QFileInfo::exists(staged); });
    if (!got) {
        Failures.append(aName + QStringLiteral(": ") + pNews.errorstr);
        return false;
    }
    // The stamp comes before installing so the installed copy carries the server's build time.
    // errorstr is cleared so that a failure below shows the install step's text, not the
    // download's.
    stamp(staged, aBuilt);
    pNews.errorstr.clear();
    const bool installed = reported(
        [&] {
            return pNews.installnewsoftware(staging, pLocal, aName, pReportTo,
                QStringLiteral("Web update of ") + pLocal, QString());
        },
        [&] { return !QFileInfo::exists(staged); });
    // A step that returns true but leaves the staged build behind still fails. The staged build
    // and its ".minisig" file are removed so neither stays in the staging folder.
    if (!installed || QFileInfo::exists(staged)) {
        Failures.append(aName + QStringLiteral(": ") + pNews.errorstr);
        QFile::remove(staged);
        QFile::remove(staged + QStringLiteral(".minisig"));
        return false;
    }
    return true;
}

// A report that cannot be sent does not undo the step, and is no failure of it: `aDone` tells
// whether the step itself was done.
bool TWebUpdate::reported(const std::function<bool()> &aStep, const std::function<bool()> &aDone)
{
    // Only ESOAPError is caught; any other exception passes to the caller. The warning records the
    // unsent report, and aDone decides the step's result from what is on disk.
    try {
        return aStep();
    } catch (const ESOAPError &e) {
        Warnings.append(QStringLiteral("The e-mail report could not be sent: ") + e.Message());
        return aDone();
    }
}

QDateTime TWebUpdate::recordtime(const QString &aRecord)
{
    QStringList fields;
    // The record's value part is split at '|'; its second field (index 1) is the build time, and
    // fields.value(1) is an empty string when there are fewer than two fields.
    QorLib::splitcsv(QorLib::findvaluepart(aRecord), &fields, QLatin1Char('|'));
    return QorLib::ddmmyyyyhhmmsstodt(fields.value(1));
}

void TWebUpdate::stamp(const QString &aFile, const QDateTime &aTime)
{
    // An invalid time leaves the file with its own modification time.
    if (!aTime.isValid())
        return;
    QFile file(aFile);
    // setFileTime needs an open file; ReadWrite keeps the contents, and a file that cannot be
    // opened keeps its time without any error.
    if (file.open(QIODevice::ReadWrite))
        file.setFileTime(aTime, QFileDevice::FileModificationTime);
}

QString describerecord(const QString &aRecord)
{
    QStringList fields;
    // Uses the same second '|' field as recordtime: name "a.exe" with value "x|t" gives "a.exe
    // (t)".
    QorLib::splitcsv(QorLib::findvaluepart(aRecord), &fields, QLatin1Char('|'));
    return QorLib::findnamepart(aRecord) + QStringLiteral(" (") + fields.value(1)
        + QLatin1Char(')');
}

namespace {

QTextStream &out()
{
    // One stream for the whole process keeps writes in order; each Qt::endl flushes the line.
    static QTextStream stream(stdout);
    return stream;
}

void warnonstderr(const QString &aMessage)
{
    QTextStream(stderr) << aMessage << Qt::endl;
}

// Names are matched with their letter case, as the file system does: a near miss is named.
QString missingProgram(const QString &aLocal, const QString &aName)
{
    QString message = QStringLiteral("No program ") + aName + QStringLiteral(" in ") + aLocal;
    // Every entry equal to aName when case is ignored is named: asked for "setup.exe" where
    // "Setup.exe" exists, the message adds "(there is Setup.exe: ...)".
    for (const QString &there : QDir(aLocal).entryList(QDir::Files))
        if (there.compare(aName, Qt::CaseInsensitive) == 0)
            message += QStringLiteral(" (there is ") + there + QStringLiteral(": names count with their letter case)");
    return message;
}

// Empty when the job names something real: a program in the local folder, or a list that can be
// read and names at least one; programs a list names that are not there come back as warnings.
QString namedProblem(const QString &aLocal, const QString &aWhat, QStringList &aWarnings)
{
    const QString path = QorLib::addtrailing(aLocal) + aWhat;
    // A name that is missing, or is not a regular file, stops the job before any network use.
    if (!QFileInfo(path).isFile())
        return missingProgram(aLocal, aWhat) + QStringLiteral(": nothing was checked");
    // The suffix is compared ignoring case; any other file is a single program and is accepted as
    // it is.
    if (QFileInfo(path).suffix().compare(QLatin1String("progstxt"), Qt::CaseInsensitive) != 0)
        return QString();
    QFile list(path);
    // The list is opened only to test that it can be read and to report the open error; its lines
    // are loaded afterwards.
    if (!list.open(QIODevice::ReadOnly | QIODevice::Text))
        return QStringLiteral("Cannot read the list ") + path + QStringLiteral(": ")
            + list.errorString() + QStringLiteral(": nothing was checked");
    list.close();
    QStringList names;
    QorLib::LoadLinesFromFile(names, path);
    int found = 0;
    // Example: a list of three names with one present returns an empty problem and two warnings,
    // each prefixed with the list's name.
    for (QString name : names) {
        name = name.trimmed();
        if (name.isEmpty())
            continue;
        if (QFileInfo(QorLib::addtrailing(aLocal) + name).isFile())
            ++found;
        else
            aWarnings.append(aWhat + QStringLiteral(": ") + missingProgram(aLocal, name));
    }
    return found > 0 ? QString()
                     : QStringLiteral("The list ") + path
            + QStringLiteral(" names no program of the local folder: nothing was checked");
}

} // namespace

int runwebupdate(const QStringList &aWords, const QString &aOwnFolder)
{
    const QString local = localfolderfrom(aWords, aOwnFolder);
    const QString what = paramvalue(aWords, QStringLiteral("WEBUPDATE"));
    // Every local check runs before the settings are read or the network is used, and each one
    // ends the job with its own exit code.
    if (!QFileInfo(local).isDir()) {
        warnonstderr(QStringLiteral("Missing local folder ") + local);
        return ExitFolderMissing;
    }
    // A name in the local folder: the check's folder is the one the builds go into.
    if (!isplainfilename(what)) {
        warnonstderr(QStringLiteral("Not a program file name: \"") + what + QLatin1Char('"'));
        return ExitRefused;
    }
    QStringList notThere;
    if (const QString problem = namedProblem(local, what, notThere); !problem.isEmpty()) {
        warnonstderr(problem);
        return ExitFailed;
    }
    for (const QString &warning : notThere)
        warnonstderr(warning);
    const TUpdateSettings settings = TUpdateSettings::read();
    QString error;
    if (!TWebUpdate::prepare(settings, error)) {
        warnonstderr(error);
        return ExitFailed;
    }
    tnewsoftware news(settings, warnonstderr);
    TWebUpdate update(news, local, settings.ReportTo);
    // The label is never shown; check and install need one to write their progress to.
    QLabel label;
    const QString path = QorLib::addtrailing(local) + what;
    out() << "Checking " << what << " in " << local << " against " << settings.endpoint()
          << Qt::endl;
    const QStringList newer = update.check({ path }, label);
    // "Nothing newer" is printed only when the check also had no failures, so a failed check is
    // not reported as up to date.
    if (newer.isEmpty() && update.Failures.isEmpty())
        out() << "Nothing newer on the web site" << Qt::endl;
    update.install(newer, label);
    for (const QString &done : update.Installed)
        out() << "Installed " << done << Qt::endl;
    for (const QString &warning : update.Warnings)
        warnonstderr(warning);
    for (const QString &failure : update.Failures)
        warnonstderr(failure);
    // Only Failures change the exit code; warnings about missing listed programs or unsent reports
    // still end in ExitDone.
    return update.Failures.isEmpty() ? ExitDone : ExitFailed;
}

} // namespace Kelmora
