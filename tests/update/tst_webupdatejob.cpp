// The unattended web update as IT scripts run it: the built installer started with WEBUPDATE= and
// LOCAL=, without a display, against a whole update site. It prints what it did and ends with the
// installer's exit codes.
#include "updatesite.h"

#include <QLibraryInfo>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// OldBuild stamps local files that should count as older than the site's build, and every
// published build carries NewBuild, so a local file stamped NewBuild plus one day counts as newer
// than the site's.
const QDateTime OldBuild(QDate(2026, 1, 5), QTime(8, 0));
const QDateTime NewBuild(QDate(2026, 12, 1), QTime(10, 30));

// exitCode stays -1 when the job did not end in time, is -2 after a crash, and otherwise holds the
// installer's own exit code.
struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestWebUpdateJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void job_data();
    void job();
    void missingLocalFolder();
    void refusals_data();
    void refusals();
    void hostileReplies_data();
    void hostileReplies();
    void twoUpdatesAtOnce();

private:
    TRun run(const QStringList &words, const QString &home, const QString &program = QString());
    // Fills signature and returns true only when the file was written, minisign ended with exit
    // code 0 and its .minisig file was not empty.
    bool signas(const QString &name, const QByteArray &bytes, QByteArray &signature);
    QString withouttls(const QString &folder);

    // pSiteDir holds the site's files, among them site.key used by signas, and lives as long as
    // pSite, which serves from it.
    QTemporaryDir pSiteDir;
    std::unique_ptr<TUpdateSite> pSite;
};

void TestWebUpdateJob::initTestCase()
{
    // QSKIP in initTestCase skips every test of the class, so a machine without the site's tools
    // reports skips, not failures.
    if (const QString why = TUpdateSite::missingTools(); !why.isEmpty())
        QSKIP(qPrintable(why));
    pSite = std::make_unique<TUpdateSite>(pSiteDir.path());
    QString error;
    // Every test publishes to and configures this one running site, so it must have started before
    // any of them.
    QVERIFY2(pSite->start(error), qPrintable(error));
}

// A scheduled task has no display: the job must not need one.
TRun TestWebUpdateJob::run(const QStringList &words, const QString &home, const QString &program)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Without DISPLAY, WAYLAND_DISPLAY and QT_QPA_PLATFORM the child has no display, so a job that
    // needed a window would fail here just as under a scheduled task.
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QLatin1String(name));
    // ALLUSERSPROFILE, HOME and XDG_DOCUMENTS_DIR move the installer's shared and per-user folders
    // into the test's own folders; refusals reads the log from home/Documents for that reason.
    environment.insert(QStringLiteral("ALLUSERSPROFILE"), pSite->allusers());
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
    process.setProcessEnvironment(environment);
    process.start(program.isEmpty() ? QStringLiteral(KELMORA_INSTALLER) : program, words);
    TRun result;
    // Two minutes bound each job; on timeout the process is killed and waited for so none is left
    // behind, and exitCode stays -1, which no row expects.
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("the job did not end");
        return result;
    }
    // A crashed process has no meaningful exit code, so it maps to -2.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

void TestWebUpdateJob::job_data()
{
    QTest::addColumn<QString>("what"); // WEBUPDATE=
    QTest::addColumn<QString>("signer"); // of the site's build; empty: not signed
    QTest::addColumn<QDateTime>("localTime"); // of the local Kelmora.exe
    QTest::addColumn<QString>("host"); // empty: the site's
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // in the output, or the error output when failing
    QTest::addColumn<bool>("installed");

    // With the local file at OldBuild and a signed site build at NewBuild, the job ends with 0,
    // names the build with its time and replaces the local file.
    QTest::newRow("newer build") << "Kelmora.exe" << "site" << OldBuild << "" << 0
                                 << "Installed Kelmora.exe (01/12/2026 10:30:00)" << true;
    QTest::newRow("newer build named in a list")
        << "suite.progstxt" << "site" << OldBuild << "" << 0 << "Installed Kelmora.exe" << true;
    // The local file is one day newer than the site's build, so nothing is installed, yet the exit
    // code is still 0.
    QTest::newRow("nothing newer") << "Kelmora.exe" << "site" << NewBuild.addDays(1) << "" << 0
                                   << "Nothing newer on the web site" << false;
    // Exit code 1 marks an update that could not be done; job then looks for the said text in the
    // error output.
    QTest::newRow("unsigned build") << "Kelmora.exe" << "" << OldBuild << "" << 1 << "signature"
                                    << false;
    QTest::newRow("foreign signature") << "Kelmora.exe" << "other" << OldBuild << "" << 1
                                       << "another key" << false;
    // Nothing listens on port 1, so the connection fails and the job reports an error.
    QTest::newRow("service unreachable") << "Kelmora.exe" << "site" << OldBuild << "localhost:1"
                                         << 1 << "Error:" << false;
    // A name with a folder part ends with exit code 2, apart from the 1 of an update that failed.
    QTest::newRow("not a file name") << "../Kelmora.exe" << "site" << OldBuild << "" << 2
                                     << "Not a program file name" << false;
    // What names nothing real is no success: the job says what is missing.
    QTest::newRow("a number") << "1" << "site" << OldBuild << "" << 1 << "No program 1 in" << false;
    QTest::newRow("misspelt") << "Kelmra.exe" << "site" << OldBuild << "" << 1
                              << "No program Kelmra.exe in" << false;
    // Letter case counts: the reply names the file that does exist.
    QTest::newRow("other letter case") << "kelmora.exe" << "site" << OldBuild << "" << 1
                                       << "(there is Kelmora.exe" << false;
    QTest::newRow("missing list") << "suite2.progstxt" << "site" << OldBuild << "" << 1
                                  << "No program suite2.progstxt" << false;
    // A list naming only absent programs fails with 1, while mixed.progstxt, with one present
    // program, still installs it and ends with 0.
    QTest::newRow("a list of programs not here") << "gone.progstxt" << "site" << OldBuild << ""
                                                 << 1 << "names no program" << false;
    QTest::newRow("a list with one program not here") << "mixed.progstxt" << "site" << OldBuild
                                                      << "" << 0 << "Installed Kelmora.exe" << true;
    // No window to close a message box: the reply goes to the error output and the job ends.
    QTest::newRow("DEBUG") << "Kelmora.exe DEBUG" << "site" << OldBuild << "" << 0
                           << "Installed Kelmora.exe" << true;
}

void TestWebUpdateJob::job()
{
    QFETCH(QString, what);
    QFETCH(QString, signer);
    QFETCH(QDateTime, localTime);
    QFETCH(QString, host);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(bool, installed);

    QTemporaryDir dir;
    // local ends with a slash, since it goes into LOCAL= as it stands, and gets a files subfolder
    // before the job runs.
    const QString local = dir.filePath(QStringLiteral("local")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(local + QStringLiteral("files")));
    // Each row publishes the site's build again with its own signer, so no row depends on the one
    // before it.
    QVERIFY(pSite->publish(QStringLiteral("Kelmora.exe"), "build of December", NewBuild, signer));
    QVERIFY(writeat(local + QStringLiteral("Kelmora.exe"), "build of January", localTime));
    QVERIFY(writeat(local + QStringLiteral("suite.progstxt"), "Kelmora.exe\n", OldBuild));
    QVERIFY(writeat(local + QStringLiteral("gone.progstxt"), "Gone.exe\n", OldBuild));
    QVERIFY(writeat(local + QStringLiteral("mixed.progstxt"), "Gone.exe\nKelmora.exe\n", OldBuild));
    // An empty host means the site's own HTTPS port on localhost.
    pSite->writesettings(host.isEmpty()
            ? QStringLiteral("localhost:") + QString::number(pSite->nginx().httpsPort())
            : host);

    // what may carry more words after a space: "Kelmora.exe DEBUG" gives WEBUPDATE=Kelmora.exe,
    // LOCAL= and then DEBUG as a third argument.
    QStringList words { QStringLiteral("WEBUPDATE=") + what.section(QLatin1Char(' '), 0, 0),
        QStringLiteral("LOCAL=") + local };
    if (what.contains(QLatin1Char(' ')))
        words.append(what.section(QLatin1Char(' '), 1));
    const TRun done = run(words, dir.path());
    // With DEBUG the reply goes to the error output, where gf= must appear.
    if (words.contains(QStringLiteral("DEBUG")))
        QVERIFY2(done.err.contains(QLatin1String("gf=")), qPrintable(done.err));
    QVERIFY2(done.exitCode == exitCode, qPrintable(done.out + done.err));
    // The said text is sought in the standard output on success and in the error output on
    // failure.
    QVERIFY2((exitCode == 0 ? done.out : done.err).contains(said), qPrintable(done.out + done.err));
    QCOMPARE(readall(local + QStringLiteral("Kelmora.exe")),
        installed ? QByteArray("build of December") : QByteArray("build of January"));
    // An install keeps the replaced build as Kelmora.exe.X01; without an install no such file
    // appears.
    QCOMPARE(QFileInfo::exists(local + QStringLiteral("Kelmora.exe.X01")), installed);
}

void TestWebUpdateJob::missingLocalFolder()
{
    QTemporaryDir dir;
    // The folder named by LOCAL= is never created.
    const TRun done = run({ QStringLiteral("WEBUPDATE=Kelmora.exe"),
                              QStringLiteral("LOCAL=") + dir.filePath(QStringLiteral("gone")) },
        dir.path());
    // Exit code 3 marks a missing local folder, apart from 1 and 2.
    QCOMPARE(done.exitCode, 3);
    QVERIFY2(done.err.contains(QLatin1String("Missing local folder")), qPrintable(done.err));
}

// A signature made by the site's key for a file of the given name, as minisign writes it.
bool TestWebUpdateJob::signas(const QString &name, const QByteArray &bytes, QByteArray &signature)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(name);
    // The file is stamped NewBuild and then signed with site.key by minisign -S, which writes
    // file.minisig beside it.
    if (!writeat(file, bytes, NewBuild))
        return false;
    QProcess minisign;
    minisign.start(QStringLiteral("minisign"), { QStringLiteral("-S"), QStringLiteral("-s"),
        pSiteDir.filePath(QStringLiteral("site.key")), QStringLiteral("-m"), file });
    // Closing the write channel gives minisign an empty input, so a prompt ends at once instead of
    // blocking until the timeout.
    minisign.closeWriteChannel();
    if (!minisign.waitForFinished(30000) || minisign.exitCode() != 0)
        return false;
    signature = readall(file + QStringLiteral(".minisig"));
    return !signature.isEmpty();
}

// A copy of the installer that finds Qt's platform plugins but no TLS backend, as on a machine
// whose OpenSSL is missing: qt.conf beside a program names its plugin folder.
QString TestWebUpdateJob::withouttls(const QString &folder)
{
    const QString plugins = folder + QStringLiteral("/plugins");
    QDir().mkpath(plugins);
    const QString platforms = QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    // Only the platforms folder is linked into the copy's plugin folder, so the copy starts
    // without a display yet has no TLS backend to load.
    QFile::link(platforms, plugins + QStringLiteral("/platforms"));
    const QString program = folder + QStringLiteral("/KelmoraInstaller");
    QFile::copy(QStringLiteral(KELMORA_INSTALLER), program);
    QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // qt.conf beside the copy points Plugins at that folder.
    writeat(folder + QStringLiteral("/qt.conf"), "[Paths]\nPlugins=" + plugins.toUtf8() + "\n", NewBuild);
    return program;
}

void TestWebUpdateJob::refusals_data()
{
    QTest::addColumn<QString>("site"); // what the site offers as Kelmora.exe
    QTest::addColumn<QString>("said");
    QTest::newRow("older signed build") << "older" << "not later than the installed build";
    QTest::newRow("the same signed build") << "same" << "not later than the installed build";
    QTest::newRow("another program's build and signature") << "tool" << "was signed as Tool.exe";
    // Settings cap downloads at 1 MiB, and the huge build is 2 << 20, that is 2097152 bytes.
    QTest::newRow("a download past the ceiling") << "huge" << "larger than the 1 MiB a download may take";
    QTest::newRow("no TLS backend") << "notls" << "needs HTTPS";
}

// Each refusal leaves the live program, its signature and its backups as they were, byte for byte.
void TestWebUpdateJob::refusals()
{
    QFETCH(QString, site);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local")) + QLatin1Char('/');
    const QString live = local + QStringLiteral("Kelmora.exe");
    QVERIFY(QDir().mkpath(local));
    const QByteArray build = "build of December";
    QByteArray older;
    QByteArray current;
    // older signs the December bytes first; after the wait, current signs the January bytes, so
    // older carries the earlier signed time.
    QVERIFY(signas(QStringLiteral("Kelmora.exe"), build, older));
    QTest::qWait(1100); // minisign's signed time counts in seconds
    QVERIFY(signas(QStringLiteral("Kelmora.exe"), "build of January", current));
    // The live program, its signature current and one backup make up the three files checked after
    // the job.
    QVERIFY(writeat(live, "build of January", OldBuild));
    QVERIFY(writeat(live + QStringLiteral(".minisig"), current, OldBuild));
    QVERIFY(writeat(live + QStringLiteral(".X01"), "build of 2025", OldBuild));
    QVERIFY(pSite->publish(QStringLiteral("Kelmora.exe"), site == QLatin1String("huge") ? QByteArray(2 << 20, 'h') : build, NewBuild));
    const QString offered = pSite->builds() + QStringLiteral("/Kelmora.exe");
    // The offered December bytes get the older signature, which predates the live one.
    if (site == QLatin1String("older"))
        QVERIFY(writeat(offered + QStringLiteral(".minisig"), older, NewBuild));
    // The offered file and its signature then equal the live ones byte for byte.
    if (site == QLatin1String("same"))
        QVERIFY(writeat(offered + QStringLiteral(".minisig"), current, NewBuild) && writeat(offered, "build of January", NewBuild));
    QByteArray tool;
    // A valid signature by the site's key, but made for a file named Tool.exe.
    if (site == QLatin1String("tool"))
        QVERIFY(signas(QStringLiteral("Tool.exe"), build, tool) && writeat(offered + QStringLiteral(".minisig"), tool, NewBuild));
    // MaxDownloadMB=1 holds for every row, and only the huge build exceeds it.
    pSite->writesettings(QStringLiteral("localhost:") + QString::number(pSite->nginx().httpsPort()),
        { QStringLiteral("MaxDownloadMB=1") });
    const QMap<QString, QByteArray> before = { { live, readall(live) },
        { live + QStringLiteral(".minisig"), readall(live + QStringLiteral(".minisig")) },
        { live + QStringLiteral(".X01"), readall(live + QStringLiteral(".X01")) } };

    // Only the notls row runs the copy without a TLS backend; the others run the built installer.
    const QString program = site == QLatin1String("notls") ? withouttls(dir.filePath(QStringLiteral("bin"))) : QString();
    const TRun done = run({ QStringLiteral("WEBUPDATE=Kelmora.exe"), QStringLiteral("LOCAL=") + local },
        dir.path(), program);
    QVERIFY2(done.exitCode == 1, qPrintable(done.out + done.err));
    QVERIFY2(done.err.contains(said), qPrintable(done.out + done.err));
    for (auto it = before.cbegin(); it != before.cend(); ++it)
        QCOMPARE(readall(it.key()), it.value());
    // Still exactly three files: no download, signature or further backup is left in the local
    // folder.
    QCOMPARE(QDir(local).entryList(QDir::Files | QDir::Hidden).size(), 3);
    // The log line is checked for every row but notls.
    if (site != QLatin1String("notls")) {
        const QByteArray log = readall(dir.filePath(QStringLiteral("Documents/Corvane/QorInstaller.log")));
        QVERIFY2(log.contains("Not updated Kelmora.exe: "), log.constData());
    }
}

void TestWebUpdateJob::hostileReplies_data()
{
    QTest::addColumn<QString>("asked");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    // The site's check of Smuggler.exe also answers a newer record for Kelmora.exe.
    QTest::newRow("a record for a program not asked about") << "Smuggler.exe" << 0
                                                           << "which was not asked about";
    // A reply too large for the job ends it with exit code 1.
    QTest::newRow("a reply past the limit") << "Bloated.exe" << 1 << "larger than 8 MiB";
}

// Whatever the site answers for one program, another live program stays as it was.
void TestWebUpdateJob::hostileReplies()
{
    QFETCH(QString, asked);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local")) + QLatin1Char('/');
    const QString live = local + QStringLiteral("Kelmora.exe");
    QVERIFY(QDir().mkpath(local));
    QVERIFY(writeat(live, "build of January", OldBuild));
    // The asked program exists locally too, with old content, so an install of it shows in the
    // last comparison.
    QVERIFY(writeat(local + asked, "old " + asked.toLatin1(), OldBuild));
    // Kelmora.exe is published signed and newer too, so a job that acted on a record it was not
    // asked about would replace it.
    for (const QString &name : { QStringLiteral("Kelmora.exe"), asked })
        QVERIFY(pSite->publish(name, "signed build of " + name.toLatin1(), NewBuild));
    pSite->writesettings(QStringLiteral("localhost:") + QString::number(pSite->nginx().httpsPort()));

    const TRun done = run({ QStringLiteral("WEBUPDATE=") + asked, QStringLiteral("LOCAL=") + local }, dir.path());
    QVERIFY2(done.exitCode == exitCode, qPrintable(done.out + done.err));
    QVERIFY2((done.out + done.err).contains(said), qPrintable(done.out + done.err));
    QCOMPARE(readall(live), QByteArray("build of January"));
    // Only Kelmora.exe itself may match: no backup, signature or download beside it.
    QCOMPARE(QDir(local).entryList({ QStringLiteral("Kelmora.exe*") }, QDir::Files | QDir::Hidden).size(), 1);
    // The asked program is replaced only when the job ends with 0.
    QCOMPARE(readall(local + asked), exitCode == 0 ? "signed build of " + asked.toLatin1() : "old " + asked.toLatin1());
}

// Two scheduled jobs at once, each with its own downloads: both builds arrive whole.
void TestWebUpdateJob::twoUpdatesAtOnce()
{
    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(local));
    for (const QString &name : { QStringLiteral("Kelmora.exe"), QStringLiteral("Tool.exe") }) {
        // Each build is 4 << 20 bytes of its name's first letter, K or T, so a mixed-up or
        // cut-short download shows in the comparison.
        QVERIFY(pSite->publish(name, QByteArray(4 << 20, name.at(0).toLatin1()), NewBuild));
        QVERIFY(writeat(local + name, "old", OldBuild));
    }
    pSite->writesettings(QStringLiteral("localhost:") + QString::number(pSite->nginx().httpsPort()));
    QList<QProcess *> jobs;
    // Both jobs start before either is waited for, so they run at the same time in one local
    // folder and one home.
    for (const QString &name : { QStringLiteral("Kelmora.exe"), QStringLiteral("Tool.exe") }) {
        // Parenting to the test object frees the process later, even when a check below returns
        // early before qDeleteAll.
        auto *job = new QProcess(this);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Only DISPLAY is removed here.
        environment.remove(QStringLiteral("DISPLAY"));
        environment.insert(QStringLiteral("ALLUSERSPROFILE"), pSite->allusers());
        environment.insert(QStringLiteral("HOME"), dir.path());
        job->setProcessEnvironment(environment);
        job->start(QStringLiteral(KELMORA_INSTALLER), { QStringLiteral("WEBUPDATE=") + name, QStringLiteral("LOCAL=") + local });
        jobs.append(job);
    }
    for (QProcess *job : jobs) {
        QVERIFY(job->waitForFinished(120000));
        QVERIFY2(job->exitCode() == 0, job->readAllStandardError().constData());
    }
    QCOMPARE(readall(local + QStringLiteral("Kelmora.exe")), QByteArray(4 << 20, 'K'));
    QCOMPARE(readall(local + QStringLiteral("Tool.exe")), QByteArray(4 << 20, 'T'));
    qDeleteAll(jobs);
}

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, with no GUI application object.
QTEST_GUILESS_MAIN(TestWebUpdateJob)
#include "tst_webupdatejob.moc"
