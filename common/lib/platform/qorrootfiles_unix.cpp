// The file operations of runs as root: whether a settings file is root's alone, and the copy of a
// program from a share that no link, device or growing file can turn into something else.
#include "qorplatform.h"
#include "qorplatformfiles.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QorLib::Platform {

namespace {

// A block is one or two round trips on a share, so whoever waits hears from the copy often.
constexpr qint64 kBlock = 256 << 10;

QByteArray nativeName(const QString &path)
{
    return QFile::encodeName(path);
}

bool sameState(const struct stat &a, const struct stat &b)
{
    return a.st_size == b.st_size && a.st_mtim.tv_sec == b.st_mtim.tv_sec
        && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec && a.st_ino == b.st_ino;
}

// Owns one descriptor and closes it when destroyed or reset; release() hands it over without
// closing it. Copying is deleted, so the descriptor is closed at most once.
class Descriptor
{
public:
    explicit Descriptor(int fd = -1)
        : pFd(fd)
    {
    }
    ~Descriptor()
    {
        if (pFd >= 0)
            ::close(pFd);
    }
    Descriptor(const Descriptor &) = delete;
    Descriptor &operator=(const Descriptor &) = delete;
    int get() const { return pFd; }
    void reset(int fd)
    {
        if (pFd >= 0)
            ::close(pFd);
        pFd = fd;
    }
    int release()
    {
        const int fd = pFd;
        pFd = -1;
        return fd;
    }

private:
    int pFd;
};

// Opened without following a link and without waiting on a pipe; 0 or an error code.
int openSource(const QString &source, Descriptor &fd, struct stat &st, QString &problem)
{
    // O_NOFOLLOW makes a link as the last component fail with ELOOP, O_NONBLOCK keeps a FIFO from
    // blocking the open, and O_NOCTTY keeps a terminal from becoming this process's controlling
    // terminal.
    const int handle = ::open(nativeName(source).constData(),
        O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (handle < 0) {
        const int error = errno;
        problem = error == ELOOP ? QStringLiteral("it is a link, not a program file")
                                 : errorDescription(mapErrno(error));
        return error == ELOOP ? int(ErrAccessDenied) : mapErrno(error);
    }
    fd.reset(handle);
    if (::fstat(handle, &st) != 0) {
        problem = errorDescription(lastError());
        return lastError();
    }
    // The type is checked with fstat on the descriptor already open, so the file checked is the
    // one that will be read; directories, FIFOs, devices and sockets stop here.
    if (!S_ISREG(st.st_mode)) {
        problem = QStringLiteral("it is not an ordinary file");
        return ErrAccessDenied;
    }
    ::fcntl(handle, F_SETFL, ::fcntl(handle, F_GETFL) & ~O_NONBLOCK);
    return ErrSuccess;
}

// Repeats partial writes and retries after EINTR; a write of 0 bytes is reported as a full disk.
int writeAllTo(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size_t(size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return done < 0 ? lastError() : int(ErrDiskFull);
        data += done;
        size -= done;
    }
    return ErrSuccess;
}

// Every byte the source had when it was opened, and not one more.
int copyBytes(int in, int out, qint64 size, QString &problem, const CopyProgress &progress)
{
    QByteArray block(kBlock, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        const ssize_t got = ::read(in, block.data(), size_t(block.size()));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            problem = errorDescription(lastError());
            return lastError();
        }
        if (got == 0)
            break;
        done += got;
        // For example, with a size of 100, a source that grew to 110 stops before the extra 10
        // bytes are written, and the check below reports the change. A source that shrank ends
        // early with done below size.
        if (done > size)
            break;
        if (const int error = writeAllTo(out, block.constData(), got)) {
            problem = errorDescription(error);
            return error;
        }
        if (progress)
            progress(done, size);
    }
    if (done != size) {
        problem = QStringLiteral("it changed while it was copied");
        return ErrSharingViolation;
    }
    return ErrSuccess;
}

int finishCopy(int in, int out, const struct stat &before, QString &problem)
{
    struct stat after {
    };
    // A second fstat after the copy must match the first in size, modification time and inode, or
    // the copy is rejected.
    if (::fstat(in, &after) != 0 || !sameState(before, after)) {
        problem = QStringLiteral("it changed while it was copied");
        return ErrSharingViolation;
    }
    // The access time is left unset and the modification time is copied from the source; fsync
    // puts the data on disk before success is reported.
    const struct timespec times[2] = { { 0, UTIME_OMIT }, before.st_mtim };
    if (::futimens(out, times) != 0 || ::fsync(out) != 0) {
        problem = errorDescription(lastError());
        return lastError();
    }
    return ErrSuccess;
}

} // namespace

// A missing file counts as no problem; stat follows links, so the file checked is the link's
// target. For example, mode 0664 fails because the group may write.
QString rootOnlyProblem(const QString &path)
{
    struct stat st {
    };
    if (::stat(nativeName(path).constData(), &st) != 0)
        return errno == ENOENT ? QString() : path + QStringLiteral(" cannot be checked");
    if (st.st_uid != 0)
        return path + QStringLiteral(" does not belong to root");
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return path + QStringLiteral(" may be changed by others than root");
    return QString();
}

int copyOrdinaryFile(const QString &source, const QString &target, qint64 maxSize,
    QString &problem, const CopyProgress &progress)
{
    problem.clear();
    Descriptor in;
    struct stat st {
    };
    if (const int error = openSource(source, in, st, problem))
        return error;
    // maxSize >> 20 gives MiB; for example 67108864 becomes 64.
    if (st.st_size > maxSize) {
        problem = QStringLiteral("it is larger than the ") + QString::number(maxSize >> 20)
            + QStringLiteral(" MiB an install takes");
        return ErrFileTooLarge;
    }
    const QByteArray name = nativeName(target);
    // O_EXCL makes an existing target an error instead of overwriting it; 0600 keeps the new file
    // to its owner.
    Descriptor out(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.get() < 0) {
        problem = errorDescription(lastError());
        return lastError();
    }
    int error = copyBytes(in.get(), out.get(), st.st_size, problem, progress);
    if (error == ErrSuccess)
        error = finishCopy(in.get(), out.get(), st, problem);
    // The result of close is checked too; release() keeps Descriptor from closing the descriptor a
    // second time.
    if (error == ErrSuccess && ::close(out.release()) != 0) {
        error = lastError();
        problem = errorDescription(error);
    }
    // A failure after the target was created removes it, so the target only remains after a
    // complete copy.
    if (error != ErrSuccess)
        ::unlink(name.constData());
    return error;
}

} // namespace QorLib::Platform
