// The platform layer on Linux and other Unix systems, all but the starting of programs
// (qorprocess_unix.cpp).
#include "qorplatform.h"
#include "qorplatformfiles.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace QorLib::Platform {

namespace {

// A file size limit must fail the write (EFBIG, reported as a full disk), not end the program in
// the middle of a copy.
[[maybe_unused]] const bool kFileSizeSignalIgnored = std::signal(SIGXFSZ, SIG_IGN) != SIG_ERR;

// No standard shared documents folder exists on Linux; this one is only used when an
// administrator has created the program family's folder in it.
const char kCommonDocuments[] = "/var/lib/kelmora/Documents";
const char kMachineSettings[] = "/etc/kelmora";

QByteArray nativePath(const QString &path)
{
    return QFile::encodeName(path);
}

QDateTime toDateTime(const struct timespec &ts)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000);
}

bool isTemporaryCopyError(int error)
{
    return error == EXDEV || error == ENOSYS || error == EINVAL || error == EOPNOTSUPP
        || error == EBADF;
}

// Not an error: the temporary file cannot be used, the caller writes in place.
constexpr int kRewriteInPlace = -1;

bool isFolderRefusal(int error)
{
    return error == EACCES || error == EPERM || error == EROFS;
}

// Writes every byte; a write the device stops short counts as a full disk.
int writeFully(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t done = ::write(fd, data, size_t(size));
        if (done < 0 && errno == EINTR)
            continue;
        if (done < 0)
            return lastError();
        if (done == 0)
            return ErrDiskFull;
        data += done;
        size -= done;
    }
    return ErrSuccess;
}

// From the start of a file just opened, then on the disk.
int writeAll(int fd, const QByteArray &bytes)
{
    if (const int error = writeFully(fd, bytes.constData(), bytes.size()))
        return error;
    return ::fdatasync(fd) == 0 || errno == EINVAL ? int(ErrSuccess) : lastError();
}

// The temporary file takes over the old file's owner and rights before it replaces it; owner first,
// because a change of owner clears the set-id bits.
int adoptOwnerAndRights(int fd, const struct stat *current)
{
    if (!current)
        return ErrSuccess;
    struct stat created {
    };
    if (::fstat(fd, &created) != 0)
        return lastError();
    const bool ownerDiffers
        = created.st_uid != current->st_uid || created.st_gid != current->st_gid;
    if (ownerDiffers && ::fchown(fd, current->st_uid, current->st_gid) != 0)
        return kRewriteInPlace;
    return ::fchmod(fd, current->st_mode & 07777) == 0 ? int(ErrSuccess) : lastError();
}

int closeChecked(int fd)
{
    return ::close(fd) == 0 || errno == EINTR ? int(ErrSuccess) : lastError();
}

// How long a file that is open elsewhere is waited for before it is replaced.
constexpr int kReplaceWaitMs = 3000;

// A file share refuses to replace a file that is open elsewhere: another workstation reading it
// for a moment, or our own read whose close the client passes on late.
int replaceWhenFree(const QByteArray &temporary, const QByteArray &target)
{
    const QDeadlineTimer deadline(kReplaceWaitMs);
    for (;;) {
        if (::rename(temporary.constData(), target.constData()) == 0)
            return ErrSuccess;
        const int error = lastError();
        if (error != ErrSharingViolation || deadline.hasExpired())
            return error;
        QThread::msleep(50);
    }
}

int rewriteThroughTemporary(
    const QString &path, const QByteArray &bytes, const struct stat *current)
{
    const QByteArray target = nativePath(path);
    const QByteArray temporary = nativePath(temporaryNameBeside(path));
    // Private until it replaces the file: nobody may open it for writing meanwhile. A new file
    // gets the usual rights of the process.
    const int fd = ::open(
        temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, current ? 0600 : 0666);
    if (fd < 0)
        return current && isFolderRefusal(errno) ? kRewriteInPlace : lastError();
    int error = writeAll(fd, bytes);
    if (error == ErrSuccess)
        error = adoptOwnerAndRights(fd, current);
    const int closeError = closeChecked(fd);
    if (error == ErrSuccess)
        error = closeError;
    if (error == ErrSuccess)
        error = replaceWhenFree(temporary, target);
    if (error != ErrSuccess)
        ::unlink(temporary.constData());
    return error;
}

// Space for a longer file is taken first, so that a full disk fails before the old bytes change.
int rewriteInPlace(const QByteArray &target, const QByteArray &bytes, qint64 oldSize)
{
    const int fd = ::open(target.constData(), O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return lastError();
    int error = ErrSuccess;
    if (bytes.size() > oldSize) {
        const int reserved = ::posix_fallocate(fd, 0, bytes.size());
        if (reserved != 0 && reserved != EOPNOTSUPP && reserved != EINVAL)
            error = mapErrno(reserved);
    }
    if (error == ErrSuccess)
        error = writeAll(fd, bytes);
    if (error == ErrSuccess && ::ftruncate(fd, bytes.size()) != 0)
        error = lastError();
    const int closeError = closeChecked(fd);
    return error != ErrSuccess ? error : closeError;
}

} // namespace

int mapErrno(int errnoValue)
{
    struct Mapping {
        int errnoValue;
        int code;
    };
    static const Mapping kMappings[] = {
        { 0, ErrSuccess },
        { ENOENT, ErrFileNotFound },
        { ENOTDIR, ErrPathNotFound },
        { EMFILE, ErrTooManyOpenFiles },
        { ENFILE, ErrTooManyOpenFiles },
        { EACCES, ErrAccessDenied },
        { EPERM, ErrAccessDenied },
        { EROFS, ErrAccessDenied },
        { EISDIR, ErrAccessDenied },
        { EBADF, ErrInvalidHandle },
        { ENOMEM, ErrNotEnoughMemory },
        { EAGAIN, ErrNotEnoughMemory },
        { EXDEV, ErrNotSameDevice },
        { ENXIO, ErrNotReady },
        { ENODEV, ErrNotReady },
        { EBUSY, ErrSharingViolation },
        { ETXTBSY, ErrSharingViolation },
        { EDEADLK, ErrLockViolation },
        { ENOLCK, ErrLockViolation },
        { ENOSYS, ErrNotSupported },
        { EOPNOTSUPP, ErrNotSupported },
        { ESTALE, ErrNetworkError },
        { ENOTCONN, ErrNetworkError },
        { ECONNRESET, ErrNetworkError },
        { ENETDOWN, ErrNetworkError },
        { ENETUNREACH, ErrNetworkError },
        { EHOSTUNREACH, ErrNetworkError },
        { ENOLINK, ErrNetworkError },
        { EEXIST, ErrFileExists },
        { EINVAL, ErrInvalidParameter },
        { E2BIG, ErrInvalidParameter },
        { EPIPE, ErrBrokenPipe },
        { ENOSPC, ErrDiskFull },
        { EDQUOT, ErrDiskFull },
        { EFBIG, ErrDiskFull },
        { ETIMEDOUT, ErrTimeout },
        { ENOTEMPTY, ErrFolderNotEmpty },
        { ENOEXEC, ErrBadExeFormat },
        { ENAMETOOLONG, ErrNameTooLong },
        { EFAULT, ErrInvalidAddress },
        { EOVERFLOW, ErrArithmeticOverflow },
        { EIO, ErrIoDevice },
        { EMLINK, ErrTooManyLinks },
        { ECANCELED, ErrCancelled },
        { ELOOP, ErrCannotResolveName },
    };
    for (const Mapping &mapping : kMappings) {
        if (mapping.errnoValue == errnoValue)
            return mapping.code;
    }
    return ErrUnmappedBase + errnoValue;
}

QString errorDescription(int code)
{
    struct Description {
        int code;
        const char *text;
    };
    static const Description kDescriptions[] = {
        { ErrFileNotFound, "file not found" },
        { ErrPathNotFound, "folder not found" },
        { ErrTooManyOpenFiles, "too many open files" },
        { ErrAccessDenied, "access denied" },
        { ErrNotEnoughMemory, "not enough memory" },
        { ErrNotSameDevice, "not on the same drive" },
        { ErrNotReady, "device not ready" },
        { ErrSharingViolation, "file in use" },
        { ErrLockViolation, "file locked" },
        { ErrNotSupported, "not supported" },
        { ErrNetworkError, "network error" },
        { ErrFileExists, "file already exists" },
        { ErrInvalidParameter, "invalid parameter" },
        { ErrBrokenPipe, "connection closed" },
        { ErrDiskFull, "disk full" },
        { ErrTimeout, "timed out" },
        { ErrFolderNotEmpty, "folder not empty" },
        { ErrBadExeFormat, "not a program" },
        { ErrFileTooLarge, "file too large" },
        { ErrNameTooLong, "name too long" },
        { ErrIoDevice, "input/output error" },
        { ErrCancelled, "cancelled" },
        { ErrNoAssociation, "no program to open it" },
    };
    for (const Description &description : kDescriptions) {
        if (description.code == code)
            return QString::fromLatin1(description.text);
    }
    return QStringLiteral("error ") + QString::number(code);
}

int lastError()
{
    return mapErrno(errno);
}

QString pathDelimiter()
{
    return QStringLiteral("/");
}

QString executableSuffix()
{
    return QString();
}

QString environmentVariable(const QString &name)
{
    return qEnvironmentVariable(name.toLocal8Bit().constData());
}

QString specialFolder(int csid)
{
    switch (csid) {
    case CsidlPersonal:
        return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    case CsidlCommonDocuments:
        return QString::fromLatin1(kCommonDocuments);
    default:
        return QString();
    }
}

QString tempFolder()
{
    return QDir::tempPath();
}

bool debuggerAttached()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    const QByteArray key = "TracerPid:";
    // Files under /proc report size 0, so atEnd() holds before the first read: read them whole.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toLongLong() != 0;
    }
    return false;
}

bool isElevated()
{
    return geteuid() == 0;
}

bool standardInputIsTerminal()
{
    return ::isatty(STDIN_FILENO) == 1;
}

bool readHiddenLine(const QString &prompt, QByteArray &line)
{
    line.clear();
    struct termios saved {
    };
    const bool hidden = ::tcgetattr(STDIN_FILENO, &saved) == 0;
    if (hidden) {
        struct termios quiet = saved;
        quiet.c_lflag &= ~tcflag_t(ECHO);
        quiet.c_lflag |= ECHONL;
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    // Only now: whatever is typed after the prompt must find the echo off already.
    const QByteArray shown = prompt.toLocal8Bit();
    [[maybe_unused]] ssize_t written
        = ::write(STDERR_FILENO, shown.constData(), shown.size());
    bool gotLine = false;
    bool endedByNewline = false;
    for (;;) {
        char c = 0;
        const ssize_t got = ::read(STDIN_FILENO, &c, 1);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        gotLine = true;
        if (c == '\n') {
            endedByNewline = true;
            break;
        }
        line.append(c);
    }
    if (hidden)
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved);
    // The end of the input echoes no line end: the next message must not follow the prompt.
    if (!endedByNewline)
        written = ::write(STDERR_FILENO, "\n", 1);
    return gotLine;
}

QByteArray localeToBytes(const QString &text)
{
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

QString localeFromBytes(const QByteArray &bytes)
{
    // Keep a byte-order mark: callers that look for one must see it.
    QStringDecoder decoder(QStringConverter::System, QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

bool copyFileTime(const QString &source, const QString &target)
{
    struct stat st {
    };
    if (::stat(nativePath(source).constData(), &st) != 0)
        return false;
    // Whole nanoseconds, so that the copy compares equal to its source at any precision.
    const struct timespec times[2] = { { 0, UTIME_OMIT }, st.st_mtim };
    return ::utimensat(AT_FDCWD, nativePath(target).constData(), times, 0) == 0;
}

NativeFile::~NativeFile()
{
    if (pHandle >= 0)
        ::close(pHandle);
}

int NativeFile::open(const QString &path, OpenFor how)
{
    if (pHandle >= 0)
        close();
    int flags = O_CLOEXEC;
    switch (how) {
    case OpenFor::Read:
        flags |= O_RDONLY;
        break;
    case OpenFor::Write:
        flags |= O_WRONLY | O_CREAT | O_TRUNC;
        break;
    case OpenFor::Append:
        flags |= O_WRONLY | O_CREAT | O_APPEND;
        break;
    case OpenFor::CreateNew:
    case OpenFor::CreatePrivate:
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    }
    const mode_t mode = how == OpenFor::CreatePrivate ? 0600 : 0666;
    do {
        pHandle = ::open(nativePath(path).constData(), flags, mode);
    } while (pHandle < 0 && errno == EINTR);
    // A folder is not a file to read or write, as the system's file open says.
    if (pHandle < 0)
        return errno == EISDIR ? int(ErrAccessDenied) : lastError();
    struct stat st {
    };
    if (::fstat(pHandle, &st) == 0 && S_ISDIR(st.st_mode)) {
        close();
        return ErrAccessDenied;
    }
    return ErrSuccess;
}

int NativeFile::read(char *data, qint64 maxSize, qint64 &count)
{
    count = 0;
    ssize_t got;
    do {
        got = ::read(pHandle, data, size_t(maxSize));
    } while (got < 0 && errno == EINTR);
    if (got < 0)
        return lastError();
    count = got;
    return ErrSuccess;
}

int NativeFile::write(const char *data, qint64 size)
{
    return writeFully(pHandle, data, size);
}

int NativeFile::copyFrom(NativeFile &source, const CopyProgress &progress)
{
    struct stat st {
    };
    const qint64 total = ::fstat(source.pHandle, &st) == 0 ? qint64(st.st_size) : -1;
    // A block is one round trip or a few on a share; without anyone to tell, the bigger the better.
    const size_t block = progress ? size_t(256) << 10 : size_t(1) << 30;
    qint64 copied = 0;
    // The kernel copies without the data passing through this process where it can.
    for (;;) {
        const ssize_t done = ::copy_file_range(source.pHandle, nullptr, pHandle, nullptr, block, 0);
        if (done == 0)
            return ErrSuccess;
        if (done > 0) {
            copied += done;
            if (progress)
                progress(copied, total);
            continue;
        }
        if (errno == EINTR)
            continue;
        if (isTemporaryCopyError(errno))
            break;
        return lastError();
    }
    QByteArray buffer(qsizetype(qMin(block, size_t(1) << 20)), Qt::Uninitialized);
    for (;;) {
        qint64 count = 0;
        if (const int error = source.read(buffer.data(), buffer.size(), count))
            return error;
        if (count == 0)
            return ErrSuccess;
        if (const int error = write(buffer.constData(), count))
            return error;
        copied += count;
        if (progress)
            progress(copied, total);
    }
}

bool NativeFile::isRegularFile() const
{
    struct stat st {
    };
    return pHandle >= 0 && ::fstat(pHandle, &st) == 0 && S_ISREG(st.st_mode);
}

int NativeFile::close()
{
    if (pHandle < 0)
        return ErrSuccess;
    // The handle is gone after close() even when it reports an error: never close it twice.
    const int result = ::close(pHandle);
    pHandle = -1;
    return result == 0 || errno == EINTR ? ErrSuccess : lastError();
}

int fileStatus(const QString &path, FileStatus &status)
{
    status = FileStatus();
    struct stat st {
    };
    if (::stat(nativePath(path).constData(), &st) != 0)
        return lastError();
    status.exists = true;
    status.isFolder = S_ISDIR(st.st_mode);
    status.isRegularFile = S_ISREG(st.st_mode);
    status.size = st.st_size;
    status.modified = toDateTime(st.st_mtim);
    status.device = st.st_dev;
    status.inode = st.st_ino;
    return ErrSuccess;
}

int removeFile(const QString &path)
{
    if (::unlink(nativePath(path).constData()) == 0)
        return ErrSuccess;
    return errno == EISDIR ? int(ErrAccessDenied) : lastError();
}

int renameFile(const QString &from, const QString &to)
{
    const QByteArray a = nativePath(from);
    const QByteArray b = nativePath(to);
    if (::renameat2(AT_FDCWD, a.constData(), AT_FDCWD, b.constData(), RENAME_NOREPLACE) == 0)
        return ErrSuccess;
    if (errno != EINVAL && errno != ENOSYS)
        return lastError();
    // File systems without the no-replace rename: check first, a small race accepted.
    struct stat st {
    };
    if (::lstat(b.constData(), &st) == 0)
        return ErrFileExists;
    return ::rename(a.constData(), b.constData()) == 0 ? int(ErrSuccess) : lastError();
}

int replaceFile(const QString &from, const QString &to)
{
    if (::rename(nativePath(from).constData(), nativePath(to).constData()) == 0)
        return ErrSuccess;
    return lastError();
}

bool copyPermissions(const QString &source, const QString &target)
{
    struct stat st {
    };
    if (::stat(nativePath(source).constData(), &st) != 0)
        return false;
    // Never the set-id bits: a copy made with administrator rights must not hand them on.
    return ::chmod(nativePath(target).constData(), st.st_mode & 0777) == 0;
}

QString temporaryNameBeside(const QString &target)
{
    const qsizetype slash = target.lastIndexOf(QLatin1Char('/'));
    const QString tag = QString::number(QRandomGenerator::global()->generate64(), 16);
    return target.left(slash + 1) + QLatin1Char('.') + target.mid(slash + 1) + QLatin1Char('.')
        + tag + QStringLiteral(".tmp");
}

int readWholeFile(const QString &path, QByteArray &bytes)
{
    bytes.clear();
    NativeFile file;
    if (const int error = file.open(path, OpenFor::Read))
        return error;
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (;;) {
        qint64 count = 0;
        if (const int error = file.read(block.data(), block.size(), count)) {
            bytes.clear();
            return error;
        }
        if (count == 0)
            return file.close();
        bytes.append(block.constData(), count);
    }
}

bool setProgramPermissions(const QString &path)
{
    return ::chmod(nativePath(path).constData(), 0755) == 0;
}

int rewriteFile(const QString &path, const QByteArray &bytes)
{
    const QByteArray target = nativePath(path);
    struct stat current {
    };
    if (::stat(target.constData(), &current) != 0) {
        if (errno != ENOENT)
            return lastError();
        return rewriteThroughTemporary(path, bytes, nullptr);
    }
    if (!S_ISREG(current.st_mode))
        return ErrAccessDenied;
    const int error = rewriteThroughTemporary(path, bytes, &current);
    if (error != kRewriteInPlace)
        return error;
    return rewriteInPlace(target, bytes, current.st_size);
}

QString machineSettingsFolder()
{
    return QString::fromLatin1(kMachineSettings);
}

} // namespace QorLib::Platform
