#include "elevation.h"

#include "installerparams.h"
#include "platform/qorplatform.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Kelmora {

namespace {

const QString Elevator = QStringLiteral("pkexec");
const QString EnvProgram = QStringLiteral("env");
// pkexec's own codes for a refused or failed authorisation; our jobs never end with these.
constexpr int ElevatorNotAuthorised = 126;
constexpr int ElevatorFailed = 127;

// A missing folder cannot be fixed by rights: the install then reports the missing folder.
bool folderneedsrights(const QString &folder)
{
    const QFileInfo info(folder);
    return info.isDir() && !info.isWritable();
}

TEnvironmentPairs currentvariables()
{
    TEnvironmentPairs pairs;
    for (const QString &name : passedvariables()) {
        const QString value = QorLib::Platform::environmentVariable(name);
        if (!value.isEmpty())
            pairs.append({ name, value });
    }
    return pairs;
}

} // namespace

QStringList passedvariables()
{
    return { QStringLiteral("DISPLAY"), QStringLiteral("XAUTHORITY"),
        QStringLiteral("ALLUSERSPROFILE") };
}

std::optional<TCommand> elevationcommand(const QStringList &words, const QString &ownPath,
    bool folderWritable, bool elevated, const TEnvironmentPairs &environment)
{
    if (elevated || folderWritable)
        return std::nullopt;
    // env would take a program path holding "=" for one more variable.
    if (ownPath.isEmpty() || ownPath.contains(QLatin1Char('=')))
        return std::nullopt;
    TCommand command { Elevator, { EnvProgram } };
    for (const auto &[name, value] : environment)
        command.arguments.append(name + QLatin1Char('=') + value);
    command.arguments.append(ownPath);
    command.arguments.append(words);
    return command;
}

std::optional<int> runelevatedifneeded(
    const QStringList &words, const QString &ownPath, const QString &targetFolder)
{
    const auto command = elevationcommand(words, ownPath, !folderneedsrights(targetFolder),
        QorLib::Platform::isElevated(), currentvariables());
    if (!command)
        return std::nullopt;
    const QString elevator = QStandardPaths::findExecutable(command->program);
    const QString env = QStandardPaths::findExecutable(command->arguments.constFirst());
    if (elevator.isEmpty() || env.isEmpty())
        return std::nullopt;
    QStringList arguments = command->arguments;
    arguments.first() = env;
    QProcess elevated;
    elevated.setProcessChannelMode(QProcess::ForwardedChannels);
    elevated.start(elevator, arguments);
    if (!elevated.waitForStarted(-1))
        return std::nullopt;
    elevated.waitForFinished(-1);
    // The elevated run may have done part of the job: running it again unelevated would hide that.
    if (elevated.exitStatus() != QProcess::NormalExit)
        return int(ExitFailed);
    const int code = elevated.exitCode();
    if (code == ElevatorNotAuthorised || code == ElevatorFailed)
        return std::nullopt;
    return code;
}

} // namespace Kelmora
