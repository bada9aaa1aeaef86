// A morning of many workstations: N launchers log in at once against one share (smbd behind the
// counting relay), each a process of its own with its own mount, local folder and settings, for
// two mornings: nothing new, and a new 50 MB Kelmora.exe. Measured: the time until the last
// workstation has started the main program (after installing the new build), and the bytes the
// share sent. The new build must cost N times its size and no more.
//
// KELMORA_MORNING_N (default "1 20 100 300"), KELMORA_MORNING_NEW_N (the counts that also get a
// new build, the same by default) and KELMORA_MORNING_RTT (ms, default 1) change the morning;
// KELMORA_MORNING_PLOT names the PNG drawn with gnuplot (default beside the figures in the work
// folder).
#include "sharebench.h"

#include "tests/share/qortestshare.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ShareBench;

namespace {

// Runs one Samba share behind a counting relay and times mornings in which n workstation processes
// start against it at once. Site::start writes the programs folder and two builds, then starts the
// server and the relay. grow adds mounts through the relay. morning publishes a build, prepares
// each workstation, resets the relay, starts the morningstation processes and reads back the
// relay's counts. main raises the open-file limit and walks the counts from KELMORA_MORNING_N. It
// runs a nothing-new morning for each count and a new-build morning for those also in
// KELMORA_MORNING_NEW_N, writes one data line per count and draws the lines with gnuplot.
constexpr qint64 BuildSize = 50 * MiB;
// 300 workstations and the share on two cores take about 12 minutes for a new build.
constexpr int MorningTimeoutMs = 30 * 60 * 1000;

void print(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

// ms stays -1 and the counts stay 0 when setup fails before any process starts. Otherwise ms is
// when the last finished signal arrived, started counts exit code 0, withBuild counts stations
// holding the expected build, and the rest are the relay's byte and request counts.
struct Morning {
    qint64 ms = -1;
    int started = 0;
    int withBuild = 0;
    qint64 served = 0;
    qint64 readData = 0;
    qint64 requests = 0;
};

// Puts `build` in place as the share's Kelmora.exe without touching the file workstations may
// hold a link to.
bool publish(const QString &build, const QString &programs)
{
    const QByteArray staged = QFile::encodeName(programs + QStringLiteral("/.publishing"));
    ::unlink(staged.constData());
    return ::link(QFile::encodeName(build).constData(), staged.constData()) == 0
           && ::rename(staged.constData(),
                       QFile::encodeName(programs + QStringLiteral("/Kelmora.exe")).constData())
                  == 0;
}

class Site
{
public:
    // pServer gets its own folder under the root; the other paths are set in start.
    explicit Site(const QString &root) : pRoot(root), pServer(root + QStringLiteral("/samba")) {}

    bool start(int rtt, QString &error)
    {
        pPrograms = pRoot + QStringLiteral("/programs");
        pOld = pRoot + QStringLiteral("/build1.exe");
        pNew = pRoot + QStringLiteral("/build2.exe");
        // Both builds are BuildSize bytes, and the new one's time is 86400 s, one day, after the
        // old one's.
        if (!makePrograms(pPrograms, 4096) || !writeProgram(pOld, BuildSize, 1, ReleaseSeconds)
            || !writeProgram(pNew, BuildSize, 2, ReleaseSeconds + 86400)) {
            error = QStringLiteral("The programs folder could not be made");
            return false;
        }
        // The old build is published before the server starts, and the relay starts after the
        // server because it needs the server's address.
        return publish(pOld, pPrograms)
               && pServer.start({{QStringLiteral("programs"), pPrograms}}, error)
               && pRelay.start(pServer.address(), rtt, error);
    }

    // Workstations 0..n-1, each with its own mount; earlier ones are kept.
    bool grow(int n, QString &error)
    {
        // Mount folders are numbered by the current count, so for counts 1, 20, 100 only the
        // missing mounts are added, and a smaller n adds nothing.
        while (int(pMounts.size()) < n) {
            const QString folder = pRoot + QStringLiteral("/mount-%1").arg(pMounts.size());
            auto mount = std::make_unique<QorTest::TShareMount>(folder);
            // A busy morning makes the share slow to answer; a workstation's client waits a minute.
            mount->setReplyTimeout(60000);
            // Every mount goes to the relay's address, so the share's traffic passes through the
            // relay's counters.
            if (!mount->mount(pRelay.address(), {}, error))
                return false;
            pMounts.push_back(std::move(mount));
        }
        return true;
    }

    // A workstation that logged in yesterday: the release's build, linked, not copied.
    bool station(int i, Workstation &station)
    {
        QString shared = pMounts.at(i)->path(QStringLiteral("programs"));
        shared.chop(1);
        const QString root = pRoot + QStringLiteral("/ws-%1").arg(i);
        // The workstation folder is removed first, so each morning starts from a newly made
        // workstation.
        QDir(root).removeRecursively();
        if (!makeWorkstation(root, shared, station))
            return false;
        for (const QString &library : {QStringLiteral("/dbxmys.dll"), QStringLiteral("/libmysql.dll")}) {
            // station.local is joined without a separator, so mid(1) drops the library's leading
            // slash.
            if (!copyWithTime(pPrograms + library, station.local + library.mid(1)))
                return false;
        }
        const QByteArray main = QFile::encodeName(station.local + QStringLiteral("Kelmora.exe"));
        ::unlink(main.constData());
        if (::link(QFile::encodeName(pOld).constData(), main.constData()) != 0)
            return false;
        return writeRedirection(station, shared);
    }

    Morning morning(int n, bool newBuild)
    {
        Morning result;
        // Each morning publishes its own build, so a new-build morning does not leave the new
        // build in place for the next nothing-new one.
        if (!publish(newBuild ? pNew : pOld, pPrograms))
            return result;
        QList<Workstation> stations;
        for (int i = 0; i < n; ++i) {
            Workstation one;
            if (!station(i, one))
                return result;
            stations.append(one);
        }
        // What each client cached of the share's times has gone by the time people log in.
        QThread::msleep(1500);
        // The counters are reset after the stations are prepared and before the clock starts, so
        // setup traffic is not counted.
        pRelay.reset();
        QList<QProcess *> processes;
        QElapsedTimer clock;
        clock.start();
        for (const Workstation &one : stations) {
            auto *process = new QProcess;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("ALLUSERSPROFILE"), one.allusers);
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            process->setProcessEnvironment(env);
            process->setStandardOutputFile(one.local + QStringLiteral("../station.out"));
            process->setStandardErrorFile(one.local + QStringLiteral("../station.err"));
            // Each finish overwrites ms, so once all have run it holds the time of the last finish
            // delivered. result and clock live until morning returns, after the processes are
            // deleted.
            QObject::connect(process, &QProcess::finished, [&result, &clock](int code) {
                result.ms = clock.elapsed();
                result.started += code == 0 ? 1 : 0;
            });
            // A group of its own, so that a workstation stopped at the time-out takes its
            // installer with it.
            process->setChildProcessModifier([] { ::setpgid(0, 0); });
            process->start(QCoreApplication::applicationDirPath() + QStringLiteral("/morningstation"),
                           {one.local});
            processes.append(process);
        }
        for (QProcess *process : processes) {
            // All processes share one deadline measured on the clock. The max with 1 keeps the
            // wait positive, since -1 would make waitForFinished wait without limit; past 30
            // minutes each remaining wait is 1 ms.
            process->waitForFinished(std::max<qint64>(1, MorningTimeoutMs - clock.elapsed()));
            if (process->state() != QProcess::NotRunning) {
                ::kill(-pid_t(process->processId()), SIGKILL);
                process->kill();
                process->waitForFinished();
            }
            // Processing events delivers the finished signals of processes already done before the
            // next wait.
            QCoreApplication::processEvents();
        }
        qDeleteAll(processes);
        const QJsonObject stats = pRelay.stats();
        result.served = stats.value(QStringLiteral("toClient")).toInteger();
        result.readData = stats.value(QStringLiteral("readData")).toInteger();
        result.requests = stats.value(QStringLiteral("requests")).toInteger();
        for (const Workstation &one : stations) {
            // A station counts only when its Kelmora.exe is exactly BuildSize and its first MiB
            // contains the marker line for this morning's build.
            QFile main(one.local + QStringLiteral("Kelmora.exe"));
            if (main.size() == BuildSize && main.open(QIODevice::ReadOnly)
                && main.read(1 << 20).contains(newBuild ? "\nbuild 2\n" : "\nbuild 1\n"))
                ++result.withBuild;
        }
        return result;
    }

    // Only the workstation folders are removed; the mounts stay for larger counts.
    void removeStations(int n)
    {
        for (int i = 0; i < n; ++i)
            QDir(pRoot + QStringLiteral("/ws-%1").arg(i)).removeRecursively();
    }

private:
    // Writes the share's files folder, without a newline, to files/filesdir.txt in the station's
    // local folder, truncating what was there.
    static bool writeRedirection(const Workstation &station, const QString &shared)
    {
        QFile file(station.local + QStringLiteral("files/filesdir.txt"));
        const QByteArray line = QFile::encodeName(shared + QStringLiteral("/files"));
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(line) == line.size();
    }

    QString pRoot;
    QString pPrograms;
    QString pOld;
    QString pNew;
    QorTest::TSambaServer pServer;
    Relay pRelay;
    // Index i holds workstation i's mount, kept across mornings and counts.
    std::vector<std::unique_ptr<QorTest::TShareMount>> pMounts;
};

bool plot(const QString &data, const QString &png, QString &error)
{
    const QString gnuplot = QStandardPaths::findExecutable(QStringLiteral("gnuplot"));
    if (gnuplot.isEmpty()) {
        error = QStringLiteral("gnuplot is not installed (package gnuplot-nox): no plot");
        return false;
    }
    // Reads the data columns N, ms_new, ms_nothing, bytes_new and bytes_nothing. The left panel
    // shows times in seconds (ms / 1000), and the right one shows megabytes (bytes / 1048576) on a
    // log scale. A NaN in column 4 fails $4 == $4, so the dashed N x 50 MB line appears only for
    // counts that had a new-build morning.
    const QString script = QStringLiteral(
        "set terminal pngcairo size 1100,440 font 'Sans,10'\n"
        "set output '%2'\n"
        "set multiplot layout 1,2 title 'A morning of many workstations against one share'\n"
        "set key top left\n"
        "set grid\n"
        "set logscale x\n"
        "set xtics (1, 20, 100, 300)\n"
        "set xrange [0.8:400]\n"
        "set xlabel 'workstations logging in at once'\n"
        "set ylabel 'seconds until the last has started Kelmora'\n"
        "plot '%1' using 1:($2/1000) with linespoints lw 2 pt 7 title 'new 50 MB build', "
        "'' using 1:($3/1000) with linespoints lw 2 pt 5 title 'nothing new'\n"
        "set logscale y\n"
        "set ylabel 'MB the share sent'\n"
        "plot '%1' using 1:($4/1048576) with linespoints lw 2 pt 7 title 'new 50 MB build', "
        "'' using 1:($4 == $4 ? $1*50 : NaN) with lines dt 2 lw 2 title 'N x 50 MB', "
        "'' using 1:($5/1048576) with linespoints lw 2 pt 5 title 'nothing new'\n"
        "unset multiplot\n").arg(data, png);
    QProcess run;
    // Merged channels put gnuplot's error messages into the text read on failure.
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(gnuplot, {});
    // The script goes to gnuplot's standard input, and closing the write channel ends that input
    // so gnuplot can finish.
    run.write(script.toUtf8());
    run.closeWriteChannel();
    if (run.waitForFinished(60000) && run.exitCode() == 0)
        return true;
    error = QStringLiteral("gnuplot failed: ") + QString::fromLocal8Bit(run.readAll());
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (const QString why = QorTest::shareUnavailable(); !why.isEmpty()) {
        print(QStringLiteral("Morning of many workstations: not measured. ") + why);
        return 0;
    }
    rlimit files {};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        // The soft open-file limit is raised to the hard one because a morning keeps up to n
        // QProcess objects, each with its own descriptors, open in this process at once; a failure
        // here is ignored.
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QList<int> counts;
    const QString wanted = qEnvironmentVariable("KELMORA_MORNING_N", QStringLiteral("1 20 100 300"));
    for (const QString &word : wanted.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        counts.append(word.toInt());
    bool given = false;
    const int setRtt = qEnvironmentVariableIntValue("KELMORA_MORNING_RTT", &given);
    // An unset or non-numeric KELMORA_MORNING_RTT gives 1 ms.
    const int rtt = given ? setRtt : 1;
    QList<int> newCounts;
    const QString wantedNew
        = qEnvironmentVariable("KELMORA_MORNING_NEW_N", QStringLiteral("1 20 100 300"));
    for (const QString &word : wantedNew.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        newCounts.append(word.toInt());
    QTemporaryDir dir(base + QStringLiteral("/morning-XXXXXX"));
    Site site(dir.path());
    QString error;
    if (!site.start(rtt, error)) {
        print(QStringLiteral("Morning: ") + error);
        return 1;
    }
    // The data file is written under base, beside the temporary folder, so it survives that
    // folder's removal when dir is destroyed.
    const QString dataPath = base + QStringLiteral("/share-morning.dat");
    QFile data(dataPath);
    data.open(QIODevice::WriteOnly | QIODevice::Truncate);
    data.write("# N  ms_new  ms_nothing  bytes_new  bytes_nothing\n");
    print(QStringLiteral("Round trip %1 ms; build %2 MB; one run per morning").arg(rtt).arg(BuildSize / MiB));
    // Only counts from KELMORA_MORNING_N are run; a count that appears only in
    // KELMORA_MORNING_NEW_N is ignored.
    for (const int n : counts) {
        if (!site.grow(n, error)) {
            print(QStringLiteral("Morning: ") + error);
            return 1;
        }
        const Morning nothing = site.morning(n, false);
        print(QStringLiteral("N=%1  nothing new: last started after %2 ms (%3 started), share "
                             "sent %4 KB in %5 requests")
                  .arg(n).arg(nothing.ms).arg(nothing.started).arg(nothing.served / 1024)
                  .arg(nothing.requests));
        if (!newCounts.contains(n)) {
            site.removeStations(n);
            // NaN fills the new-build columns, which the plot skips.
            data.write(QStringLiteral("%1 NaN %2 NaN %3\n").arg(n).arg(nothing.ms).arg(nothing.served)
                           .toUtf8());
            continue;
        }
        const Morning fresh = site.morning(n, true);
        site.removeStations(n);
        // For n = 20 the expected cost is 20 * 50 = 1000 MB, and ratio compares the file data read
        // through the relay with n * BuildSize.
        print(QStringLiteral("N=%1  new build: last started after %2 ms (%3 started, %4 with the "
                             "new build), share sent %5 MB (file data %6 MB), N x 50 MB = %7 MB, "
                             "ratio %8")
                  .arg(n).arg(fresh.ms).arg(fresh.started).arg(fresh.withBuild)
                  .arg(fresh.served / MiB).arg(fresh.readData / MiB).arg(n * BuildSize / MiB)
                  .arg(ratio(double(fresh.readData), double(n) * BuildSize)));
        data.write(QStringLiteral("%1 %2 %3 %4 %5\n")
                       .arg(n).arg(fresh.ms).arg(nothing.ms).arg(fresh.served).arg(nothing.served)
                       .toUtf8());
        // Flushing after each count keeps the finished lines on disk if a later morning stops the
        // run.
        data.flush();
    }
    data.close();
    const QString png = qEnvironmentVariable("KELMORA_MORNING_PLOT",
                                             base + QStringLiteral("/share-morning.png"));
    if (!plot(dataPath, png, error)) {
        print(error);
        return 1;
    }
    print(QStringLiteral("Plot: ") + png);
    return 0;
}
