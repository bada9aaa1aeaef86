#include "programinstall.h"
#include "programinstall_p.h"

#include "common/hold/programhold.h"

#include "common/lib/platform/qormachine.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "common/lib/qoranswering.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qortext.h"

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

// Where the system gives no error code, the Part's other first line.
QString couldNotInstall(const QString &name, const QString &detail)
{
    return couldNotInstall(name) + QLatin1Char('\n') + detail;
}

QString swapfailure(const QString &name, const QString &local, int code)
{
    return couldNotInstall(name,
        QStringLiteral("The new copy could not take the place of ") + local + name
            + QStringLiteral(" (") + QorLib::Platform::errorDescription(code)
            + QStringLiteral("); the current build and its backups are as they were"));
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

} // namespace

// Waits for other installers working in the same folder, keeping the window responsive. The lock
// is never taken over by age, only from an installer that no longer runs: a large copy over a
// slow network may take long.
std::unique_ptr<QLockFile> lockinstallfolder(const QString &localFolder, QString &message,
    const std::function<QString(int, const QString &)> &failure, int waitMs)
{
    const QString lockName = localFolder + QStringLiteral(".KelmoraInstaller.lock");
    // With a code the reason is its words, without one a sentence of its own.
    const auto fail = [&](int code, const QString &reason) {
        if (failure)
            message = failure(code, reason);
        else
            message = code != 0 ? QStringLiteral("Could not lock ") + localFolder + QStringLiteral(": ") + reason
                                : reason;
        return nullptr;
    };
    auto lock = std::make_unique<QLockFile>(lockName);
    lock->setStaleLockTime(0);
    QDeadlineTimer deadline(waitMs);
    while (!lock->tryLock(100)) {
        if (lock->error() == QLockFile::PermissionError)
            return fail(QorLib::Platform::ErrAccessDenied, QStringLiteral("access denied"));
        if (lock->error() == QLockFile::UnknownError)
            return fail(0, QStringLiteral("Could not lock ") + localFolder + QStringLiteral(": its lock file ")
                    + lockName + QStringLiteral(" cannot be made"));
        if (deadline.hasExpired())
            return fail(0, QStringLiteral("Another installation is still running in ") + localFolder);
        QCoreApplication::processEvents();
    }
    return lock;
}

std::unique_ptr<QLockFile> lockforinstall(const QString &serverFolder, const QString &localFolder,
    const QString &name, QString &message, int waitMs)
{
    const auto failure = [&](int code, const QString &reason) {
        return code != 0 ? installError(code, name, serverFolder, localFolder, reason)
                         : couldNotInstall(name, reason);
    };
    return lockinstallfolder(localFolder, message, failure, waitMs);
}

TBackupShift::TBackupShift(const QString &localFolder, const QString &name)
    : pLocal(localFolder)
    , pName(name)
{
}

TBackupShift::~TBackupShift()
{
    if (pOpen)
        undo();
}

void TBackupShift::shift(int last)
{
    pOpen = true;
    pAsideOf = backupname(pLocal, pName, last);
    if (QFileInfo::exists(pAsideOf)) {
        const QString aside = QorLib::Platform::temporaryNameBeside(pAsideOf);
        if (QorLib::renamefile(pAsideOf, aside) == 0)
            pAside = aside;
    }
    for (int k = last; k >= 2; --k) {
        const QString from = backupname(pLocal, pName, k - 1);
        const QString to = backupname(pLocal, pName, k);
        if (QorLib::renamefile(from, to) == 0)
            pMoves.append({ from, to });
    }
}

void TBackupShift::undo()
{
    pOpen = false;
    for (auto move = pMoves.crbegin(); move != pMoves.crend(); ++move)
        QorLib::renamefile(move->second, move->first);
    pMoves.clear();
    if (!pAside.isEmpty())
        QorLib::renamefile(pAside, pAsideOf);
    pAside.clear();
}

void TBackupShift::commit()
{
    pOpen = false;
    pMoves.clear();
    if (!pAside.isEmpty())
        QorLib::deletefile(pAside);
    pAside.clear();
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
int swapincopy(const QString &localFolder, const QString &name, const QString &copy)
{
    const QString current = localFolder + name;
    const QString first = backupname(localFolder, name, 1);
    const bool hadcurrent = QFileInfo::exists(current);
    if (hadcurrent) {
        if (const int code = QorLib::renamefile(current, first))
            return code;
    }
    const int code = QorLib::renamefile(copy, current);
    if (code != 0 && hadcurrent)
        QorLib::renamefile(first, current);
    return code;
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

namespace {

// The copy's progress, told on the thread of whoever asked for it: the window's bar lives there.
QorLib::Platform::CopyProgress toldto(QObject *receiver, const QorLib::Platform::CopyProgress &aProgress)
{
    if (!aProgress || !QCoreApplication::instance())
        return aProgress;
    return [aProgress, receiver](qint64 done, qint64 total) {
        QMetaObject::invokeMethod(
            receiver, [aProgress, done, total] { aProgress(done, total); }, Qt::QueuedConnection);
    };
}

// As root, what the share holds is not trusted: no link, device or growing file is copied.
int stagecopyhere(const QString &source, const QString &staged, qint64 ceiling, QString &problem,
    const QorLib::Platform::CopyProgress &progress)
{
    if (!QorLib::Platform::isElevated()) {
        const int code
            = QorLib::copyfilereplace(source, staged, QorLib::CopyRights::Program, progress);
        problem = code != 0 ? copyreason(code, source) : QString();
        return code == 0 && !copyiswhole(source, staged) ? -1 : code;
    }
    const int code
        = QorLib::Platform::copyOrdinaryFile(source, staged, ceiling, problem, progress);
    if (code == QorLib::Platform::ErrFileNotFound)
        problem = copyreason(code, source);
    return code;
}

} // namespace

// Every open and read of a slow share takes round trips: the copy runs on a thread of its own
// while the window keeps answering, and its progress comes back to the window's thread.
int stagecopy(const QString &source, const QString &staged, QString &problem,
    const QorLib::Platform::CopyProgress &progress)
{
    const qint64 ceiling = installceiling();
    QObject receiver;
    const QorLib::Platform::CopyProgress told = toldto(&receiver, progress);
    int code = 0;
    QorLib::waitanswering([&] { code = stagecopyhere(source, staged, ceiling, problem, told); });
    // What the copy told last is shown now, not after the caller has moved on.
    QCoreApplication::sendPostedEvents(&receiver);
    return code;
}

qint64 installceiling()
{
    return qint64(QorLib::Machine::readNumber(QorLib::Machine::MaxProgramMB)) << 20;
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
    const auto lock = lockforinstall(server, local, name, message);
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
        const int code = QorLib::Platform::lastError();
        QFile::remove(staged);
        message = couldNotInstall(name,
            QStringLiteral("The new copy could not be given the rights of a program (")
                + QorLib::Platform::errorDescription(code) + QLatin1Char(')'));
        return false;
    }
    // The staged copy is whole and ready: only now do the backups move, and back again when the
    // swap fails, so that backup 10 is never lost to an install that did not happen.
    TBackupShift shift(local, name);
    shift.shift(BackupCount);
    if (const int code = swapincopy(local, name, staged)) {
        shift.undo();
        QFile::remove(staged);
        message = swapfailure(name, local, code);
        return false;
    }
    shift.commit();
    QString holdError;
    if (!clearheld(local, name, holdError))
        message = name + QStringLiteral(" was installed, but its hold stays: ") + holdError;
    return true;
}

} // namespace Kelmora
