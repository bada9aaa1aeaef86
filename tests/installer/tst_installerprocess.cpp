// The built installer as a real process: unattended installs, the redirection job, and the exit
// codes that tell how they ended.
#include "common/hold/programhold.h"
#include "common/lib/platform/qorplatform.h"
#include "installer/install/installerparams.h"
#include "installerrun.h"
#include "installfixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace InstallFixtures;
using namespace InstallerRun;

namespace {

// Gives the owner every right and gives group and others only read and enter rights. It runs
// before a run as the unprivileged account so that account can reach the test folders, and after a
// run on a folder made read-only so the owner can write it again and the temporary folder can be
// removed.
bool makereadable(const QString &path)
{
    return QFile::setPermissions(path,
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup
            | QFile::ReadOther | QFile::ExeOther);
}

} // namespace

// Starts the built installer as a child process for each case and checks its exit code, its two
// output streams and the files it leaves in the local folder.
class TestInstallerProcess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before every test function and every data row, so each one starts with empty server,
    // local, home and files folders.
    void init();
    void firstInstall();
    void elevenInstallsKeepTenBackups();
    void failedCopyKeepsCurrentProgram_data();
    void failedCopyKeepsCurrentProgram();
    void refusedNameInstallsNothing();
    void unattendedJobEndsWithItsCode_data();
    void unattendedJobEndsWithItsCode();
    void redirectionJob_data();
    void redirectionJob();
    void rollBackJob_data();
    void rollBackJob();
    void concurrentInstallsRotateConsistently();
    void protectedFolderGoesThroughHelper_data();
    void protectedFolderGoesThroughHelper();
    void rootRefusesSettingsOthersMayChange();
    void everyJobSaysHowItEnded_data();
    void everyJobSaysHowItEnded();
    void redirectionFailureSaysWhy_data();
    void redirectionFailureSaysWhy();
    void helpNeedsNoDisplay();
    void unknownParameterIsNamed();

private:
    // The three words a launcher passes for an install; the folders come from the current
    // temporary folder, each with a trailing slash.
    QStringList installwords(const QString &name) const
    {
        return { QStringLiteral("Install=") + name, QStringLiteral("SERVER=") + server(),
            QStringLiteral("LOCAL=") + local() };
    }
    // Every run gets the temporary home folder, which TInstallerRun puts into HOME,
    // XDG_CONFIG_HOME and ALLUSERSPROFILE.
    TInstallerRun installer(const QStringList &words) const
    {
        return TInstallerRun(pDir->filePath(QStringLiteral("home")), words);
    }
    QString server() const { return slash(pDir->path() + QStringLiteral("/server")); }
    QString local() const { return slash(pDir->path() + QStringLiteral("/local")); }

    // Replaced in init, which deletes the previous temporary folder with everything in it.
    std::unique_ptr<QTemporaryDir> pDir;
};

void TestInstallerProcess::init()
{
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
    for (const char *folder : { "server", "local", "home", "files" })
        QVERIFY(QDir(pDir->path()).mkpath(QLatin1String(folder)));
}

void TestInstallerProcess::firstInstall()
{
    QVERIFY(writeprogram(server() + QStringLiteral("Kelmora.exe"), "build 1"));
    const TRunResult run = installer(installwords(QStringLiteral("Kelmora.exe"))).run();
    QVERIFY2(run.finished, qPrintable(run.errors));
    // The local folder holds the program and nothing else: there was no earlier program, so there
    // is no backup, and allnames also lists hidden files, so no lock or temporary file may remain.
    QCOMPARE(run.exitCode, int(Kelmora::ExitDone));
    QCOMPARE(allnames(local()), QStringList { QStringLiteral("Kelmora.exe") });
    QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), QByteArray("build 1"));
}

void TestInstallerProcess::elevenInstallsKeepTenBackups()
{
    const QString name = QStringLiteral("dbxmys.dll");
    QVERIFY(writefile(local() + name, "v0"));
    // Each round's build is a second younger than the one before, with ages from 99 down to 89
    // seconds. Traced through: after round 11 the live file is v11, X01 holds v10 and X10 holds
    // v1, while v0, which would be the eleventh backup, is gone.
    for (int i = 1; i <= 11; ++i) {
        QVERIFY(writeprogram(server() + name, "v" + QByteArray::number(i), 100 - i));
        const TRunResult run = installer(installwords(name)).run();
        QVERIFY2(run.finished && run.exitCode == 0, qPrintable(run.errors));
    }
    QCOMPARE(readfile(local() + name), QByteArray("v11"));
    QStringList expected;
    for (int k = 1; k <= 10; ++k)
        expected.append(QStringLiteral("%1=v%2").arg(k, 2, 10, QLatin1Char('0')).arg(11 - k));
    QCOMPARE(backups(local(), name), expected);
    // Eleven names: the program and its ten backups, and nothing else.
    QCOMPARE(allnames(local()).size(), 11);
}

void TestInstallerProcess::failedCopyKeepsCurrentProgram_data()
{
    QTest::addColumn<bool>("serverFile");
    QTest::addColumn<bool>("readOnlyLocal");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // <server>, <local>: the folders
    // This row writes no server file, so the copy finds nothing; the second row writes one but
    // takes write rights away from the local folder.
    QTest::newRow("missing server file")
        << false << false << int(Kelmora::ExitFailed)
        << QStringLiteral("Install error code:2\nCould not copy Kelmora.exe from <server> to <local>: not on the server");
    // Only the privileged helper changes a folder this run may not write; there is none here.
    QTest::newRow("read-only local folder, no helper")
        << true << true << int(Kelmora::ExitNotAuthorised)
        << QStringLiteral("Nothing was changed in <local>: it needs administrator rights, and the helper "
                          "that asks for them is not installed (<local>kelmora-helper)");
}

// The warning is answered; the current program and its backups stay, nothing is left behind.
void TestInstallerProcess::failedCopyKeepsCurrentProgram()
{
    QFETCH(bool, serverFile);
    QFETCH(bool, readOnlyLocal);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // The placeholders become this run's slash-terminated folders, so the message must name them
    // exactly as the installer was given them.
    said.replace(QStringLiteral("<server>"), server()).replace(QStringLiteral("<local>"), local());
    const QString name = QStringLiteral("Kelmora.exe");
    if (serverFile)
        QVERIFY(writeprogram(server() + name, "new build"));
    QVERIFY(writefile(local() + name, "current"));
    QVERIFY(writefile(local() + name + QStringLiteral(".X01"), "older"));
    // Taken after the program and one backup exist; comparing against it after the run shows that
    // nothing was added, removed or left behind, hidden files included.
    const QStringList before = allnames(local());

    TInstallerRun run = installer(installwords(name));
    run.answeringmessages();
    // Root could write the read-only folder anyway, so an elevated test run starts the installer
    // as the account in OtherUser, and every folder on its way then needs read and enter rights
    // for others.
    const bool otherUser = readOnlyLocal && QorLib::Platform::isElevated();
    if (otherUser) {
        for (const QString &path :
            { pDir->path(), server(), local(), pDir->filePath(QStringLiteral("home")) })
            QVERIFY(makereadable(path));
        run.asotheruser();
    }
    // Owner and others may list and enter the folder, but nobody may write it; this is set after
    // the run is prepared and before it starts.
    if (readOnlyLocal)
        QVERIFY(QFile::setPermissions(
            local(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const TRunResult result = run.run();
    // Done before any check, because a failing check ends the function and would otherwise leave a
    // folder that the cleanup cannot empty.
    QVERIFY(makereadable(local()));

    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, exitCode);
    // The code first, then a line that names the file, the folders and the reason in words.
    QVERIFY2(result.errors.contains(said), qPrintable(result.errors));
    QCOMPARE(allnames(local()), before);
    QCOMPARE(readfile(local() + name), QByteArray("current"));
    QCOMPARE(backups(local(), name), QStringList { QStringLiteral("01=older") });
}

void TestInstallerProcess::refusedNameInstallsNothing()
{
    // The file sits in the test folder, one level above the server folder, so ../secret.exe read
    // against the server folder names a file that exists; only the refusal keeps it out of the
    // local folder.
    QVERIFY(writeprogram(pDir->filePath(QStringLiteral("secret.exe")), "outside"));
    TInstallerRun run = installer(installwords(QStringLiteral("../secret.exe")));
    const TRunResult result = run.answeringmessages().run();
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, int(Kelmora::ExitRefused));
    QVERIFY2(result.errors.contains(QStringLiteral("../secret.exe")), qPrintable(result.errors));
    // The refused name is quoted in the message, and the local folder stays empty.
    QCOMPARE(allnames(local()), QStringList());
}

void TestInstallerProcess::unattendedJobEndsWithItsCode_data()
{
    QTest::addColumn<QString>("server"); // relative to the test folder
    // "answered", "quiet", "quiet, no display", "no display", "unseen display" (offscreen)
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("warning");
    // nowhere is never made, so the server folder is missing; server exists from init but holds no
    // Kelmora.exe, so only the file is missing. Each row pairs one of these with a way the run can
    // go unattended, or with a warning answered through the VNC screen.
    const QString missingFolder = QStringLiteral("Missing server folder ");
    const QString missingFile = QStringLiteral("Install error code:2");
    QTest::newRow("missing server folder, warning answered")
        << QStringLiteral("nowhere") << QStringLiteral("answered") << 3 << missingFolder;
    QTest::newRow("missing server folder, QUIET")
        << QStringLiteral("nowhere") << QStringLiteral("quiet") << 3 << missingFolder;
    QTest::newRow("missing server folder, QUIET, no display")
        << QStringLiteral("nowhere") << QStringLiteral("quiet, no display") << 3 << missingFolder;
    QTest::newRow("missing server folder, no display")
        << QStringLiteral("nowhere") << QStringLiteral("no display") << 3 << missingFolder;
    QTest::newRow("missing server file, QUIET")
        << QStringLiteral("server") << QStringLiteral("quiet") << 1 << missingFile;
    QTest::newRow("missing server file, no display")
        << QStringLiteral("server") << QStringLiteral("no display") << 1 << missingFile;
    QTest::newRow("missing server folder, a display nobody sees")
        << QStringLiteral("nowhere") << QStringLiteral("unseen display") << 3 << missingFolder;
    QTest::newRow("missing server file, a display nobody sees")
        << QStringLiteral("server") << QStringLiteral("unseen display") << 1 << missingFile;
}

void TestInstallerProcess::everyJobSaysHowItEnded_data()
{
    // <S>, <L>, <D>: the server, the local and the files folder; <X>: a folder that is not there.
    QTest::addColumn<QString>("job");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // on standard output for 0, else on the error output
    // The enum values are read into ints because the exit-code column holds int.
    const int done = Kelmora::ExitDone;
    const int failed = Kelmora::ExitFailed;
    const int refused = Kelmora::ExitRefused;
    const int missing = Kelmora::ExitFolderMissing;
    QTest::newRow("INSTALL, a new build") << "INSTALL=Kelmora.exe SERVER=<S> LOCAL=<L>" << done
                                          << "Installed Kelmora.exe from <S> into <L>";
    // Current.exe has the same bytes and the same age on the server and in the local folder, so
    // the install finds it already in place.
    QTest::newRow("INSTALL, the build in place")
        << "INSTALL=Current.exe SERVER=<S> LOCAL=<L>" << done << "Current.exe is already current";
    QTest::newRow("INSTALL, no such program") << "INSTALL=Nothing.exe SERVER=<S> LOCAL=<L>" << failed
                                              << "Install error code:2";
    QTest::newRow("INSTALL, a path") << "INSTALL=../Kelmora.exe SERVER=<S> LOCAL=<L>" << refused
                                     << "Not a program file name";
    QTest::newRow("INSTALL, no server folder")
        << "INSTALL=Kelmora.exe SERVER=<X> LOCAL=<L>" << missing << "Missing server folder <X>";
    QTest::newRow("INSTALL, no local folder") << "INSTALL=Kelmora.exe SERVER=<S> LOCAL=<X>"
                                              << missing << "Install error code:3";
    // Without BACKUP the restore takes backup 01, the only one written; RESTORE and UNHOLD need no
    // SERVER word.
    QTest::newRow("RESTORE") << "RESTORE=Current.exe LOCAL=<L>" << done << "Restored backup 01";
    QTest::newRow("RESTORE, no such backup") << "RESTORE=Current.exe BACKUP=07 LOCAL=<L>" << failed
                                             << "No backup 07 of Current.exe";
    QTest::newRow("RESTORE, no local folder")
        << "RESTORE=Current.exe LOCAL=<X>" << missing << "Missing local folder <X>";
    // The test holds Held.exe itself before the run, Current.exe is never held, and Nothing.exe
    // exists nowhere.
    QTest::newRow("UNHOLD, held") << "UNHOLD=Held.exe LOCAL=<L>" << done << "Held.exe is no longer held";
    QTest::newRow("UNHOLD, not held") << "UNHOLD=Current.exe LOCAL=<L>" << done
                                      << "Current.exe was not held: nothing changed";
    QTest::newRow("UNHOLD, no such program") << "UNHOLD=Nothing.exe LOCAL=<L>" << failed
                                             << "No program Nothing.exe in <L>, and none is held";
    QTest::newRow("UNHOLD, no local folder")
        << "UNHOLD=Current.exe LOCAL=<X>" << missing << "Missing local folder <X>";
    // files/filesdir.txt does not exist yet, in a folder made by init, so it gets written;
    // named/filesdir.txt already holds the data folder as its first line.
    QTest::newRow("FILESDIRCONTENTS") << "FILESDIRCONTENTS=<D> FILESDIRNAME=<L>files/filesdir.txt"
                                      << done << "Wrote <D> as the files folder into <L>files/filesdir.txt";
    QTest::newRow("FILESDIRCONTENTS, already there")
        << "FILESDIRCONTENTS=<D> FILESDIRNAME=<L>named/filesdir.txt" << done
        << "<L>named/filesdir.txt already names <D>: nothing changed";
    QTest::newRow("FILESDIRCONTENTS, no files folder")
        << "FILESDIRCONTENTS=<X> FILESDIRNAME=<L>files/filesdir.txt" << missing
        << "Missing files folder <X>";
    // Without FILESDIRNAME the job has no file to write, so it is refused rather than failed.
    QTest::newRow("FILESDIRCONTENTS, no FILESDIRNAME")
        << "FILESDIRCONTENTS=<D>" << refused << "No redirection file named";
    QTest::newRow("WEBUPDATE, no local folder")
        << "WEBUPDATE=Current.exe LOCAL=<X>" << missing << "Missing local folder <X>";
}

// One table of exit codes for every job, as a script meets them: QUIET, no window, what was done
// on standard output and every failure on the error output.
void TestInstallerProcess::everyJobSaysHowItEnded()
{
    QFETCH(QString, job);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    // Both end in a slash so they match the folder names in the messages; nowhere is never
    // created.
    const QString data = slash(pDir->filePath(QStringLiteral("data")));
    const QString nowhere = slash(pDir->filePath(QStringLiteral("nowhere")));
    QVERIFY(QDir().mkpath(data) && QDir().mkpath(local() + QStringLiteral("named")));
    QVERIFY(writeprogram(server() + QStringLiteral("Kelmora.exe"), "new build"));
    // Because writeprogram counts every age from one moment of the run, the same age gives the
    // server copy and the local copy the same modification time to the millisecond; backup X01 is
    // older still.
    QVERIFY(writeprogram(server() + QStringLiteral("Current.exe"), "current", 500));
    QVERIFY(writeprogram(local() + QStringLiteral("Current.exe"), "current", 500));
    QVERIFY(writeprogram(local() + QStringLiteral("Current.exe.X01"), "older", 900));
    QVERIFY(writeprogram(local() + QStringLiteral("Held.exe"), "held"));
    // This redirection file already names the data folder, with a CRLF line end.
    QVERIFY(writefile(local() + QStringLiteral("named/filesdir.txt"), data.toLocal8Bit() + "\r\n"));
    QString error;
    // A hold is recorded in the local folder for Held.exe; the UNHOLD rows rely on it.
    QVERIFY(Kelmora::setheld(local(), QStringLiteral("Held.exe"), QDateTime::currentDateTimeUtc(), error));
    // The same placeholders are replaced in the command and in the expected message, so both name
    // identical paths.
    for (QString *text : { &job, &said })
        text->replace(QStringLiteral("<S>"), server()).replace(QStringLiteral("<L>"), local())
            .replace(QStringLiteral("<D>"), data).replace(QStringLiteral("<X>"), nowhere);
    // QUIET is added to every row, so none of them shows a message that waits for an answer.
    const TRunResult result
        = installer(job.split(QLatin1Char(' ')) + QStringList { QStringLiteral("QUIET") }).run();
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, exitCode);
    // A success is checked on standard output and any other code on the error output.
    const QString &stream = exitCode == Kelmora::ExitDone ? result.output : result.errors;
    QVERIFY2(stream.contains(said), qPrintable(QStringLiteral("out: ") + result.output
                                        + QStringLiteral("\nerr: ") + result.errors));
    // A success writes exactly one line to standard output.
    if (exitCode == Kelmora::ExitDone)
        QCOMPARE(result.output.count(QLatin1Char('\n')), 1);
}

void TestInstallerProcess::redirectionFailureSaysWhy_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QString>("said");
    // <F> becomes the redirection file's path before the check.
    QTest::newRow("unreadable file") << QStringLiteral("unreadable")
                                     << QStringLiteral("Cannot read <F>: access denied");
    // Nothing may be written: the first line cannot be saved.
    QTest::newRow("failed save") << QStringLiteral("size limit")
                                 << QStringLiteral("Cannot write <F>: disk full");
}

// The redirection job fails with its reason on the error output, and the file keeps its lines.
void TestInstallerProcess::redirectionFailureSaysWhy()
{
    QFETCH(QString, fault);
    QFETCH(QString, said);
    // The redirection file lives in local/files and starts with two lines; the data folder it
    // should name is made empty.
    const QString files = local() + QStringLiteral("files");
    const QString file = files + QStringLiteral("/filesdir.txt");
    QVERIFY(QDir().mkpath(files));
    QVERIFY(QDir().mkpath(pDir->filePath(QStringLiteral("data"))));
    QVERIFY(writefile(file, "/old/folder\r\nForward=site\r\n"));
    said.replace(QStringLiteral("<F>"), file);
    TInstallerRun run = installer({ QStringLiteral("Filesdircontents=") + pDir->filePath(QStringLiteral("data")),
        QStringLiteral("Filesdirname=") + file, QStringLiteral("QUIET") });
    if (fault == QLatin1String("unreadable")) {
        // Nobody gets any permission. Root reads such a file regardless, so an elevated run
        // switches to the unprivileged account to meet the refusal.
        QVERIFY(QFile::setPermissions(file, QFileDevice::Permissions()));
        if (QorLib::Platform::isElevated()) {
            // The other user may write the folders, so that no helper is asked.
            for (const QString &path : { pDir->path(), local(), pDir->filePath(QStringLiteral("home")) })
                QVERIFY(makereadable(path));
            // 0x7777 sets every read, write and enter flag of Qt's permission enum for owner,
            // user, group and others on the files folder.
            QVERIFY(QFile::setPermissions(files, QFileDevice::Permissions(0x7777)));
            run.asotheruser();
        }
    } else {
        // ulimit -f 0 lets no byte be written to any file. trap '' XFSZ makes the shell ignore the
        // signal before exec, and an ignored signal stays ignored in the installer, so the write
        // fails with an error instead of ending the process.
        run.throughshell(QStringLiteral("trap '' XFSZ; ulimit -f 0"));
    }
    const TRunResult result = run.run();
    // The owner gets read and write back before any check, so readfile below can read the file
    // that the unreadable row locked.
    QVERIFY(QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner));
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, int(Kelmora::ExitFailed));
    QVERIFY2(result.errors.contains(said), qPrintable(result.errors));
    // Only a refused read is checked for unchanged contents: the lines must be exactly those
    // written before the run.
    if (fault == QLatin1String("unreadable"))
        QCOMPARE(readfile(file), QByteArray("/old/folder\r\nForward=site\r\n"));
}

// --help is for a person at a terminal or a script's author: it needs no display and no settings.
void TestInstallerProcess::helpNeedsNoDisplay()
{
    // withoutdisplay removes QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY from the environment.
    const TRunResult result = installer({ QStringLiteral("--help") }).withoutdisplay().run();
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, 0);
    // Every job word, option and folder word must appear in the help text on standard output.
    for (const char *word : { "INSTALL=", "FILESDIRCONTENTS=", "FILESDIRNAME=", "WEBUPDATE=",
             "RESTORE=", "BACKUP=", "UNHOLD=", "QUIET", "LANGUAGE=", "DEBUG", "SERVER=", "LOCAL=",
             "6  cancelled" })
        QVERIFY2(result.output.contains(QLatin1String(word)), word);
    // Nothing at all may reach the error output.
    QCOMPARE(result.errors, QString());
}

// A misspelt parameter of a job is named, and the job runs as if it were not there.
void TestInstallerProcess::unknownParameterIsNamed()
{
    QVERIFY(writeprogram(server() + QStringLiteral("Kelmora.exe"), "build"));
    // QUEIT is not QUIET and Bakup=02 is not BACKUP, so both are unknown; the run has no display
    // and still has to finish and install.
    const TRunResult result = installer(installwords(QStringLiteral("Kelmora.exe"))
        + QStringList { QStringLiteral("QUEIT"), QStringLiteral("Bakup=02") })
                                  .withoutdisplay()
                                  .run();
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, 0);
    // Each ignored word is named on the error output, quoted as given.
    QVERIFY2(result.errors.contains(QStringLiteral("ignored: \"QUEIT\"")), qPrintable(result.errors));
    QVERIFY2(result.errors.contains(QStringLiteral("ignored: \"Bakup=02\"")), qPrintable(result.errors));
    // The job ran as if the words were absent: the new build is live.
    QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), QByteArray("build"));
}

// A script that starts a job gets its exit code: after an answered warning, and with QUIET, without
// a display or on one nobody sees (Qt's offscreen platform), where no message is shown and none
// waits for an answer.
void TestInstallerProcess::unattendedJobEndsWithItsCode()
{
    QFETCH(QString, server);
    QFETCH(QString, how);
    QFETCH(int, exitCode);
    QFETCH(QString, warning);
    // server names the test-folder entry to use, nowhere or server, with a slash added.
    QStringList words { QStringLiteral("Install=Kelmora.exe"),
        QStringLiteral("SERVER=") + pDir->filePath(server) + QLatin1Char('/'),
        QStringLiteral("LOCAL=") + local() };
    // The two hows that start with quiet add the QUIET word, and the two that end with no display
    // strip the display variables. unseen display changes nothing, so that run keeps the offscreen
    // platform that TInstallerRun sets when messages are not answered.
    if (how.startsWith(QLatin1String("quiet")))
        words.append(QStringLiteral("QUIET"));
    TInstallerRun run = installer(words);
    if (how == QLatin1String("answered"))
        run.answeringmessages();
    if (how.endsWith(QLatin1String("no display")))
        run.withoutdisplay();
    const TRunResult result = run.run();
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, exitCode);
    QVERIFY2(result.errors.contains(warning), qPrintable(result.errors));
    // Neither a missing folder nor a missing file lets anything into the local folder.
    QCOMPARE(allnames(local()), QStringList());
}

void TestInstallerProcess::rollBackJob_data()
{
    QTest::addColumn<QString>("job"); // LOCAL= is added
    QTest::addColumn<QString>("localFolder"); // relative to the test folder
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // live is the local program's contents after the run; held tells whether Kelmora.exe is held
    // afterwards.
    QTest::addColumn<QByteArray>("live");
    QTest::addColumn<bool>("held");
    const QString local = QStringLiteral("local");
    // A successful restore puts the chosen backup live and leaves Kelmora.exe held; BACKUP=2 is
    // read as 02.
    QTest::newRow("restore, backup 01 by default") << QStringLiteral("RESTORE=Kelmora.exe") << local
                                                   << 0 << QStringLiteral("Restored backup 01")
                                                   << QByteArray("v1") << true;
    QTest::newRow("restore BACKUP=2") << QStringLiteral("RESTORE=Kelmora.exe BACKUP=2") << local
                                      << 0 << QStringLiteral("Restored backup 02")
                                      << QByteArray("v2") << true;
    // A number past the ten backups is refused with exit 2, and a valid but absent one fails with
    // exit 1; in both cases the live program stays v0 and no hold is set.
    QTest::newRow("BACKUP=11") << QStringLiteral("RESTORE=Kelmora.exe BACKUP=11") << local << 2
                               << QStringLiteral("Not a backup number: \"11\"")
                               << QByteArray("v0") << false;
    QTest::newRow("missing backup") << QStringLiteral("RESTORE=Kelmora.exe BACKUP=05") << local
                                    << 1 << QStringLiteral("No backup 05 of Kelmora.exe")
                                    << QByteArray("v0") << false;
    QTest::newRow("not a plain file name") << QStringLiteral("RESTORE=../Kelmora.exe") << local
                                           << 2 << QStringLiteral("Not a program file name")
                                           << QByteArray("v0") << false;
    QTest::newRow("missing local folder") << QStringLiteral("RESTORE=Kelmora.exe")
                                          << QStringLiteral("nowhere") << 3
                                          << QStringLiteral("Missing local folder")
                                          << QByteArray("v0") << false;
    // The test takes HELD out of the words and sets a hold before the run; the empty message is
    // found in any stream, and afterwards no hold is left.
    QTest::newRow("UNHOLD ends a hold") << QStringLiteral("UNHOLD=Kelmora.exe HELD") << local << 0
                                        << QString() << QByteArray("v0") << false;
}

// Rolling back as an IT script does it: without a display, told by the exit code and the error
// output what happened.
void TestInstallerProcess::rollBackJob()
{
    QFETCH(QString, job);
    QFETCH(QString, localFolder);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(QByteArray, live);
    QFETCH(bool, held);
    // The live program and two backups, each older than the one before: 100, 1000 and 2000
    // seconds.
    QVERIFY(writeprogram(local() + QStringLiteral("Kelmora.exe"), "v0", 100));
    QVERIFY(writeprogram(local() + QStringLiteral("Kelmora.exe.X01"), "v1", 1000));
    QVERIFY(writeprogram(local() + QStringLiteral("Kelmora.exe.X02"), "v2", 2000));
    QStringList words = job.split(QLatin1Char(' '));
    // removeAll returns how many HELD words it took out, so the hold is set only for the row that
    // names one.
    if (words.removeAll(QStringLiteral("HELD")) > 0) {
        QString error;
        QVERIFY(Kelmora::setheld(local(), QStringLiteral("Kelmora.exe"),
            QDateTime::currentDateTimeUtc(), error));
    }
    // The local folder comes from the row; with nowhere the job finds no folder, while the files
    // checked below are still those in local().
    words.append(QStringLiteral("LOCAL=") + slash(pDir->filePath(localFolder)));
    const TRunResult result = installer(words).withoutdisplay().run();
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, exitCode);
    // What was done on standard output, a failure on the error output.
    const QString &stream = exitCode == 0 ? result.output : result.errors;
    QVERIFY2(stream.contains(said), qPrintable(result.output + result.errors));
    QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), live);
    // The holds are read back from the local folder; heldfrom gives an invalid value when
    // Kelmora.exe has none.
    QList<Kelmora::THold> holds;
    QString error;
    QVERIFY(Kelmora::readholds(local(), holds, error));
    QCOMPARE(Kelmora::heldfrom(holds, QStringLiteral("Kelmora.exe")).isValid(), held);
}

void TestInstallerProcess::redirectionJob_data()
{
    QTest::addColumn<QByteArray>("existing"); // null: no file
    QTest::addColumn<QString>("contents"); // relative to the test folder
    QTest::addColumn<QString>("fileName"); // relative to the test folder
    QTest::addColumn<bool>("withInstall");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("expected"); // with "@" for the contents folder; null: no file

    // Without a file, one is written with the contents folder as its only line and a CRLF end.
    QTest::newRow("new file") << QByteArray() << QStringLiteral("data")
                              << QStringLiteral("files/filesdir.txt") << false << 0
                              << QByteArray("@\r\n");
    // An existing file keeps its lines below the new first line.
    QTest::newRow("old first line moves down")
        << QByteArray("/old/folder\r\nForward=site\r\n") << QStringLiteral("data")
        << QStringLiteral("files/filesdir.txt") << false << 0
        << QByteArray("@\r\n/old/folder\r\nForward=site\r\n");
    // The first line already names the data folder, only in capitals, so the file is kept byte for
    // byte, LF ends included.
    QTest::newRow("same folder in other letter case is left alone")
        << QByteArray("@UPPER\nkeep\n") << QStringLiteral("data")
        << QStringLiteral("files/filesdir.txt") << false << 0 << QByteArray("@UPPER\nkeep\n");
    QTest::newRow("both jobs given: only the redirection runs")
        << QByteArray() << QStringLiteral("data") << QStringLiteral("files/filesdir.txt") << true
        << 0 << QByteArray("@\r\n");
    // A missing contents folder ends with exit 3, and the existing file is left as it was.
    QTest::newRow("contents folder missing")
        << QByteArray("keep\r\n") << QStringLiteral("nowhere")
        << QStringLiteral("files/filesdir.txt") << false << 3 << QByteArray("keep\r\n");
    // One missing folder level is made; two missing levels are not, and the job fails with exit 1
    // and writes no file.
    QTest::newRow("redirection file's folder missing: made")
        << QByteArray() << QStringLiteral("data") << QStringLiteral("new/filesdir.txt") << false
        << 0 << QByteArray("@\r\n");
    QTest::newRow("redirection file's folder and its parent missing")
        << QByteArray() << QStringLiteral("data") << QStringLiteral("gone/deeper/filesdir.txt")
        << false << 1 << QByteArray();
    // A file named other than filesdir.txt is refused with exit 2 and left unchanged.
    QTest::newRow("not a redirection file")
        << QByteArray("keep\r\n") << QStringLiteral("data") << QStringLiteral("files/other.txt")
        << false << 2 << QByteArray("keep\r\n");
}

void TestInstallerProcess::redirectionJob()
{
    QFETCH(QByteArray, existing);
    QFETCH(QString, contents);
    QFETCH(QString, fileName);
    QFETCH(bool, withInstall);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, expected);
    QVERIFY(QDir(pDir->path()).mkpath(QStringLiteral("data")));
    const QString folder = pDir->filePath(contents);
    const QString file = pDir->filePath(fileName);
    const QByteArray dataFolder = pDir->filePath(QStringLiteral("data")).toLocal8Bit();
    // @UPPER is replaced first: replacing @ first would leave UPPER standing after the path.
    existing.replace("@UPPER", dataFolder.toUpper());
    expected.replace("@UPPER", dataFolder.toUpper()).replace("@", dataFolder);
    // isNull tells no file apart from an empty file.
    if (!existing.isNull())
        QVERIFY(writefile(file, existing));
    // A build waits on the server, so an install would have something to copy; the last check
    // shows that none ran.
    QVERIFY(writeprogram(server() + QStringLiteral("Kelmora.exe"), "build"));

    QStringList words { QStringLiteral("Filesdircontents=") + folder,
        QStringLiteral("Filesdirname=") + file };
    // The install words go before the redirection words; the table expects only the redirection to
    // run.
    if (withInstall)
        words = installwords(QStringLiteral("Kelmora.exe")) + words;
    TInstallerRun run = installer(words);
    const TRunResult result = run.answeringmessages().run();
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, exitCode);
    if (expected.isNull())
        QVERIFY(!QFileInfo::exists(file));
    else
        QCOMPARE(readfile(file), expected);
    QCOMPARE(allnames(local()), QStringList());
}

// Two launchers on one machine start the installer for the same program at the same moment: one
// installs, the other finds the build in place and leaves the backups alone.
void TestInstallerProcess::concurrentInstallsRotateConsistently()
{
    const QString name = QStringLiteral("Kelmora.exe");
    // A 24 MiB build, checked byte for byte against the live program after both runs.
    QByteArray build(24 * 1024 * 1024, 'n');
    QVERIFY(writeprogram(server() + name, build));
    QVERIFY(writefile(local() + name, "old"));
    TInstallerRun first = installer(installwords(name));
    TInstallerRun second = installer(installwords(name));
    // Both start before either one is waited for, so the two may run at the same time.
    first.start();
    second.start();
    const TRunResult one = first.wait();
    const TRunResult two = second.wait();
    QVERIFY2(one.finished && two.finished, qPrintable(one.errors + two.errors));
    QCOMPARE(one.exitCode, 0);
    QCOMPARE(two.exitCode, 0);
    // Exactly one backup holds the old program: had both runs rotated, X01 would hold the build
    // and X02 the old program.
    QCOMPARE(allnames(local()), QStringList({ name, name + QStringLiteral(".X01") }));
    QCOMPARE(backups(local(), name), QStringList { QStringLiteral("01=old") });
    QVERIFY(readfile(local() + name) == build);
}

void TestInstallerProcess::protectedFolderGoesThroughHelper_data()
{
    QTest::addColumn<QString>("job"); // install from the machine's folder, from another, redirection
    QTest::addColumn<bool>("readOnlyLocal");
    QTest::addColumn<bool>("elevator"); // a pkexec on the search path
    QTest::addColumn<bool>("helper"); // the helper beside the programs
    QTest::addColumn<QStringList>("asked"); // pkexec's words after the helper's path
    QTest::addColumn<QString>("said");
    // The rows that reach the pkexec script, which exits 126, expect this text.
    const QString refused = QStringLiteral("administrator approval was refused");
    // A writable folder needs neither program: the install runs by itself and no log appears.
    QTest::newRow("writable folder: installs by itself")
        << "install" << false << true << true << QStringList() << QString();
    QTest::newRow("machine's programs folder: update action")
        << "install" << true << true << true
        << QStringLiteral("update install Kelmora.exe").split(QLatin1Char(' ')) << refused;
    QTest::newRow("another folder: manage action, with the folder")
        << "other" << true << true << true
        << QStringLiteral("manage installfrom <other> Kelmora.exe").split(QLatin1Char(' ')) << refused;
    QTest::newRow("redirection: update action, no folder word")
        << "redirection" << true << true << true << QStringLiteral("update filesdir").split(QLatin1Char(' ')) << refused;
    // Without pkexec or without the helper nothing is asked, so no log is written, and the message
    // names what is absent.
    QTest::newRow("no pkexec: says so")
        << "install" << true << false << true << QStringList() << "pkexec, which asks for administrator approval, is not installed";
    QTest::newRow("no helper: says so")
        << "install" << true << true << false << QStringList() << "the helper that asks for them is not installed";
}

// A stand-in for pkexec notes what it was asked and refuses, as a user declining would. Nothing
// of the caller's environment or folders travels but through the helper's own words.
void TestInstallerProcess::protectedFolderGoesThroughHelper()
{
    QFETCH(QString, job);
    QFETCH(bool, readOnlyLocal);
    QFETCH(bool, elevator);
    QFETCH(bool, helper);
    QFETCH(QStringList, asked);
    QFETCH(QString, said);
    const QString bin = pDir->filePath(QStringLiteral("bin"));
    const QString notes = pDir->filePath(QStringLiteral("notes"));
    const QString other = pDir->filePath(QStringLiteral("other/"));
    QVERIFY(QDir().mkpath(bin) && QDir().mkpath(notes) && QDir().mkpath(other));
    // The script writes each word it receives on a line of its own into this log, then exits 126.
    const QString log = notes + QStringLiteral("/pkexec.log");
    if (elevator)
        QVERIFY(writefile(bin + QStringLiteral("/pkexec"),
            "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + log.toLocal8Bit() + "'\nexit 126\n"));
    // The helper beside the programs is a script that only exits 0; the log, not the helper, shows
    // how it was to be called.
    if (helper)
        QVERIFY(writefile(local() + QStringLiteral("kelmora-helper"), "#!/bin/sh\nexit 0\n"));
    // A settings file in the run's home folder names the server folder for both Folder and
    // DataFolder.
    QVERIFY(writefile(pDir->filePath(QStringLiteral("home/KelmoraStart.ini")),
        "[Config]\r\nFolder=" + server().toLocal8Bit() + "\r\nDataFolder=" + server().toLocal8Bit() + "\r\n"));
    const QString name = QStringLiteral("Kelmora.exe");
    // In the other row the build comes from a folder that is not the server folder named in the
    // settings.
    const QString from = job == QLatin1String("other") ? other : server();
    QVERIFY(writeprogram(from + name, "new build"));
    QVERIFY(writefile(local() + name, "current"));
    const QString redirectionfile = local() + QStringLiteral("files/filesdir.txt");
    // The redirection row points the file into local/files, which does not exist and lies inside
    // the protected folder.
    const QStringList words = job == QLatin1String("redirection")
        ? QStringList { QStringLiteral("Filesdircontents=") + server(),
              QStringLiteral("Filesdirname=") + redirectionfile }
        : QStringList { QStringLiteral("Install=") + name, QStringLiteral("SERVER=") + from,
              QStringLiteral("LOCAL=") + local() };

    TInstallerRun run = installer(words);
    // PATH is the bin folder alone, so the only pkexec the installer can find is the script, and
    // it finds none when the row writes none.
    run.answeringmessages().onlyprograms(bin);
    // Others get read and enter rights, so the unprivileged account reaches every folder and
    // program it needs.
    for (const QString &path : { pDir->path(), server(), other, local(), bin,
             pDir->filePath(QStringLiteral("home")) })
        QVERIFY(makereadable(path));
    // Everyone gets every permission flag on notes, so the script can write its log whichever
    // account starts it.
    QVERIFY(QFile::setPermissions(notes, QFileDevice::Permissions(0x7777)));
    if (elevator)
        QVERIFY(makereadable(bin + QStringLiteral("/pkexec")));
    if (helper)
        QVERIFY(makereadable(local() + QStringLiteral("kelmora-helper")));
    // The setup matches failedCopyKeepsCurrentProgram: an elevated test runs the installer as the
    // other account, and the local folder loses its write rights.
    if (readOnlyLocal) {
        if (QorLib::Platform::isElevated())
            run.asotheruser();
        QVERIFY(QFile::setPermissions(
            local(), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    }
    const TRunResult result = run.run();
    QVERIFY(makereadable(local()));
    QVERIFY2(result.finished, qPrintable(result.errors));
    // A refused elevation leaves the live program current; the writable row installs the new
    // build.
    QCOMPARE(readfile(local() + name), QByteArray(readOnlyLocal ? "current" : "new build"));
    // No row creates the redirection file: in the redirection row it lies in the protected folder,
    // and the refusal keeps it out.
    QVERIFY(!QFileInfo::exists(redirectionfile));
    if (!readOnlyLocal) {
        QCOMPARE(result.exitCode, int(Kelmora::ExitDone));
        QVERIFY(!QFileInfo::exists(log));
        return;
    }
    QCOMPARE(result.exitCode, int(Kelmora::ExitNotAuthorised));
    QVERIFY2(result.errors.contains(said), qPrintable(result.errors));
    // The reason appears exactly once on the error output.
    QCOMPARE(result.errors.count(said), 1);
    if (asked.isEmpty()) {
        QVERIFY(!QFileInfo::exists(log));
        return;
    }
    asked.replaceInStrings(QStringLiteral("<other>"), other);
    // The log holds one word per line: first the helper's full path in the local folder, then the
    // words the row expects, with <other> replaced by the other folder.
    const QStringList words2
        = QString::fromLocal8Bit(readfile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(words2.value(0), local() + QStringLiteral("kelmora-helper"));
    QCOMPARE(words2.mid(1), asked);
}

// Run as root, settings that another user may change would make that user root.
void TestInstallerProcess::rootRefusesSettingsOthersMayChange()
{
    // Skipped unless the test runs with elevated rights.
    if (!QorLib::Platform::isElevated())
        QSKIP("the rule is for runs as root");
    const QString home = pDir->filePath(QStringLiteral("home"));
    QVERIFY(writeprogram(server() + QStringLiteral("Kelmora.exe"), "new build"));
    QVERIFY(writefile(home + QStringLiteral("/KelmoraStart.ini"),
        "[Config]\r\nFolder=" + server().toLocal8Bit() + "\r\n"));
    // 0x6666 gives read and write to owner, user, group and others, so any account may change the
    // settings.
    QVERIFY(QFile::setPermissions(home + QStringLiteral("/KelmoraStart.ini"), QFileDevice::Permissions(0x6666)));
    // There is no SERVER word, so the server folder can only come from the settings file, which
    // the installer must refuse to use.
    const TRunResult result = installer({ QStringLiteral("Install=Kelmora.exe"),
        QStringLiteral("LOCAL=") + local(), QStringLiteral("QUIET") }).run();
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, int(Kelmora::ExitUnsafeSettings));
    QVERIFY2(result.errors.contains(QStringLiteral("may be changed by others than root")), qPrintable(result.errors));
    // Nothing was installed from the server folder named in the settings.
    QVERIFY(!QFileInfo::exists(local() + QStringLiteral("Kelmora.exe")));
}

QTEST_GUILESS_MAIN(TestInstallerProcess)
#include "tst_installerprocess.moc"
