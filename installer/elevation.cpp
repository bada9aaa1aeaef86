#include "elevation.h"

#include "installerparams.h"
#include "platform/qorplatform.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

namespace Kelmora {

namespace {

const QString Elevator = QStringLiteral("pkexec");
// pkexec sets it in the program it starts: only then do the passed variables count.
const char ElevatorCaller[] = "PKEXEC_UID";
// pkexec's own codes for a refused or failed authorisation; our jobs never end with these.
constexpr int ElevatorNotAuthorised = 126;
constexpr int ElevatorFailed = 127;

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
    if (elevated || folderWritable || ownPath.isEmpty())
        return std::nullopt;
    // The installer itself, so that the prompt names it and a polkit action can be written for it.
    TCommand command { Elevator, { ownPath } };
    for (const auto &[name, value] : environment)
        command.arguments.append(name + QLatin1Char('=') + value);
    command.arguments.append(words);
    return command;
}

void adoptpassedvariables(const QStringList &words)
{
    if (!qEnvironmentVariableIsSet(ElevatorCaller) || !QorLib::Platform::isElevated())
        return;
    for (const QString &name : passedvariables()) {
        const QString value = paramvalue(words, name);
        if (!value.isEmpty())
            qputenv(name.toLatin1().constData(), value.toLocal8Bit());
    }
}

bool folderneedsrights(const QString &folder, bool mayCreate)
{
    QFileInfo info(folder);
    if (!info.exists() && mayCreate)
        info = QFileInfo(info.absolutePath());
    // A missing folder cannot be fixed by rights: the job then reports the missing folder.
    return info.isDir() && !info.isWritable();
}

TElevation runelevatedifneeded(const QStringList &words, const QString &ownPath,
    const QString &targetFolder, bool mayCreateTarget)
{
    const auto command = elevationcommand(words, ownPath,
        !folderneedsrights(targetFolder, mayCreateTarget), QorLib::Platform::isElevated(),
        currentvariables());
    if (!command)
        return {};
    const QString elevator = QStandardPaths::findExecutable(command->program);
    if (elevator.isEmpty())
        return { TElevation::NoHelper, 0 };
    QProcess elevated;
    elevated.setProcessChannelMode(QProcess::ForwardedChannels);
    elevated.start(elevator, command->arguments);
    if (!elevated.waitForStarted(-1))
        return { TElevation::NoHelper, 0 };
    elevated.waitForFinished(-1);
    // The elevated run may have done part of the job: running it again unelevated would hide that.
    if (elevated.exitStatus() != QProcess::NormalExit)
        return { TElevation::Finished, int(ExitFailed) };
    const int code = elevated.exitCode();
    if (code == ElevatorNotAuthorised || code == ElevatorFailed)
        return { TElevation::Declined, code };
    return { TElevation::Finished, code };
}

} // namespace Kelmora
