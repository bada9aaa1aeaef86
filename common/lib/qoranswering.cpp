#include "qoranswering.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

#include <atomic>
#include <memory>

namespace QorLib {

void waitanswering(const std::function<void()> &work)
{
    if (!QCoreApplication::instance()) {
        work();
        return;
    }
    std::atomic<bool> done { false };
    std::unique_ptr<QThread> worker(QThread::create([&work, &done] {
        work();
        done = true;
    }));
    // The thread's end, posted after `done` is set, wakes the wait below.
    QObject waker;
    QObject::connect(worker.get(), &QThread::finished, &waker, [] {});
    worker->start();
    // Turns of the caller's events, not an event loop of its own: entering one would drop a quit
    // the application has already posted (its last window closed), and it would never end.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    worker->wait();
}

} // namespace QorLib
