// One workstation of the morning benchmark: the real launcher window, headless, logs in as a
// person does and ends once it has started the main program. Its settings come from
// ALLUSERSPROFILE, as every workstation's do.
// Usage: morningstation LOCAL_FOLDER   Prints the milliseconds until the start; exit code 1 when
// the main program was not started within 30 minutes.
#include "sharebench.h"

#include "common/dialogs/qorapplication.h"
#include "launcher/kelmorastartu.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace {
// A morning of 300 on two cores takes about 12 minutes; the bench stops a station at 30.
constexpr int WaitMs = 30 * 60 * 1000;
} // namespace

int main(int argc, char *argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    if (argc != 2)
        return 2;
    const QString local = QString::fromLocal8Bit(argv[1]);
    QElapsedTimer clock;
    clock.start();
    TKelmoraStartfm window(local);
    window.show();
    if (!ShareBench::waitLoginPanel(window, WaitMs))
        return 1;
    ShareBench::typeLogin(window, QStringLiteral("demo"), QStringLiteral("kelmora"));
    if (!ShareBench::waitStarted(window, local, WaitMs))
        return 1;
    std::printf("%lld\n", static_cast<long long>(clock.elapsed()));
    return 0;
}
