#pragma once
// The file-system half of the platform layer: opening, reading and writing files with the error
// codes of qorplatform.h, renames that never or always replace, and the status of one entry.
// Qt's file classes hide the operating system's error behind a few enum values, and the library's
// routines must return the exact code.

#include <QDateTime>
#include <QString>

#include <functional>

namespace QorLib::Platform {

// How far a long copy has come: bytes done of all.
using CopyProgress = std::function<void(qint64 done, qint64 total)>;

enum class OpenFor {
    Read, // existing file (not a folder); others may read and write it at the same time
    Write, // created or emptied
    Append, // created when missing, written at its end
    CreateNew, // created; fails with ErrFileExists when the name is taken
    CreatePrivate, // as CreateNew, readable and writable by this user only
};

// An open file of the operating system, closed when the object goes.
class NativeFile
{
public:
    NativeFile() = default;
    ~NativeFile();
    NativeFile(const NativeFile &) = delete;
    NativeFile &operator=(const NativeFile &) = delete;

    // 0 or an error code.
    int open(const QString &path, OpenFor how);
    bool isOpen() const { return pHandle >= 0; }
    // Up to `maxSize` bytes; `count` 0 at the end of the file. 0 or an error code.
    int read(char *data, qint64 maxSize, qint64 &count);
    // Writes every byte; a write the device stops short counts as a full disk.
    int write(const char *data, qint64 size);
    // Copies the rest of `source` into this file; with `progress`, in blocks small enough that the
    // caller hears from it every few milliseconds, even from a slow share.
    int copyFrom(NativeFile &source, const CopyProgress &progress = {});
    // True when the open file is an ordinary file (not a device, pipe or folder).
    bool isRegularFile() const;
    // 0 or the error the operating system reports on closing (a late write error, for example).
    int close();

private:
    int pHandle = -1;
};

struct FileStatus {
    bool exists = false;
    bool isFolder = false;
    bool isRegularFile = false;
    qint64 size = 0;
    QDateTime modified; // local time
    // Together they name the file itself, whatever path or link leads to it.
    quint64 device = 0;
    quint64 inode = 0;
};

// 0 and the status of the entry (a link is followed), or an error code.
int fileStatus(const QString &path, FileStatus &status);

// Removes a file; a folder gives ErrAccessDenied, as the system's file delete does.
int removeFile(const QString &path);
// Renames or moves within one file system; fails with ErrFileExists when `to` exists.
int renameFile(const QString &from, const QString &to);
// Renames `from` over `to` in one step, so `to` is always either the old or the new file.
int replaceFile(const QString &from, const QString &to);
// Gives `target` the access rights of `source`.
bool copyPermissions(const QString &source, const QString &target);
// Gives `path` the access rights of an installed program: everyone may read and run it, only its
// owner may change it.
bool setProgramPermissions(const QString &path);

// A hidden name beside `target` (".name.<random>.tmp" in its folder), so that a finished copy can
// be renamed over it in one step.
QString temporaryNameBeside(const QString &target);
// Reads a whole file (not a folder). 0 or an error code.
int readWholeFile(const QString &path, QByteArray &bytes);
// Replaces the contents of a file (or creates it) and keeps its owner, group and access rights.
// The bytes go to a temporary file beside it first, so a failed write leaves the old contents;
// where the folder takes no new file, or the owner could not be kept, an existing file that may be
// written is rewritten in place instead. 0 or an error code.
int rewriteFile(const QString &path, const QByteArray &bytes);

// The folder for machine-wide settings when ALLUSERSPROFILE is not set (no trailing delimiter).
QString machineSettingsFolder();

// Empty when `path` is missing, or belongs to root and neither its group nor others may change it;
// otherwise what is wrong, in words that name the path.
QString rootOnlyProblem(const QString &path);

// Copies what a root run takes from a share: the ordinary file that `source` itself names (a link
// is refused, never followed; a device or pipe too), at most `maxSize` bytes, into `target`, a new
// file that only its owner may read. The copy takes the source's time as it was when opened, and
// fails when the source changed while it was read. 0 or an error code, with the reason in words in
// `problem`; on failure no target is left.
int copyOrdinaryFile(const QString &source, const QString &target, qint64 maxSize,
    QString &problem, const CopyProgress &progress = {});

} // namespace QorLib::Platform
