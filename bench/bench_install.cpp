// An unattended install of a 256 MiB program by the built installer, beside `cp` of the same file
// in the same run. The installer's figure includes its start, its 500 ms wait before installing,
// the checked copy and the backup rotation; the start-up part is shown on its own (a 1-byte
// program) so that the copy's share can be read off.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Times the installer binary installing a 256 MiB file unattended against cp of the same file,
// plus a 1-byte install that isolates its start-up cost. main builds server, local, plain and home
// folders in a temporary directory and writes both files. In each of three rounds it runs cp, the
// large install and the tiny install in turn, all with the same environment. Each figure is the
// fastest of its three runs, and the copy part is the large install minus the tiny one.
constexpr qint64 BigSize = 256LL * 1024 * 1024;
constexpr int Rounds = 3;

QString installerpath()
{
    // KELMORA_INSTALLER, when set and non-empty, overrides the path next to this benchmark's own
    // folder.
    const QString given = qEnvironmentVariable("KELMORA_INSTALLER");
    if (!given.isEmpty())
        return given;
    return QCoreApplication::applicationDirPath()
        + QStringLiteral("/../installer/KelmoraInstaller");
}

bool writesized(const QString &path, qint64 size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray block(4 * 1024 * 1024, 'k');
    // The last chunk is cut to what remains, so for size 1 the loop writes a single byte and
    // stops.
    for (qint64 written = 0; written < size; written += block.size()) {
        const qint64 chunk = std::min<qint64>(block.size(), size - written);
        if (file.write(block.constData(), chunk) != chunk)
            return false;
    }
    return true;
}

// Wall time of one run in milliseconds; negative when it failed.
double timed(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    // Forwarding keeps the child's error output visible on this terminal, while its standard
    // output stays with the process.
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(program, arguments);
    // A run that takes over ten minutes or exits non-zero reports -1.
    if (!process.waitForFinished(10 * 60 * 1000) || process.exitCode() != 0)
        return -1;
    return clock.nsecsElapsed() / 1e6;
}

double best(QList<double> times)
{
    std::sort(times.begin(), times.end());
    // A failed run's -1 sorts first and becomes the result, so one failure in any round shows up
    // in main's check.
    return times.isEmpty() ? -1 : times.constFirst();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir work(base + QStringLiteral("/bench_install.XXXXXX"));
    const QString server = work.filePath(QStringLiteral("server"));
    const QString local = work.filePath(QStringLiteral("local"));
    const QString plain = work.filePath(QStringLiteral("plain"));
    for (const QString &folder : { server, local, plain, work.filePath(QStringLiteral("home")) })
        QDir().mkpath(folder);
    if (!writesized(server + QStringLiteral("/Kelmora.exe"), BigSize)
        || !writesized(server + QStringLiteral("/tiny.dll"), 1)) {
        std::fprintf(stderr, "cannot write the test files in %s\n", qPrintable(work.path()));
        return 1;
    }

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The environment puts the installer's home and all-users folders inside the temporary
    // directory and gives it the offscreen platform, so it needs no display.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("HOME"), work.filePath(QStringLiteral("home")));
    env.insert(QStringLiteral("ALLUSERSPROFILE"), work.path());
    const QString installer = installerpath();
    const auto install = [&](const QString &name) {
        return timed(installer,
            { QStringLiteral("Install=") + name, QStringLiteral("SERVER=") + server,
                QStringLiteral("LOCAL=") + local },
            env);
    };

    QList<double> copies, installs, starts;
    // This untimed copy writes into the plain folder under the same name, which the timed copies
    // then overwrite.
    timed(QStringLiteral("cp"), { server + QStringLiteral("/Kelmora.exe"), plain },
        env); // warm cache
    for (int round = 0; round < Rounds; ++round) {
        copies.append(timed(QStringLiteral("cp"),
            { QStringLiteral("--preserve=timestamps,mode"), server + QStringLiteral("/Kelmora.exe"),
                plain + QStringLiteral("/Kelmora.exe") },
            env));
        installs.append(install(QStringLiteral("Kelmora.exe")));
        // The 1-byte install pays the same start and wait with almost no copying, so it measures
        // the fixed part.
        starts.append(install(QStringLiteral("tiny.dll")));
    }
    const double copy = best(copies);
    const double whole = best(installs);
    const double start = best(starts);
    if (copy <= 0 || whole <= 0 || start <= 0) {
        std::fprintf(stderr, "a run failed (installer: %s)\n", qPrintable(installer));
        return 1;
    }
    std::printf("install of 256 MiB, best of %d\n", Rounds);
    std::printf("  cp                        %9.1f ms\n", copy);
    std::printf("  KelmoraInstaller          %9.1f ms   ratio %.2f\n", whole, whole / copy);
    std::printf("  of which start and wait   %9.1f ms (1-byte install)\n", start);
    // For example, 1800 ms for the whole install and 700 ms for the 1-byte one leave 1100 ms of
    // copying.
    std::printf("  copy part                 %9.1f ms   ratio %.2f\n", whole - start,
        (whole - start) / copy);
    return 0;
}
