#pragma once
// The one place that knows the operating system. Everything else in the system asks here for
// folders, error codes, processes and the 8-bit code page, so that another operating system is
// one implementation file away (qorplatform_unix.cpp today).

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>

namespace QorLib::Platform {

// Error codes as the messages show them: the Windows codes the system was designed around.
enum ErrorCode : int {
    ErrSuccess = 0,
    ErrFileNotFound = 2,
    ErrPathNotFound = 3,
    ErrTooManyOpenFiles = 4,
    ErrAccessDenied = 5,
    ErrInvalidHandle = 6,
    ErrNotEnoughMemory = 8,
    ErrNotSameDevice = 17,
    ErrNotReady = 21,
    ErrSharingViolation = 32,
    ErrLockViolation = 33,
    ErrNotSupported = 50,
    ErrNetworkError = 59,
    ErrFileExists = 80,
    ErrInvalidParameter = 87,
    ErrBrokenPipe = 109,
    ErrDiskFull = 112,
    ErrTimeout = 121,
    ErrFolderNotEmpty = 145,
    ErrBadExeFormat = 193,
    ErrFileTooLarge = 223,
    ErrNameTooLong = 206,
    ErrStillActive = 259, // exit code of a process that is still running
    ErrInvalidAddress = 487,
    ErrArithmeticOverflow = 534,
    ErrIoDevice = 1117,
    ErrTooManyLinks = 1142,
    ErrCancelled = 1223, // the user declined, as when an elevation prompt is answered No
    ErrCannotResolveName = 1921,
};

// Codes for operating-system errors without a Windows counterpart: the application bit of the
// Windows codes plus the errno value, so they never read as one of the codes above.
constexpr int ErrUnmappedBase = 0x20000000;

// Maps an errno value onto the codes above, or onto ErrUnmappedBase + errno.
int mapErrno(int errnoValue);
// The reason a code stands for, in words for a message ("access denied"); "error N" for others.
QString errorDescription(int code);
// mapErrno of the current errno.
int lastError();

// Path delimiter of this platform ("/" here).
QString pathDelimiter();
// Suffix of our own program files ("" here, ".exe" on Windows).
QString executableSuffix();

// Value of an environment variable; empty when it is not set.
QString environmentVariable(const QString &name);

// Special folders by their Windows identifier: 5 the user's documents, 46 the documents shared by
// all users. No trailing delimiter; empty for an unknown identifier.
enum SpecialFolder : int { CsidlPersonal = 5, CsidlCommonDocuments = 46 };
QString specialFolder(int csid);
// The user's temp folder, no trailing delimiter.
QString tempFolder();

// True when a debugger is attached to this process.
bool debuggerAttached();
// True when this process runs with administrator rights.
bool isElevated();

// True when standard input is a terminal (a person types), not a pipe or a file.
bool standardInputIsTerminal();
// Shows `prompt` on the error output and reads one line from the terminal without echoing it.
// False at the end of the input.
bool readHiddenLine(const QString &prompt, QByteArray &line);

// Name of this host; its first IPv4 address in dotted form, empty when it has none.
QString localHostName();
QString localIPv4();

// The 8-bit code page of the text files shared with the Windows programs of the suite: CodePage=
// in section [Platform] of the machine-wide Kelmora.ini, default 1252 (Windows Western European,
// theirs); 65001 is UTF-8, 0 the locale's 8-bit codec. Read once per settings folder.
int fileCodePage();
// Text through that code page; a character it cannot hold becomes "?".
QByteArray toSystem8Bit(const QString &text);
QString fromSystem8Bit(const QByteArray &bytes);

// How a shared text file is written: UTF-8 when it starts with UTF-8's byte-order mark or is valid
// UTF-8 holding a character beyond ASCII, else the code page. With `prefix` the bytes are the start
// of a file, and a sequence cut off at their end does not count against UTF-8.
enum class TextEncoding { CodePage, Utf8 };
TextEncoding detectTextEncoding(QByteArrayView bytes, bool prefix = false);
QString decodeText(const QByteArray &bytes, TextEncoding encoding);
QByteArray encodeText(const QString &text, TextEncoding encoding);

// Gives a file the last-modification time of another, as the system's own file copy does.
bool copyFileTime(const QString &source, const QString &target);

// This process's own command-line words after the program name, as the operating system split
// them (on Windows the splitting rule of the command-line routines is applied to the raw text).
QStringList commandLineWords();
// Full path of the running executable.
QString executablePath();

// True when this system can make secure (HTTPS) connections for a program in `programFolder`.
// On Windows the program's own OpenSSL libraries must lie there; elsewhere Qt's TLS backend counts.
bool tlsAvailable(const QString &programFolder);

// Starting programs. `arguments` are already split words; `verb` is "" (default action), "open"
// or "runas" (ask for administrator rights first), in any letter case. Errors are codes as above.
struct StartRequest {
    QString app;
    QStringList arguments;
    QString startDir; // empty: inherited
    QString verb;
    int showCode = 5; // the window-show code; new processes on Linux have no counterpart
    // Only a program is started; a document is refused with ErrBadExeFormat, never opened.
    bool programOnly = false;
};

// A verb the system does not know for the file.
constexpr int ErrNoAssociation = 1155;

// What a request comes to on this platform: the program that really runs and its words, or the
// error code that refuses it. `elevated` says whether this process already has the rights that
// "runas" asks for; the helpers (pkexec, xdg-open) are looked up on PATH.
struct StartPlan {
    QString program;
    QStringList arguments;
    int errorCode = ErrSuccess;
    bool throughElevator = false; // `program` is the helper that asks for the rights
};
StartPlan planStart(const StartRequest &request, bool elevated);

// Starts without waiting for the program's end. A start through the elevation helper waits until
// the rights are granted and the program runs, or they are refused (ErrCancelled when the user
// declined, ErrAccessDenied when the authorisation failed); `whileAsking` runs between looks and
// stops the wait, counting the start as made, when it returns false. On failure returns false and
// sets errorCode.
bool startDetached(const StartRequest &request, int &errorCode,
    const std::function<bool()> &whileAsking = {});
// The same for a plan made already.
bool startPlanDetached(const StartPlan &plan, const QString &startDir, int &errorCode,
    const std::function<bool()> &whileAsking = {});

// A started program whose end can be awaited without blocking the caller's window.
class ChildProcess
{
public:
    ChildProcess() = default;
    ~ChildProcess(); // never kills the program: an abandoned wait leaves it running
    ChildProcess(const ChildProcess &) = delete;
    ChildProcess &operator=(const ChildProcess &) = delete;

    bool start(const StartRequest &request, int &errorCode);
    // Waits up to `msecs` for the end; true when the program has ended.
    bool waitForEnd(int msecs);
    // Exit code once ended (a program ended by a signal: 128 + the signal number);
    // ErrStillActive while running.
    quint32 exitCode() const;

private:
    long long pPid = -1;
    bool pEnded = false;
    quint32 pExitCode = ErrStillActive;
};

// Collects the programs whose wait was abandoned and that have ended since; returns how many are
// still running. Runs by itself on later starts and waits, and from a timer while an
// application object exists.
int reapAbandonedPrograms();

} // namespace QorLib::Platform
