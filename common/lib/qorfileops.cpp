// Whole-file operations: delete, rename, the two copies, move and the age test.
#include "qorfiles.h"

#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "qortext.h"

#include <QFileInfo>

namespace QorLib {

namespace {

constexpr qint64 kBlockSize = 64 * 1024;
constexpr qint64 kOneDayMs = 24LL * 60 * 60 * 1000;
constexpr int kNameAttempts = 8;

bool isSameFile(const QString &a, const QString &b)
{
    Platform::FileStatus first;
    Platform::FileStatus second;
    if (Platform::fileStatus(a, first) != 0 || Platform::fileStatus(b, second) != 0)
        return false;
    return first.device == second.device && first.inode == second.inode;
}

// The block copy's steps; the first failure is kept with the text of its step.
class BlockCopy
{
public:
    BlockCopy(const QString &source, const QString &target)
        : pSource(source)
        , pTarget(target)
    {
    }

    int run()
    {
        open();
        copyBlocks();
        close();
        finish();
        return pError;
    }

private:
    void fail(int error, const QString &step)
    {
        if (error == 0 || pError != 0)
            return;
        pError = error;
        QorCopyfileerrormess = QStringLiteral("Copy file ") + step;
    }

    void open()
    {
        fail(pIn.open(pSource, Platform::OpenFor::Read), pSource + QStringLiteral(" not reset"));
        if (pError == 0)
            fail(pOut.open(pTarget, Platform::OpenFor::Write),
                pTarget + QStringLiteral(" not reset"));
    }

    void copyBlocks()
    {
        QByteArray block(kBlockSize, Qt::Uninitialized);
        while (pError == 0) {
            qint64 count = 0;
            fail(pIn.read(block.data(), block.size(), count), QStringLiteral("read error"));
            if (pError != 0 || count == 0)
                return;
            fail(pOut.write(block.constData(), count), QStringLiteral("write error"));
        }
    }

    void close()
    {
        pTargetIsFile = pOut.isRegularFile();
        if (pIn.isOpen())
            fail(pIn.close(), pSource + QStringLiteral(" closing error"));
        if (pOut.isOpen())
            fail(pOut.close(), pTarget + QStringLiteral(" close error"));
    }

    // A complete copy stays even when its time cannot be set (a target owned by another user):
    // the bytes are right, and the message tells the caller the time is not.
    void finish()
    {
        // A half-written copy must not pass for the file: callers test whether the target exists.
        if (pError != 0) {
            if (pTargetIsFile)
                Platform::removeFile(pTarget);
            return;
        }
        if (!Platform::copyFileTime(pSource, pTarget))
            QorCopyfileerrormess
                = QStringLiteral("Copy file ") + pTarget + QStringLiteral(" time not set");
    }

    QString pSource;
    QString pTarget;
    Platform::NativeFile pIn;
    Platform::NativeFile pOut;
    bool pTargetIsFile = false;
    int pError = 0;
};

// An installed program is private until it has its rights, so nobody can hold it open for
// writing, and a copy without them is a failure. Other copies take the source's rights where the
// file system keeps rights at all (a share may not), as before.
int copyToNewFile(Platform::NativeFile &in, const QString &source, const QString &target,
    CopyRights rights, const Platform::CopyProgress &progress)
{
    const bool program = rights == CopyRights::Program;
    Platform::NativeFile out;
    if (const int error = out.open(
            target, program ? Platform::OpenFor::CreatePrivate : Platform::OpenFor::CreateNew))
        return error;
    int error = out.copyFrom(in, progress);
    const int closeError = out.close();
    if (error == 0)
        error = closeError;
    if (error == 0 && !Platform::copyFileTime(source, target))
        error = Platform::lastError();
    if (error == 0 && program && !Platform::setProgramPermissions(target))
        error = Platform::lastError();
    if (error == 0 && !program)
        Platform::copyPermissions(source, target);
    return error;
}

} // namespace

int deletefile(const QString &N)
{
    clearioresult();
    return Platform::removeFile(trimmed(N));
}

int renamefile(const QString &a, const QString &b)
{
    clearioresult();
    return Platform::renameFile(trimmed(a), b);
}

int copyfilereplace(const QString &source, const QString &target, CopyRights rights,
    const Platform::CopyProgress &progress)
{
    Platform::NativeFile in;
    if (const int error = in.open(source, Platform::OpenFor::Read))
        return error;
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const QString temporary = Platform::temporaryNameBeside(target);
        int error = copyToNewFile(in, source, temporary, rights, progress);
        if (error == Platform::ErrFileExists)
            continue;
        if (error == 0)
            error = Platform::replaceFile(temporary, target);
        if (error != 0)
            Platform::removeFile(temporary);
        return error;
    }
    return Platform::ErrFileExists;
}

int copyfilebyblocks(const QString &source, const QString &target)
{
    // The target is emptied before the source is read: the same file under two names would
    // be destroyed.
    if (source.compare(target, Qt::CaseInsensitive) == 0 || isSameFile(source, target))
        return -1;
    QorCopyfileerrormess.clear();
    BlockCopy copy(source, target);
    return copy.run();
}

int movefilebycopy(const QString &source, const QString &target)
{
    if (const int error = copyfilebyblocks(source, target))
        return error;
    return deletefile(source);
}

bool IsTodaysFile(const QString &aFileName)
{
    Platform::FileStatus status;
    if (Platform::fileStatus(aFileName, status) != 0 || !status.isRegularFile)
        return false;
    const qint64 age = QDateTime::currentMSecsSinceEpoch() - status.modified.toMSecsSinceEpoch();
    return qAbs(age) <= kOneDayMs;
}

} // namespace QorLib
