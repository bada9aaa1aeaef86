#include "programinstall.h"
#include "programinstall_p.h"

#include "programhold.h"

#include "platform/qormachine.h"
#include "platform/qorplatform.h"
#include "platform/qorplatformfiles.h"
#include "qorfiles.h"
#include "qortext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <functional>
#include <memory>

namespace Kelmora {

namespace {

const int BackupCount = 10;
const int LockWaitMs = 10 * 60 * 1000;

// The code for scripts and the support desk, then what a person needs to act on it.
QString installError(int code, const QString &name, const QString &server, const QString &local,
    const QString &reason)
{
    return QStringLiteral("Install error code:") + QString::number(code)
        + QStringLiteral("\nCould not copy ") + name + QStringLiteral(" from ") + server
        + QStringLiteral(" to ") + local + QStringLiteral(": ") + reason;
}

QString copyreason(int code, const QString &source)
{
    if (!QFileInfo::exists(source))
        return QStringLiteral("not on the server");
    return QorLib::Platform::errorDescription(code);
}

QString couldNotInstall(const QString &name)
{
    return QStringLiteral("Could not install ") + name;
}

bool samebytes(const QString &a, const QString &b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    constexpr qint64 Block = 1 << 20;
    while (!first.atEnd()) {
        if (first.read(Block) != second.read(Block))
            return false;
    }
    return second.atEnd();
}

// Installing the live build again would only push a real older build out of the backups.
bool sameasinstalled(const QString &copy, const QString &current)
{
    const QFileInfo fresh(copy);
    const QFileInfo live(current);
    return live.isFile() && live.size() == fresh.size()
        && live.lastModified() == fresh.lastModified() && samebytes(copy, current);
}

void rotatebackups(const QString &localFolder, const QString &name)
{
    QorLib::deletefile(backupname(localFolder, name, BackupCount));
    for (int k = BackupCount; k >= 2; --k)
        QorLib::renamefile(backupname(localFolder, name, k - 1), backupname(localFolder, name, k));
}

} // namespace

// Waits for other installers working in the same folder, keeping the window responsive. The lock
// is never taken over by age, only from an installer that no longer runs: a large copy over a
// slow network may take long.
std::unique_ptr<QLockFile> lockinstallfolder(const QString &localFolder, QString &message,
    const std::function<QString(int, const QString &)> &failure)
{
    auto lock = std::make_unique<QLockFile>(localFolder + QStringLiteral(".KelmoraInstaller.lock"));
    lock->setStaleLockTime(0);
    QDeadlineTimer deadline(LockWaitMs);
    while (!lock->tryLock(100)) {
        if (lock->error() == QLockFile::PermissionError) {
            message = failure
                ? failure(QorLib::Platform::ErrAccessDenied, QStringLiteral("access denied"))
                : QStringLiteral("Could not lock ") + localFolder + QStringLiteral(": access denied");
            return nullptr;
        }
        if (lock->error() == QLockFile::UnknownError) {
            message = QStringLiteral("Could not lock ") + localFolder;
            return nullptr;
        }
        if (deadline.hasExpired()) {
            message = QStringLiteral("Another installation is still running in ") + localFolder;
            return nullptr;
        }
        QCoreApplication::processEvents();
    }
    return lock;
}

// The copy counts only when it is whole: same size and time as the server file.
bool copyiswhole(const QString &source, const QString &copy)
{
    const QFileInfo from(source);
    const QFileInfo to(copy);
    return to.exists() && to.size() == from.size() && to.lastModified() == from.lastModified();
}

// Moves the current copy to backup 01 and the checked copy into its place; puts the current copy
// back when the last step fails.
bool swapincopy(const QString &localFolder, const QString &name, const QString &copy)
{
    const QString current = localFolder + name;
    const QString first = backupname(localFolder, name, 1);
    const bool hadcurrent = QFileInfo::exists(current);
    if (hadcurrent && QorLib::renamefile(current, first) != 0)
        return false;
    if (QorLib::renamefile(copy, current) == 0)
        return true;
    if (hadcurrent)
        QorLib::renamefile(first, current);
    return false;
}

QString stagedcopyname(const QString &localFolder, const QString &name)
{
    return localFolder + QLatin1Char('.') + name + QStringLiteral(".partial");
}

bool isplainfilename(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name.contains(QLatin1String("..")))
        return false;
    for (const QChar c : name) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32)
            return false;
    }
    return true;
}

QString backupname(const QString &localFolder, const QString &name, int number)
{
    return localFolder + name + QStringLiteral(".X") + QorLib::tostr2(number);
}

// As root, what the share holds is not trusted: no link, device or growing file is copied.
int stagecopy(const QString &source, const QString &staged, QString &problem,
    const QorLib::Platform::CopyProgress &progress)
{
    if (!QorLib::Platform::isElevated()) {
        const int code = QorLib::copyfilereplace(source, staged, QorLib::CopyRights::Program);
        problem = code != 0 ? copyreason(code, source) : QString();
        return code == 0 && !copyiswhole(source, staged) ? -1 : code;
    }
    const qint64 ceiling = qint64(QorLib::Machine::readNumber(QorLib::Machine::MaxProgramMB)) << 20;
    const int code = QorLib::Platform::copyOrdinaryFile(source, staged, ceiling, problem, progress);
    if (code == QorLib::Platform::ErrFileNotFound)
        problem = copyreason(code, source);
    return code;
}

bool installprogram(const QString &serverFolder, const QString &localFolder, const QString &name,
    QString &message, const QorLib::Platform::CopyProgress &progress)
{
    message.clear();
    if (!isplainfilename(name)) {
        message = QStringLiteral("Not a program file name: \"") + name + QLatin1Char('"');
        return false;
    }
    const QString server = QorLib::addtrailing(serverFolder);
    const QString local = QorLib::addtrailing(localFolder);
    const auto failure = [&](int code, const QString &reason) {
        return installError(code, name, server, local, reason);
    };
    if (!QFileInfo(local).isDir()) {
        message = failure(
            QorLib::Platform::ErrPathNotFound, QStringLiteral("the local folder is missing"));
        return false;
    }
    const auto lock = lockinstallfolder(local, message, failure);
    if (!lock)
        return false;
    const QString copy = QorLib::Platform::temporaryNameBeside(local + name);
    QString problem;
    // The copy takes the server file's time, so that the launcher's comparison stays right.
    const int code = stagecopy(server + name, copy, problem, progress);
    if (code != 0) {
        QFile::remove(copy);
        message = code > 0 ? failure(code, problem) : couldNotInstall(name);
        return false;
    }
    return installstaged(local, name, copy, message);
}

bool installstaged(
    const QString &localFolder, const QString &name, const QString &staged, QString &message)
{
    const QString local = QorLib::addtrailing(localFolder);
    if (sameasinstalled(staged, local + name)) {
        QFile::remove(staged);
        QorLib::Platform::setProgramPermissions(local + name);
        message = name
            + QStringLiteral(" is already current: nothing was installed, the backups are unchanged");
        return true;
    }
    if (!QorLib::Platform::setProgramPermissions(staged)) {
        QFile::remove(staged);
        message = couldNotInstall(name);
        return false;
    }
    rotatebackups(local, name);
    if (!swapincopy(local, name, staged)) {
        QFile::remove(staged);
        message = couldNotInstall(name);
        return false;
    }
    QString holdError;
    if (!clearheld(local, name, holdError))
        message = name + QStringLiteral(" was installed, but its hold stays: ") + holdError;
    return true;
}

} // namespace Kelmora
