#pragma once
// Asking for administrator rights. The installer re-runs itself with them only when it needs
// them: when it is not elevated and cannot write the folder it is about to change, or make the
// folder it is about to create.

#include <QPair>
#include <QString>
#include <QStringList>

#include <optional>

namespace Kelmora {

// A program and its words.
struct TCommand {
    QString program;
    QStringList arguments;
};

using TEnvironmentPairs = QList<QPair<QString, QString>>;

// The variables an elevated run needs to reach the user's display and the machine's settings.
// The elevation helper clears the environment, so they travel as words NAME=value.
QStringList passedvariables();

// The command that re-runs `ownPath` with `words` elevated, or nothing when this run can go on
// as it is. `environment` holds the passed variables that are set, in order; they go first.
std::optional<TCommand> elevationcommand(const QStringList &words, const QString &ownPath,
    bool folderWritable, bool elevated, const TEnvironmentPairs &environment);

// In a run the elevation helper started, sets the passed variables from `words`; elsewhere the
// words change nothing. Before the application object exists, so the display is reached.
void adoptpassedvariables(const QStringList &words);

// True when `folder` cannot be written without administrator rights. When the job may create the
// folder (one level), a missing folder counts by its parent.
bool folderneedsrights(const QString &folder, bool mayCreate);

struct TElevation {
    enum Outcome {
        NotNeeded, // this process goes on by itself
        Finished, // the elevated copy ran the job; exitCode is its code
        Declined, // the rights were refused or could not be granted: go on, and meet the refusal
        NoHelper, // the rights are needed, and nothing here can ask for them
    };
    Outcome outcome = NotNeeded;
    int exitCode = 0;
};

// Decides for this process and, when needed, runs the elevated copy and waits for it.
TElevation runelevatedifneeded(const QStringList &words, const QString &ownPath,
    const QString &targetFolder, bool mayCreateTarget);

} // namespace Kelmora
