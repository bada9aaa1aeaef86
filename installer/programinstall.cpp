#include "programinstall.h"

#include "platform/qorplatform.h"
#include "platform/qorplatformfiles.h"
#include "qorfiles.h"
#include "qortext.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#include <memory>

namespace Kelmora {

namespace {

const int BackupCount = 10;
const int LockWaitMs = 10 * 60 * 1000;

QString installError(int code)
{
    return QStringLiteral("Install error code:") + QString::number(code);
}

QString couldNotInstall(const QString &name)
{
    return QStringLiteral("Could not install ") + name;
}

// Waits for other installers working in the same folder, keeping the window responsive. The lock
// is never taken over by age, only from an installer that no longer runs: a large copy over a
// slow network may take long.
std::unique_ptr<QLockFile> lockfolder(const QString &localFolder, QString &message)
{
    auto lock = std::make_unique<QLockFile>(localFolder + QStringLiteral(".KelmoraInstaller.lock"));
    lock->setStaleLockTime(0);
    QDeadlineTimer deadline(LockWaitMs);
    while (!lock->tryLock(100)) {
        if (lock->error() == QLockFile::PermissionError) {
            message = installError(QorLib::Platform::ErrAccessDenied);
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

} // namespace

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
    if (!QFileInfo(local).isDir()) {
        message = installError(QorLib::Platform::ErrPathNotFound);
        return false;
    }
    const auto lock = lockfolder(local, message);
    if (!lock)
        return false;

    const QString source = server + name;
    const QString copy = local + QLatin1Char('.') + name + QStringLiteral(".partial");
    // The copy takes the server file's time, so that the launcher's comparison stays right.
    const int code = QorLib::copyfilereplace(source, copy, QorLib::CopyRights::Program);
    if (code != 0 || !copyiswhole(source, copy)) {
        QFile::remove(copy);
        message = code != 0 ? installError(code) : couldNotInstall(name);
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
    return true;
}

} // namespace Kelmora
