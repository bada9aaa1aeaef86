// Filling the installer's server list from a folder of 20,000 programs, beside a plain listing of
// the same folder with its modification times in the same run.
#include "common/dialogs/qorapplication.h"
#include "installer/kelmorainstallu.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>

namespace {

// Times TInstallfm::FindPrograms filling the server tree from a folder of 20,000 empty program
// files, against a QDir listing of the same folder that reads each file's modification time. Each
// of five rounds times the listing first and then the fill. The printed figures are the medians,
// together with the row count of the last fill.
constexpr int Programs = 20000;
constexpr int Rounds = 5;

bool makeprograms(const QString &folder)
{
    const char *extensions[] = { ".exe", ".dll", ".ocx" };
    for (int i = 0; i < Programs; ++i) {
        QFile file(folder + QStringLiteral("/prog%1").arg(i, 5, 10, QLatin1Char('0'))
            + QLatin1String(extensions[i % 3]));
        // The file is only created; it stays empty and is closed when QFile goes out of scope.
        if (!file.open(QIODevice::WriteOnly))
            return false;
    }
    return true;
}

double median(QList<double> times)
{
    std::sort(times.begin(), times.end());
    // With five rounds, index 2 of the sorted list is the middle one.
    return times.at(times.size() / 2);
}

} // namespace

int main(int argc, char *argv[])
{
    // A platform that is already set is kept, so the benchmark can also run on a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir work(base + QStringLiteral("/bench_findprograms.XXXXXX"));
    // These are set before the application and the library scope are made, so anything they derive
    // from HOME or ALLUSERSPROFILE lies inside the temporary folder.
    qputenv("HOME", work.filePath(QStringLiteral("home")).toLocal8Bit());
    qputenv("ALLUSERSPROFILE", work.path().toLocal8Bit());
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;

    const QString server = work.filePath(QStringLiteral("server"));
    QDir().mkpath(server);
    if (!makeprograms(server)) {
        std::fprintf(stderr, "cannot write the programs in %s\n", qPrintable(server));
        return 1;
    }
    TInstallfm window({ QStringLiteral("SERVER=") + server,
        QStringLiteral("LOCAL=") + work.filePath(QStringLiteral("local")) });
    auto *serverlv = window.findChild<QTreeWidget *>(QStringLiteral("Serverlv"));

    QList<double> fills, listings;
    int shown = 0;
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer clock;
        clock.start();
        const QFileInfoList entries = QDir(server).entryInfoList(QDir::Files);
        qint64 newest = 0;
        for (const QFileInfo &entry : entries)
            newest = std::max(newest, entry.lastModified().toMSecsSinceEpoch());
        listings.append(clock.nsecsElapsed() / 1e6);

        clock.restart();
        window.FindPrograms(server, serverlv, QString());
        fills.append(clock.nsecsElapsed() / 1e6);
        shown = serverlv->topLevelItemCount();
    }
    const double fill = median(fills);
    const double listing = median(listings);
    std::printf("server list of %d programs (%d shown), median of %d\n", Programs, shown, Rounds);
    std::printf("  folder listing with times   %9.1f ms\n", listing);
    std::printf("  FindPrograms                %9.1f ms   ratio %.2f\n", fill, fill / listing);
    return 0;
}
