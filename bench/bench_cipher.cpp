// Cost of building the cipher table (paid on every password scrambling) against filling and
// copying a table-sized buffer, and the cipher's throughput against memcpy of the same buffer.
#include "common/crypto/hurricane.h"

#include <QByteArray>
#include <QDir>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace QorLib;

namespace {

using Clock = std::chrono::steady_clock;

// Compares the cost of initialising the cipher box with a 64 KiB memset and memcpy, then compares
// Encrypt and Decrypt speed on 64 MiB of random data with memcpy of the same buffer. Each figure
// is the median of its runs, found by sorting a copy of the times and taking the middle element.
// keep hides pointers from the optimiser so that the measured work stays in. main ends by checking
// the decrypted bytes against the plain text.
constexpr int InitRuns = 501;
// Every run count here is odd, so median picks one true middle value, for example index 1000 of
// 2001.
constexpr int ReferenceRuns = 2001;
constexpr int ThroughputRuns = 5;
constexpr qsizetype TableBytes = 64 * 1024;
constexpr qsizetype MessageBytes = 64 * 1024 * 1024;

const QByteArray ScrambleKeyBytes("Pelican Rock Mill");

// Keeps the compiler from dropping work whose result is otherwise unused.
void keep(const void *p)
{
    // The empty asm takes p as an input and clobbers memory, so the compiler must assume the
    // pointed-to data is read and cannot drop the writes that come before it.
    asm volatile("" : : "g"(p) : "memory");
}

double seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double initMicros()
{
    std::vector<double> runs;
    for (int i = 0; i < InitRuns; ++i) {
        const auto start = Clock::now();
        THBox box(nullptr);
        // A failed Init ends the measurement with -1, which main reports as an error.
        if (!box.Init(false, false, ScrambleKeyBytes, 32))
            return -1;
        keep(&box);
        runs.push_back(seconds(start) * 1e6);
    }
    return median(runs);
}

double fillAndCopyMicros()
{
    std::vector<char> a(TableBytes);
    std::vector<char> b(TableBytes);
    std::vector<double> runs;
    for (int i = 0; i < ReferenceRuns; ++i) {
        const auto start = Clock::now();
        // The fill byte changes with i, so successive runs do not write the same contents.
        std::memset(a.data(), i, a.size());
        keep(a.data());
        std::memcpy(b.data(), a.data(), a.size());
        keep(b.data());
        runs.push_back(seconds(start) * 1e6);
    }
    return median(runs);
}

QByteArray randomMessage()
{
    QByteArray data(MessageBytes, '\0');
    QRandomGenerator gen(42);
    // 64 MiB is a multiple of 4, so size / 4 quint32 values fill the whole buffer, and the fixed
    // seed gives the same message on each run.
    gen.fillRange(reinterpret_cast<quint32 *>(data.data()), data.size() / 4);
    return data;
}

template <typename Work> double megabytesPerSecond(Work work)
{
    std::vector<double> runs;
    for (int i = 0; i < ThroughputRuns; ++i) {
        const auto start = Clock::now();
        work();
        // The rate is in decimal megabytes: 64 MiB is about 67.1 MB, so a 0.05 s run gives about
        // 1342 MB/s.
        runs.push_back(double(MessageBytes) / 1e6 / seconds(start));
    }
    return median(runs);
}

void printRatio(const char *what, double mbs, double reference)
{
    std::printf(
        "%s: %.0f MB/s, memcpy %.0f MB/s, ratio %.1f\n", what, mbs, reference, reference / mbs);
}

} // namespace

int main(int argc, char **argv)
{
    // A missing folder argument, or one that does not exist, exits with code 2.
    if (argc < 2 || !QDir(QString::fromLocal8Bit(argv[1])).exists()) {
        std::fprintf(stderr, "usage: %s <work folder>\n", argv[0]);
        return 2;
    }

    const double init = initMicros();
    if (init < 0) {
        std::fprintf(stderr, "the cipher could not be initialised\n");
        return 1;
    }
    const double reference = fillAndCopyMicros();
    std::printf("Init: %.1f us, 64 KiB memset+copy %.2f us, ratio %.1f\n", init, reference,
        init / reference);

    THBox box(nullptr);
    if (!box.Init(false, false, ScrambleKeyBytes, 32))
        return 1;
    const QByteArray plain = randomMessage();
    QByteArray cipher;
    QByteArray back;
    QByteArray copy(MessageBytes, '\0');

    const double memcpyRate = megabytesPerSecond([&] {
        std::memcpy(copy.data(), plain.constData(), size_t(plain.size()));
        keep(copy.constData());
    });
    printRatio("Encrypt", megabytesPerSecond([&] { box.Encrypt(plain, cipher); }), memcpyRate);
    // Decrypt works on the cipher text left by the last Encrypt run, and back is compared with
    // plain only after both timings.
    printRatio("Decrypt", megabytesPerSecond([&] { box.Decrypt(cipher, back); }), memcpyRate);
    if (back != plain) {
        std::fprintf(stderr, "round trip failed\n");
        return 1;
    }
    return 0;
}
