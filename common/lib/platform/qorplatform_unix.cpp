// The platform layer on Linux and other Unix systems, all but the starting of programs
// (qorprocess_unix.cpp).
#include "qorplatform.h"
#include "qorplatformfiles.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QHostInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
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

} // namespace

int mapErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0:
        return ErrSuccess;
    case ENOENT:
        return ErrFileNotFound;
    case ENOTDIR:
        return ErrPathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
        return ErrAccessDenied;
    case EBUSY:
    case ETXTBSY:
        return ErrSharingViolation;
    case EEXIST:
        return ErrFileExists;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return ErrDiskFull;
    default:
        return errnoValue;
    }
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
    while (!status.atEnd()) {
        const QByteArray line = status.readLine();
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().toLongLong() != 0;
    }
    return false;
}

bool isElevated()
{
    return geteuid() == 0;
}

QString localHostName()
{
    return QHostInfo::localHostName();
}

QString localIPv4()
{
    const QHostInfo info = QHostInfo::fromName(localHostName());
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return QString();
}

QByteArray toSystem8Bit(const QString &text)
{
    QStringEncoder encoder(QStringConverter::System);
    return encoder.encode(text);
}

QString fromSystem8Bit(const QByteArray &bytes)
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
        flags |= O_WRONLY | O_CREAT | O_EXCL;
        break;
    }
    do {
        pHandle = ::open(nativePath(path).constData(), flags, 0666);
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
    while (size > 0) {
        const ssize_t done = ::write(pHandle, data, size_t(size));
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

int NativeFile::copyFrom(NativeFile &source)
{
    // The kernel copies without the data passing through this process where it can.
    for (;;) {
        const ssize_t done
            = ::copy_file_range(source.pHandle, nullptr, pHandle, nullptr, size_t(1) << 30, 0);
        if (done == 0)
            return ErrSuccess;
        if (done > 0)
            continue;
        if (errno == EINTR)
            continue;
        if (isTemporaryCopyError(errno))
            break;
        return lastError();
    }
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    for (;;) {
        qint64 count = 0;
        if (const int error = source.read(buffer.data(), buffer.size(), count))
            return error;
        if (count == 0)
            return ErrSuccess;
        if (const int error = write(buffer.constData(), count))
            return error;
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

QString machineSettingsFolder()
{
    return QString::fromLatin1(kMachineSettings);
}

} // namespace QorLib::Platform
