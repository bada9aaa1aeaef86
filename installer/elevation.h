#pragma once
// Asking for administrator rights. The installer re-runs itself with them only when it needs
// them: when it is not elevated and cannot write the folder it is about to change.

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

// The variables an elevated run needs to reach the user's display and the machine's settings;
// the elevation helper clears the environment, so these are handed on explicitly.
QStringList passedvariables();

// The command that re-runs `ownPath` with `words` elevated, or nothing when this run can go on
// as it is. `environment` holds the passed variables that are set, in order.
std::optional<TCommand> elevationcommand(const QStringList &words, const QString &ownPath,
    bool folderWritable, bool elevated, const TEnvironmentPairs &environment);

// Decides for this process and, when needed, runs the elevated copy and waits for it. Returns its
// exit code, or nothing when this process should go on by itself (no need, no helper, or the
// user refused).
std::optional<int> runelevatedifneeded(
    const QStringList &words, const QString &ownPath, const QString &targetFolder);

} // namespace Kelmora
