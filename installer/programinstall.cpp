#include "programinstall.h"
#include "programinstall_p.h"

#include "programhold.h"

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

bool installprogram(
    const QString &serverFolder, const QString &localFolder, const QString &name, QString &message)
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

    const QString source = server + name;
    const QString copy = stagedcopyname(local, name);
    // The copy takes the server file's time, so that the launcher's comparison stays right.
    const int code = QorLib::copyfilereplace(source, copy, QorLib::CopyRights::Program);
    if (code != 0 || !copyiswhole(source, copy)) {
        QFile::remove(copy);
        message = code != 0 ? failure(code, copyreason(code, source)) : couldNotInstall(name);
        return false;
    }
    if (sameasinstalled(copy, local + name)) {
        QFile::remove(copy);
        QorLib::Platform::setProgramPermissions(local + name);
        message = name
            + QStringLiteral(" is already current: nothing was installed, the backups are unchanged");
        return true;
    }
    rotatebackups(local, name);
    if (!swapincopy(local, name, copy)) {
        QFile::remove(copy);
        message = couldNotInstall(name);
        return false;
    }
    QString holdError;
    if (!clearheld(local, name, holdError))
        message = name + QStringLiteral(" was installed, but its hold stays: ") + holdError;
    return true;
}

} // namespace Kelmora
