// The library's two file copies against the system's cp on one 256 MiB file, median of three
// runs each. Usage: bench_filecopy <work folder>

#include "common/lib/qorfiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTextStream>

#include <algorithm>
#include <functional>
#include <vector>

namespace {

// Times the library's copyfilebyblocks and copyfilereplace against cp on a 256 MiB file of random
// bytes written into the given folder. medianSeconds removes the target before each of three runs
// and returns the middle time, or -1 when a run fails. cp is timed first and is the reference that
// both ratios divide by. Source and target are removed before the results are checked, so a failed
// run leaves no large files behind.
constexpr int kMiB = 1024 * 1024;
constexpr int kSizeMiB = 256;
constexpr int kRuns = 3;

// Data that no file system can compress or share away.
bool makeSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(kMiB, Qt::Uninitialized);
    QRandomGenerator generator(20260101);
    for (int i = 0; i < kSizeMiB; ++i) {
        // Each 1 MiB block is refilled with the generator's next kMiB / 4 values, so the blocks
        // differ, and the fixed seed makes every source alike.
        generator.fillRange(reinterpret_cast<quint32 *>(block.data()), kMiB / 4);
        if (file.write(block) != block.size())
            return false;
    }
    return file.flush();
}

// Median seconds of `run`, the target removed before each run; negative when a run failed.
double medianSeconds(const QString &target, const std::function<bool()> &run)
{
    std::vector<double> seconds;
    for (int i = 0; i < kRuns; ++i) {
        // Removing the target first makes every run create it anew rather than overwrite the
        // previous run's file.
        QFile::remove(target);
        QElapsedTimer timer;
        timer.start();
        if (!run())
            return -1;
        seconds.push_back(timer.nsecsElapsed() / 1e9);
    }
    std::sort(seconds.begin(), seconds.end());
    // With three runs, sorted index 1 is the middle one.
    return seconds[kRuns / 2];
}

bool systemCopy(const QString &source, const QString &target)
{
    // QProcess::execute returns the program's exit code, or a negative value when cp cannot start
    // or crashes, so only exit code 0 counts as success.
    return QProcess::execute(QStringLiteral("cp"), { source, target }) == 0;
}

void report(QTextStream &out, const char *name, double seconds, double reference)
{
    out << name << ' ' << kSizeMiB << " MiB: " << QString::number(seconds, 'f', 2) << " s, cp "
        << QString::number(reference, 'f', 2) << " s, ratio "
        << QString::number(seconds / reference, 'f', 2) << '\n';
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    if (argc < 2) {
        out << "usage: bench_filecopy <work folder>\n";
        return 2;
    }
    const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    const QString source = folder + QStringLiteral("/bench_source.bin");
    const QString target = folder + QStringLiteral("/bench_target.bin");
    if (!makeSource(source)) {
        out << "cannot write " << source << '\n';
        return 1;
    }

    const double cp = medianSeconds(target, [&] { return systemCopy(source, target); });
    const double blocks =
        medianSeconds(target, [&] { return QorLib::copyfilebyblocks(source, target) == 0; });
    const double replace =
        medianSeconds(target, [&] { return QorLib::copyfilereplace(source, target) == 0; });
    QFile::remove(target);
    QFile::remove(source);
    // cp must be strictly positive because it is the divisor of both ratios; the library copies
    // count as failed only at -1.
    if (cp <= 0 || blocks < 0 || replace < 0) {
        out << "a copy failed\n";
        return 1;
    }
    report(out, "copyfilebyblocks", blocks, cp);
    report(out, "copyfilereplace", replace, cp);
    return 0;
}
