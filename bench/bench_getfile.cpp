// TQorPost::GetFile against curl on one 1 GiB file that nginx serves over loopback (median of
// three runs each), and GetFile's peak memory for 64 MiB and for 1 GiB, each measured in a child
// run of this program so that one figure cannot carry over into the other.
// Usage: bench_getfile <work folder>
//        bench_getfile --child <url> <target>   (prints "<seconds> <VmHWM KiB> <ok>")

#include "common/net/qorpost.h"
#include "tests/servers/qortestservers.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Measures TQorPost::GetFile against curl on files that a local nginx serves over plain HTTP, and
// reports GetFile's peak resident memory. Each GetFile download runs in a fresh child process of
// this program. The child prints its time, its VmHWM from /proc and its success on one line, which
// runChild parses. bench checks free disk space, writes the two files and starts nginx. compare
// alternates curl and child runs on the large file, then runs the small one once. main removes the
// whole work folder at the end.
constexpr qint64 kMiB = 1024 * 1024;
constexpr qint64 kBigMiB = 1024;
constexpr qint64 kSmallMiB = 64;
constexpr int kRuns = 3;
// The source, one target at a time (the previous one is removed first) and some room.
constexpr qint64 kNeededMiB = kBigMiB * 2 + kSmallMiB + 256;

// A value of -1 in either field means the run failed or its figure could not be read.
struct Run {
    double seconds = -1;
    qint64 hwmKiB = -1;
};

qint64 vmhwmKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    }
    return -1;
}

int child(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QString url = QString::fromLocal8Bit(argv[2]);
    const QString target = QString::fromLocal8Bit(argv[3]);
    QElapsedTimer timer;
    bool ok = false;
    {
        TQorPost post;
        timer.start();
        ok = post.GetFile(url, target);
    }
    const double seconds = timer.nsecsElapsed() / 1e9;
    QTextStream(stdout) << seconds << ' ' << vmhwmKiB() << ' ' << int(ok) << '\n';
    return ok ? 0 : 1;
}

// Free space of the folder's file system in MiB, as df reports it; -1 when df cannot tell.
qint64 freeMiB(const QString &folder)
{
    QProcess df;
    df.start(QStringLiteral("df"), { QStringLiteral("-Pk"), folder });
    if (!df.waitForFinished(10000) || df.exitCode() != 0)
        return -1;
    const QList<QByteArray> lines = df.readAllStandardOutput().trimmed().split('\n');
    const QList<QByteArray> fields = lines.last().simplified().split(' ');
    // In df -P output the fourth field of the data line is the available space in 1024-byte
    // blocks, so dividing by 1024 gives MiB; 2,500,000 KiB gives 2441 MiB.
    return fields.size() > 3 ? fields.at(3).toLongLong() / 1024 : -1;
}

// Data no transfer can compress: one random block, each copy stamped with its own index.
bool makeSource(const QString &path, qint64 sizeMiB)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(4 * kMiB, Qt::Uninitialized);
    QRandomGenerator(20261216).fillRange(
        reinterpret_cast<quint32 *>(block.data()), block.size() / 4);
    // Each write is 4 MiB, so sizeMiB / 4 blocks are written: 256 for the large file and 16 for
    // the small one. Stamping the index into the first eight bytes makes every block differ.
    for (qint64 i = 0; i < sizeMiB / 4; ++i) {
        memcpy(block.data(), &i, sizeof i);
        if (file.write(block) != block.size())
            return false;
    }
    return file.flush();
}

Run runChild(const QString &self, const QString &url, const QString &target)
{
    QFile::remove(target);
    // The transfer log and any proxy settings belong to a home of the benchmark's own.
    const QString home = QFileInfo(target).absolutePath() + QStringLiteral("/home");
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(self, { QStringLiteral("--child"), url, target });
    Run run;
    // waitForFinished(-1) waits with no time limit. A non-zero exit, which the child gives when
    // GetFile fails, leaves both fields at -1.
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        return run;
    const QList<QByteArray> words = process.readAllStandardOutput().simplified().split(' ');
    // Output that is not exactly three words also leaves the run at -1.
    if (words.size() == 3) {
        run.seconds = words.at(0).toDouble();
        run.hwmKiB = words.at(1).toLongLong();
    }
    return run;
}

Run runCurl(const QString &url, const QString &target)
{
    QFile::remove(target);
    QElapsedTimer timer;
    timer.start();
    Run run;
    // This figure runs from before curl starts until it exits, so it includes curl's start-up.
    if (QProcess::execute(
            QStringLiteral("curl"), { QStringLiteral("-s"), QStringLiteral("-o"), target, url })
        == 0)
        run.seconds = timer.nsecsElapsed() / 1e9;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    // Sorting puts any failed -1 first, so one failed run makes the whole median -1.
    return values.empty() || values.front() < 0 ? -1 : values[values.size() / 2];
}

QString mibPerSecond(double seconds)
{
    // This always divides the large file's size, so it is used only for the 1 GiB timings.
    return QString::number(double(kBigMiB) / seconds, 'f', 0) + QStringLiteral(" MiB/s");
}

// The two clients take turns, so neither always meets a warmer cache.
int compare(
    QTextStream &out, const QString &self, const QString &work, const QorTest::TNginxServer &nginx)
{
    const QString big = nginx.httpUrl(QStringLiteral("/big.bin"));
    const QString target = work + QStringLiteral("/target.bin");
    std::vector<double> curl, getfile;
    qint64 bigHwm = -1;
    // bigHwm keeps the largest peak of the three large-file runs.
    for (int i = 0; i < kRuns; ++i) {
        curl.push_back(runCurl(big, target).seconds);
        const Run run = runChild(self, big, target);
        getfile.push_back(run.seconds);
        bigHwm = std::max(bigHwm, run.hwmKiB);
    }
    const Run small = runChild(self, nginx.httpUrl(QStringLiteral("/small.bin")), target);
    QFile::remove(target);
    const double curlSeconds = median(curl);
    const double getSeconds = median(getfile);
    if (curlSeconds <= 0 || getSeconds <= 0 || small.hwmKiB < 0) {
        out << "a download failed\n";
        return 1;
    }
    // The ratio is curl's time over GetFile's, which equals GetFile's rate over curl's, so 0.90
    // means GetFile reaches 90 % of curl's speed.
    out << "GetFile " << kBigMiB << " MiB over loopback: " << mibPerSecond(getSeconds) << ", curl "
        << mibPerSecond(curlSeconds) << ", ratio "
        << QString::number(curlSeconds / getSeconds, 'f', 2) << " (goal >= 0.90)\n";
    out << "GetFile peak memory (VmHWM): " << kSmallMiB << " MiB download " << small.hwmKiB / 1024
        << " MiB, " << kBigMiB << " MiB download " << bigHwm / 1024 << " MiB\n";
    return 0;
}

int bench(QTextStream &out, const QString &self, const QString &work)
{
    const qint64 space = freeMiB(work);
    // An unknown free space (-1) does not stop the run; too little space skips it with exit code
    // 0.
    if (space >= 0 && space < kNeededMiB) {
        out << "too little free disk in " << work << ": " << space << " MiB, the benchmark needs "
            << kNeededMiB << " MiB; skipped\n";
        return 0;
    }
    const QString www = work + QStringLiteral("/www");
    QDir().mkpath(www);
    if (!makeSource(www + QStringLiteral("/big.bin"), kBigMiB)
        || !makeSource(www + QStringLiteral("/small.bin"), kSmallMiB)) {
        out << "cannot write the files to serve in " << www << '\n';
        return 1;
    }
    QString error;
    QorTest::TTestCA ca;
    // plainHttp serves over HTTP; the CA is still made because nginx.start takes it.
    QorTest::TNginxOptions options;
    options.documentRoot = www;
    options.plainHttp = true;
    QorTest::TNginxServer nginx(work + QStringLiteral("/nginx"));
    if (!ca.make(work + QStringLiteral("/ca"), error) || !nginx.start(ca, options, error)) {
        out << "cannot start nginx: " << error << '\n';
        return 1;
    }
    const int result = compare(out, self, work, nginx);
    nginx.stop();
    QDir(www).removeRecursively();
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    // The child branch comes before QCoreApplication because child makes its own QApplication, and
    // a process can hold only one application object.
    if (argc == 4 && qstrcmp(argv[1], "--child") == 0)
        return child(argc, argv);
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "usage: bench_getfile <work folder>\n";
        return 2;
    }
    for (const char *tool : { "nginx", "curl", "openssl" }) {
        if (const QString why = QorTest::missingTool(QString::fromLatin1(tool)); !why.isEmpty()) {
            out << why << "; skipped\n";
            // A missing tool skips the benchmark with exit code 0 rather than failing it.
            return 0;
        }
    }
    const QString work
        = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QStringLiteral("/getfile");
    QDir().mkpath(work);
    const int result = bench(out, QCoreApplication::applicationFilePath(), work);
    QDir(work).removeRecursively();
    return result;
}
