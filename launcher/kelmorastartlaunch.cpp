// After the login: the local copies checked against the programs folder, the installer run for
// each one that is missing or older, the redirection file kept in step, and the main program or
// a test build started.

#include "kelmorastartu.h"

#include "common/hold/programhold.h"

#include "common/lib/platform/qorplatform.h"
#include "common/lib/qoranswering.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qortext.h"
#include "ui_kelmorastartu.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <limits>

namespace {

bool isfile(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

QString quoted(const QString &value)
{
    return QLatin1Char('"') + value + QLatin1Char('"');
}

// A blank or control character splits a word on the receiving side. A double quote cannot be
// carried at all by the splitting rule (it has no escape): such words never get here.
QString wholeword(const QString &word)
{
    for (const QChar c : word) {
        if (c.unicode() <= 32)
            return quoted(word);
    }
    return word;
}

// One look at a file: its last-write time, null when it cannot be read. On a network share every
// look is a round trip, so each time is read once and then compared and logged.
QDateTime readfiletime(const QString &filename)
{
    qint64 size = 0;
    QDateTime time;
    if (QorLib::findfilesizetime(filename, size, time) != 0)
        return QDateTime();
    return time;
}

// A file whose time cannot be read counts as the earliest time.
qint64 timekey(const QDateTime &time)
{
    return time.isValid() ? time.toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
}

qint64 filetime(const QString &filename)
{
    return timekey(readfiletime(filename));
}

QString installername(const QString &localFolder)
{
    return localFolder + QStringLiteral("KelmoraInstaller") + QorLib::Platform::executableSuffix();
}

} // namespace

void TKelmoraStartfm::ShowLaunchpnl()
{
    pChecking = true;
    createprognames();
    ui->Launchpnl->show();
    ui->Statuslab->setText(QStringLiteral("Checking"));
    QCoreApplication::processEvents();
    checklocal(QStringLiteral("Kelmora.exe"));
    LocalProg = LocalExePath + QStringLiteral("Kelmora.exe");
    setlocalfilesfolder();
    Testprog.clear();
    if (Showtestversion) {
        checklocal(QStringLiteral("Kelmora-new.exe"));
        checklocal(QStringLiteral("Kelmora-test.exe"));
        if (isfile(Kelmoranewprog) && isfile(Kelmoratestprog))
            Testprog = filetime(Kelmoratestprog) > filetime(Kelmoranewprog) ? Kelmoratestprog
                                                                             : Kelmoranewprog;
        ui->Newbtn->setVisible(isfile(Testprog));
    }
    checklocal(QStringLiteral("dbxmys.dll"));
    checklocal(QStringLiteral("libmysql.dll"));
    ui->Statuslab->clear();
    const bool canstart = isfile(Kelmoraprog);
    ui->Startbtn->setVisible(canstart);
    // A start request disables both start buttons for the rest of the run.
    ui->Startbtn->setEnabled(canstart && !pStartRequested);
    pChecking = false;
    // Users with a test version choose by clicking; with the log shown the user reads first; a
    // window closed during the check starts nothing.
    if (!Showtestversion && ui->Startbtn->isEnabled() && ui->Memo1->isHidden() && isVisible())
        StartTimer->start();
}

void TKelmoraStartfm::checklocal(const QString &progname)
{
    const QString local = LocalExePath + progname;
    const QString servercopy = programsfolder() + progname;
    log(QStringLiteral("Local ") + local);
    log(QStringLiteral("Server ") + servercopy);
    bool copy = false;
    const bool present = isfile(local);
    // One look at the server's copy answers both whether it is there and how new it is; it takes
    // round trips, and the window keeps answering meanwhile.
    const QDateTime servertime = QorLib::answered([&] { return readfiletime(servercopy); });
    if (present) {
        const QDateTime localtime = readfiletime(local);
        copy = timekey(servertime) > timekey(localtime);
        log(QorLib::DateTimeToStr(localtime) + QLatin1Char(' ')
            + QorLib::DateTimeToStr(servertime) + QLatin1Char(' ') + QorLib::boolstr(copy));
    } else {
        copy = servertime.isValid();
        log(QStringLiteral("Server app exists ") + QorLib::boolstr(copy));
    }
    // A hold keeps an older local build from being replaced; with no local copy there is
    // nothing to keep, and the program could not start at all.
    if (!copy || (present && isheld(progname, servertime)))
        return;
    if (!present)
        logmissingheld(progname);
    ui->Statuslab->setText(QStringLiteral("Downloading ") + progname);
    log(ui->Statuslab->text());
    QCoreApplication::processEvents();
    const QString server = ui->Foldered->text();
    runinstaller(QStringLiteral("Install=") + progname + QStringLiteral(" SERVER=") + quoted(server)
                     + QStringLiteral(" LOCAL=") + quoted(LocalExePath),
                 {server, LocalExePath});
    ui->Statuslab->clear();
    QCoreApplication::processEvents();
}

// A program rolled back in the local folder stays at that build until the server has one newer
// than the build it was rolled back from. A damaged hold file holds nothing.
bool TKelmoraStartfm::isheld(const QString &progname, const QDateTime &servertime)
{
    QList<Kelmora::THold> holds;
    QString damage;
    if (!Kelmora::readholds(LocalExePath, holds, damage)) {
        log(QStringLiteral("Damaged hold file, nothing held: ") + damage);
        return false;
    }
    const QDateTime from = Kelmora::heldfrom(holds, progname);
    if (!from.isValid())
        return false;
    if (timekey(servertime) > timekey(from)) {
        log(QStringLiteral("Held ") + progname + QStringLiteral(" released: the server's build is newer than ")
            + QorLib::DateTimeToStr(from.toLocalTime()));
        return false;
    }
    log(QStringLiteral("Held ") + progname + QStringLiteral(": not installed until the server has a build newer than ")
        + QorLib::DateTimeToStr(from.toLocalTime()));
    return true;
}

void TKelmoraStartfm::logmissingheld(const QString &progname)
{
    QList<Kelmora::THold> holds;
    QString damage;
    if (Kelmora::readholds(LocalExePath, holds, damage)
        && Kelmora::heldfrom(holds, progname).isValid())
        log(QStringLiteral("Held ") + progname
            + QStringLiteral(", but the local copy is missing: installed from the server"));
}

void TKelmoraStartfm::setlocalfilesfolder()
{
    const QString filesfolder = ui->Datafoldered->text();
    if (filesfolder.isEmpty()
        || !QorLib::answered([&] { return QFileInfo(filesfolder).isDir(); }))
        return;
    const QString localfiles = LocalExePath + QStringLiteral("files");
    const QString redirection = QorLib::addtrailing(localfiles) + QStringLiteral("filesdir.txt");
    QStringList lines;
    QorLib::LoadLinesFromFile(lines, redirection);
    const QString current = lines.isEmpty() ? QString() : lines.first();
    if (current.compare(filesfolder, Qt::CaseInsensitive) == 0)
        return;
    log(QStringLiteral("Local folder:") + localfiles);
    log(QStringLiteral("Local name:") + redirection);
    log(QStringLiteral("Download filesdir"));
    runinstaller(QStringLiteral("Filesdircontents=") + quoted(filesfolder)
                     + QStringLiteral(" Filesdirname=") + quoted(redirection),
                 {filesfolder, redirection});
}

// The installer runs with administrator rights: only the copy beside the launcher is trusted,
// never one found by a search that starts in the current folder.
void TKelmoraStartfm::runinstaller(const QString &commandline, const QStringList &quotedvalues)
{
    // The check lets window messages run, so the user may have closed the window meanwhile.
    if (!isVisible()) {
        log(QStringLiteral("Window closed, installer not run"));
        return;
    }
    const QString installer = installername(LocalExePath);
    if (!isfile(installer)) {
        log(QStringLiteral("Missing installer ") + installer);
        return;
    }
    // A quote inside a folder would end its quoted value early and let the rest of the name
    // pass to the elevated installer as parameters of its own.
    for (const QString &value : quotedvalues) {
        if (value.contains(QLatin1Char('"'))) {
            log(QStringLiteral("Double quote in a folder name, installer not run: ") + value);
            return;
        }
    }
    log(installer + QLatin1Char(' ') + commandline);
    if (!QorLib::SimpleStartAppandWait(installer, commandline))
        log(QStringLiteral("Cannot start ") + installer);
}

QString TKelmoraStartfm::passedparameters()
{
    QStringList words;
    for (const QString &word : pParams) {
        // It would break the command line and move the user's words out of their place.
        if (word.contains(QLatin1Char('"'))) {
            log(QStringLiteral("Parameter left out, it holds a double quote: ") + word);
            continue;
        }
        words.append(wholeword(word));
    }
    return words.join(QLatin1Char(' '));
}

QString TKelmoraStartfm::mainprogramcommandline()
{
    return passedparameters() + QStringLiteral(" User=") + wholeword(ui->Userlabed->text())
           + QStringLiteral(" Password=") + wholeword(ui->Passworded->text());
}

void TKelmoraStartfm::Disablebuttons()
{
    pStartRequested = true;
    ui->Startbtn->setEnabled(false);
    ui->Newbtn->setEnabled(false);
}

// Only as a program: opened as a document it would run without the user's words.
void TKelmoraStartfm::startprogram(const QString &app)
{
    quint32 code = 0;
    pStarted = QorLib::StartProgram(app, mainprogramcommandline(), code);
    if (!pStarted) {
        const QString reason = QorLib::Platform::errorDescription(int(code));
        ui->Statuslab->setText(QStringLiteral("Cannot start ") + QorLib::extractfilenameonly(app)
                               + QStringLiteral(" (") + reason + QLatin1Char(')'));
        log(QStringLiteral("Cannot start ") + app + QStringLiteral(": ") + reason);
    }
    Closetimer->start();
}

void TKelmoraStartfm::StartbtnClick()
{
    // The automatic start arrives here too; a start already requested disabled the button.
    if (!ui->Startbtn->isEnabled())
        return;
    Disablebuttons();
    ui->Statuslab->setText(QStringLiteral("Starting ") + QorLib::extractfilenameonly(LocalProg));
    QCoreApplication::processEvents();
    setWindowTitle(LocalProg);
    startprogram(LocalProg);
}

void TKelmoraStartfm::NewbtnClick()
{
    Disablebuttons();
    ui->Statuslab->setText(QStringLiteral("Starting ") + QorLib::extractfilenameonly(Testprog));
    QCoreApplication::processEvents();
    startprogram(Testprog);
}

void TKelmoraStartfm::StartTimerTimer()
{
    StartTimer->stop();
    QCoreApplication::processEvents();
    StartbtnClick();
}

void TKelmoraStartfm::ClosetimerTimer()
{
    Closetimer->stop();
    QCoreApplication::processEvents();
    // The window stays while the user works on the settings or reads the log, and after a
    // failed start so that its message can be read.
    if (!pStarted || !ui->Locationpnl->isHidden() || !ui->Memo1->isHidden())
        return;
    close();
}
