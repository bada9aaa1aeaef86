// A child program for process tests. It writes the words it received, one per line, into the
// file named by the first word of the form OUT=<file>, then sleeps for SLEEP=<ms> and exits with
// the code given as EXIT=<n>, or ends by the signal given as SIGNAL=<n>. After the sleep it
// creates the file named by DONE=<file>, which shows that it ran to its end.

#include <QCoreApplication>
#include <QFile>
#include <QThread>

#include <csignal>

namespace {

QString valueOf(const QStringList &words, const QString &name)
{
    const QString prefix = name + QLatin1Char('=');
    for (const QString &word : words) {
        if (word.startsWith(prefix))
            return word.mid(prefix.size());
    }
    return {};
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList words = app.arguments().mid(1);
    const QString out = valueOf(words, QStringLiteral("OUT"));
    if (!out.isEmpty()) {
        QFile file(out);
        if (file.open(QIODevice::WriteOnly)) {
            for (const QString &word : words)
                file.write(word.toUtf8() + '\n');
        }
    }
    const int sleepMs = valueOf(words, QStringLiteral("SLEEP")).toInt();
    if (sleepMs > 0)
        QThread::msleep(sleepMs);
    const QString done = valueOf(words, QStringLiteral("DONE"));
    if (!done.isEmpty()) {
        QFile file(done);
        file.open(QIODevice::WriteOnly);
    }
    const int signalNumber = valueOf(words, QStringLiteral("SIGNAL")).toInt();
    if (signalNumber > 0) {
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
    return valueOf(words, QStringLiteral("EXIT")).toInt();
}
