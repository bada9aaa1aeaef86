#pragma once
// Running the privileged helper: a program of our own that the system starts with administrator
// rights when the policy of the action it is registered under allows it. On Linux that is pkexec,
// which asks polkit; the helper's first word names the action. The caller's environment never
// reaches the helper, and the helper is the only program this starts with rights.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

namespace QorLib::Platform {

// What the helper reads on its standard input: `head`, then the bytes of `file` (when set).
struct PrivilegedInput {
    QByteArray head;
    QString file;
};

struct PrivilegedRun {
    enum Outcome {
        Ran, // the helper ran; exitCode is its own
        NotAuthorised, // the rights were refused, or the request was dismissed
        NoElevator, // nothing on this system can ask for the rights
        Failed, // the request could not be made (no agent to ask, the helper would not start)
    };
    Outcome outcome = Failed;
    int exitCode = -1;
    QString errorOutput; // what the helper wrote on its error output
};

// Each line the helper writes on its standard output, as it comes.
using PrivilegedLine = std::function<void(const QString &line)>;

// Runs `helper` (an absolute path) with `words` and waits, letting the caller's events run.
PrivilegedRun runPrivileged(const QString &helper, const QStringList &words,
    const PrivilegedInput &input, const PrivilegedLine &onLine);

// The outcome in words for a message ("administrator approval was refused").
QString privilegedOutcomeText(const PrivilegedRun &run);

// For the helper itself, first thing: no variable of whoever started it may steer what it does.
// Leaves only a fixed PATH and a neutral locale.
void dropCallerEnvironment();

} // namespace QorLib::Platform
