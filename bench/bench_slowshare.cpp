// Login over a slow file share. smbd serves a demo-like programs folder through the delaying relay
// at round trips of 1, 10 and 30 ms; the real launcher window, current local copies, a login typed
// and Return pressed; measured until the main program is started, with the SMB requests the relay
// counted. The least possible is the 200 ms start timer plus one round trip per request the check
// cannot avoid: the users file read (open, read, close) and one listing of the programs folder
// (open, list, close), which answers every program's time and the files folder.
//
// Then, over the 30 ms share, how long the windows stop answering while a 50 MB build is
// installed: the longest gap between two turns of the event loop, from a 1 ms timer in the
// window, for the launcher waiting for the installer and for the installer window copying.
#include "sharebench.h"

#include "common/dialogs/qorapplication.h"
#include "installer/kelmorainstallu.h"
#include "launcher/kelmorastartu.h"
#include "tests/share/qortestshare.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonObject>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <sys/stat.h>
#include <thread>
#include <vector>

using namespace ShareBench;

namespace {

constexpr int Runs = 5;
constexpr int StartTimerMs = 200;
// Users file: create, read, close; programs folder: create, query directory, close.
constexpr int LeastRequests = 6;
constexpr qint64 BuildSize = 50 * MiB;
// A person takes longer than this to type a password: what the client cached has gone.
constexpr int TypingMs = 1500;

void print(const QString &line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void pause(int ms)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The longest time between two turns of the window's event loop while it lives.
class GapMeter
{
public:
    explicit GapMeter(QObject *window) : pTimer(window)
    {
        pTimer.setTimerType(Qt::PreciseTimer);
        pTimer.setInterval(1);
        QObject::connect(&pTimer, &QTimer::timeout, [this] {
            const qint64 gap = pSince.restart();
            if (gap > pLongest) {
                pLongest = gap;
                pLongestEnd = pLife.elapsed();
            }
        });
        pLife.start();
        pSince.start();
        pTimer.start();
    }
    // Also counts the stretch since the last turn, for a measure that ends inside a call.
    qint64 longest() const { return std::max(pLongest, pSince.elapsed()); }
    // Milliseconds since the meter started at which the longest gap began.
    qint64 longestStart() const
    {
        return pSince.elapsed() > pLongest ? pLife.elapsed() - pSince.elapsed()
                                           : pLongestEnd - pLongest;
    }

private:
    QTimer pTimer;
    QElapsedTimer pSince;
    QElapsedTimer pLife;
    qint64 pLongest = 0;
    qint64 pLongestEnd = 0;
};

struct Login {
    qint64 ms = -1;
    qint64 requests = 0;
    qint64 longestGap = 0;
    QStringList trace;
};

Login logInOnce(const Workstation &station, Relay &relay)
{
    Login login;
    auto window = std::make_unique<TKelmoraStartfm>(station.local);
    window->show();
    if (!waitLoginPanel(*window, 60000))
        return login;
    pause(TypingMs);
    relay.reset();
    GapMeter gaps(window.get());
    QElapsedTimer clock;
    clock.start();
    typeLogin(*window, QStringLiteral("demo"), QStringLiteral("kelmora"));
    if (waitStarted(*window, station.local, 120000))
        login.ms = clock.elapsed();
    login.longestGap = gaps.longest();
    login.requests = relay.stats().value(QStringLiteral("requests")).toInteger();
    login.trace = relay.trace();
    return login;
}

// The requests of one login in order, with the milliseconds since Return.
void printTrace(const QStringList &trace)
{
    for (const QString &entry : trace)
        print(QStringLiteral("    %1 ms  %2").arg(entry.section(QLatin1Char(' '), 0, 0), 7)
                  .arg(entry.section(QLatin1Char(' '), 1)));
}

QStringList requestsBetween(const QStringList &trace, qint64 from, qint64 to)
{
    QStringList inside;
    for (const QString &entry : trace) {
        const qint64 at = entry.section(QLatin1Char(' '), 0, 0).toLongLong();
        if (at >= from && at <= to)
            inside.append(entry);
    }
    return inside;
}

// Whether the share client overlaps look-ups made at once: three programs' times read one after
// another, then each on a thread of its own, after the client's cache has gone.
void lookupOverlap(const QString &shared)
{
    const QStringList names { QStringLiteral("Kelmora.exe"), QStringLiteral("dbxmys.dll"),
        QStringLiteral("libmysql.dll") };
    const auto look = [&shared](const QString &name) {
        struct stat info {};
        ::stat(QFile::encodeName(shared + QLatin1Char('/') + name).constData(), &info);
    };
    pause(TypingMs);
    QElapsedTimer clock;
    clock.start();
    for (const QString &name : names)
        look(name);
    const qint64 serial = clock.elapsed();
    pause(TypingMs);
    clock.restart();
    std::vector<std::thread> threads;
    for (const QString &name : names)
        threads.emplace_back(look, name);
    for (std::thread &thread : threads)
        thread.join();
    print(QStringLiteral("  Three programs' times over the 30 ms share: %1 ms one after another, "
                         "%2 ms at once").arg(serial).arg(clock.elapsed()));
}

bool waitShareTime(const QString &path, qint64 seconds)
{
    QElapsedTimer waited;
    waited.start();
    struct stat info {};
    while (waited.elapsed() < 20000) {
        if (::stat(QFile::encodeName(path).constData(), &info) == 0 && info.st_mtim.tv_sec == seconds)
            return true;
        pause(100);
    }
    return false;
}

// The installer window installing the build highlighted in its list, as a person clicks it.
void installerWindowGap(const QString &programs, const QString &local, Relay &relay)
{
    TInstallfm window({QStringLiteral("SERVER=") + programs, QStringLiteral("LOCAL=") + local});
    window.show();
    auto *serverlv = window.findChild<QTreeWidget *>(QStringLiteral("Serverlv"));
    auto *locallv = window.findChild<QTreeWidget *>(QStringLiteral("Locallv"));
    auto *install = window.findChild<QPushButton *>(QStringLiteral("Installbtn"));
    QElapsedTimer waited;
    waited.start();
    while (!install->isEnabled() && waited.elapsed() < 60000)
        pause(20);
    for (int i = 0; i < serverlv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = serverlv->topLevelItem(i);
        item->setCheckState(0, item->text(0) == QLatin1String("Kelmora.exe") ? Qt::Checked
                                                                              : Qt::Unchecked);
    }
    window.findChild<QPushButton *>(QStringLiteral("Addbtn"))->click();
    if (locallv->topLevelItemCount() != 1) {
        print(QStringLiteral("Installer window: Kelmora.exe not listed, no figure"));
        return;
    }
    locallv->topLevelItem(0)->setSelected(true);
    auto *bar = window.findChild<QProgressBar *>(QStringLiteral("ProgressBar1"));
    int moves = 0;
    QObject::connect(bar, &QProgressBar::valueChanged, [&moves] { ++moves; });
    relay.reset();
    GapMeter gaps(&window);
    QElapsedTimer clock;
    clock.start();
    install->click();
    const qint64 ms = clock.elapsed();
    const qint64 gap = gaps.longest();
    const qint64 gapStart = gaps.longestStart();
    print(QStringLiteral("Installer window installing a 50 MB build over the 30 ms share: %1 ms; "
                         "longest gap between two turns of its event loop %2 ms (from %3 ms), "
                         "progress bar moved %4 times; goal 100 ms, ratio %5")
              .arg(ms).arg(gap).arg(gapStart).arg(moves).arg(ratio(double(gap), 100)));
    print(QStringLiteral("  The requests during that gap:"));
    printTrace(requestsBetween(relay.trace(), gapStart, gapStart + gap));
}

} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    QApplication::setQuitOnLastWindowClosed(false);
    if (const QString why = QorTest::shareUnavailable(); !why.isEmpty()) {
        print(QStringLiteral("Slow share: not measured. ") + why);
        return 0;
    }
    const QString base = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::tempPath();
    QTemporaryDir dir(base + QStringLiteral("/slowshare-XXXXXX"));
    const QString programs = dir.filePath(QStringLiteral("programs"));
    QString error;
    QorTest::TSambaServer server(dir.filePath(QStringLiteral("samba")));
    if (!makePrograms(programs, 64 * 1024)
        || !server.start({{QStringLiteral("programs"), programs}}, error)) {
        print(QStringLiteral("Slow share: ") + error);
        return 1;
    }
    for (const int rtt : {1, 10, 30}) {
        Relay relay;
        const QString tag = QString::number(rtt);
        QorTest::TShareMount mount(dir.filePath(QStringLiteral("mount-") + tag));
        if (!relay.start(server.address(), rtt, error)
            || !mount.mount(relay.address(), {}, error)) {
            print(QStringLiteral("Slow share: ") + error);
            return 1;
        }
        QString shared = mount.path(QStringLiteral("programs"));
        shared.chop(1);
        Workstation station;
        if (!makeWorkstation(dir.filePath(QStringLiteral("ws-") + tag), shared, station)
            || !copyCurrent(shared, station.local)) {
            print(QStringLiteral("Slow share: the workstation could not be made"));
            return 1;
        }
        qputenv("ALLUSERSPROFILE", QFile::encodeName(station.allusers));
        QList<Login> logins;
        for (int run = 0; run < Runs; ++run)
            logins.append(logInOnce(station, relay));
        std::sort(logins.begin(), logins.end(), [](const Login &a, const Login &b) { return a.ms < b.ms; });
        const Login &median = logins.at(Runs / 2);
        const double least = StartTimerMs + LeastRequests * rtt;
        print(QStringLiteral("Login to main program over a %1 ms share, nothing to install: %2 ms "
                             "(median of %3), %4 SMB requests; least %5 ms (200 ms timer + %6 "
                             "round trips), ratios %7 (time) and %8 (requests)")
                  .arg(rtt).arg(median.ms).arg(Runs).arg(median.requests).arg(least)
                  .arg(LeastRequests).arg(ratio(double(median.ms), least))
                  .arg(ratio(double(median.requests), LeastRequests)));
        // smbnetfs answers each look with requests of its own, one after another: the least this
        // client allows is one round trip for each request it made.
        const double clientLeast = StartTimerMs + double(median.requests) * rtt;
        print(QStringLiteral("  Against this client's least (200 ms timer + one round trip for each "
                             "of its %1 requests, %2 ms): ratio %3")
                  .arg(median.requests).arg(clientLeast).arg(ratio(double(median.ms), clientLeast)));
        if (rtt != 30)
            continue;
        print(QStringLiteral("  The requests of that login, in order:"));
        printTrace(median.trace);
        lookupOverlap(shared);

        // A new 50 MB build on the share: the launcher waits for the installer, then the
        // installer window copies one itself.
        const qint64 newer = ReleaseSeconds + 86400;
        if (!writeProgram(programs + QStringLiteral("/Kelmora.exe"), BuildSize, 2, newer)
            || !waitShareTime(shared + QStringLiteral("/Kelmora.exe"), newer)) {
            print(QStringLiteral("Slow share: the new build could not be published"));
            return 1;
        }
        const Login install = logInOnce(station, relay);
        print(QStringLiteral("Launcher window during the install of a 50 MB build over the 30 ms "
                             "share: login to main program %1 ms; longest gap between two turns "
                             "of its event loop %2 ms; goal 100 ms, ratio %3")
                  .arg(install.ms).arg(install.longestGap)
                  .arg(ratio(double(install.longestGap), 100)));
        Workstation second;
        makeWorkstation(dir.filePath(QStringLiteral("ws-window")), shared, second);
        installerWindowGap(shared, second.local, relay);
    }
    return 0;
}
