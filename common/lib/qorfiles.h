#pragma once
// Files, folders, paths and logs. Errors are reported by result codes (the Windows codes of the
// platform layer: 0 success, 2 not found, 5 access denied, 32 sharing violation) and by the
// library globals below, never by dialogs unless a routine names its message.

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QProgressBar;

namespace QorLib {

inline QString ProjectName = QStringLiteral("Corvane");
inline int QorLibIOError = 0;
inline int QorLibiostatus = 0;
inline QString QorCopyfileerrormess;
inline QString Win32findfilesfolderresult;
inline QString forwardingsite;

// A text-file handle owned by the caller: CR LF written, CR LF or LF read. Lines are read as UTF-8
// where they are valid UTF-8 beyond ASCII, else in the shared files' code page; they are written in
// the code page unless the handle is told to write UTF-8. Written text is buffered; a write error
// shows at a later write or at the close.
class TextFile
{
public:
    TextFile();
    ~TextFile();
    TextFile(const TextFile &) = delete;
    TextFile &operator=(const TextFile &) = delete;

    bool isOpen() const;
    bool atEnd() const;
    // One line without its line end; false at the end of the file or on a read error.
    bool readLine(QString &line);
    // Writes the text and CR LF; returns 0 or the mapped error code.
    int writeLine(const QString &line);
    void setWriteUtf8(bool utf8);

    // The platform's open and close behind the routines below; 0 or an error code.
    int openForRead(const QString &filename);
    int openForWrite(const QString &filename, bool append);
    int close();

private:
    struct Data;
    std::unique_ptr<Data> pData;
};

// Paths and folders
QString addtrailing(const QString &S, const QString &PathDelim);
// addtrailing with this platform's delimiter.
QString addtrailing(const QString &S);
QString extractfilenameonly(const QString &s);
QString safefilename(const QString &aText, bool aPunctOnly);
QString GetEnvVar(const QString &varname);
QString GetSpecialsPath(int CSID);
QString ProgramDataPath();
QString MyDocumentsPath();
QString configfilesfolder();
QString TempPath();
QString QorTempPath();
void createtempfolder();
QString win32findfilesfolder();
// The shared files folder for a given executable folder, without the cache: the "files" folder
// there or the folder its redirection file names; `forward` receives the redirection's
// "Forward=" value (empty when there is none).
QString findfilesfolderin(const QString &exeFolder, QString &forward);
// MyDocumentsPath for given command-line words and documents folders (shared, user's).
QString mydocumentspathfor(
    const QStringList &params, const QString &commonDocuments, const QString &userDocuments);

// Text and log files
int clearioresult();
bool opentextfileforread(TextFile &f, const QString &filename);
bool opentextfileforwrite(TextFile &f, const QString &filename, bool flag);
bool openlogfile(TextFile &f, const QString &filename);
bool closetextfile(TextFile &f);
bool closelogfile(TextFile &f);
bool writetologfile(const QString &filename, const QStringList &loglist);
// Whether the code page of the shared text files holds the text unchanged (it turns what it
// cannot hold into "?").
bool codepagecarries(const QString &text);
bool codepagecarries(const QStringList &lines);
// Puts a shared text file into UTF-8, so that rewrites that keep a file's encoding carry any
// text: a file in the code page, or a missing one, is (re)written in UTF-8 with a byte-order mark
// and its text unchanged; `converted` says whether that was done. A file already in UTF-8 stays
// as it is. 0 or an error code.
int keepinutf8(const QString &fileName, bool &converted);

// Line lists. A file name beginning with "http" is a web address, fetched into the downloads folder
// first (loadlinesfromweb).
void LoadLinesFromFile(QStringList &t, const QString &FileName);
void LoadLinesIntoStrings(QStringList *t, const QString &FileName);
void loadlinesfromweb(QStringList &t, const QString &urladdress);
void loadlinesfromweb(QStringList &t, const QString &urladdress, QProgressBar *Progressbar1);
// How a web address reaches a file: false with the reason when it did not. The library does not
// speak HTTP itself; a program that links the network client registers its downloader at start
// (QorNet::enablewebloading). Without one, web addresses are refused.
using WebFileFetcher = std::function<bool(
    const QString &aURL, const QString &aFileName, QProgressBar *aBar, QString &aError)>;
void setwebfilefetcher(WebFileFetcher aFetcher);
// A file keeps its encoding; a new one is written in the code page, or in UTF-8 where the code
// page cannot hold every line (codepagecarries).
void SaveLinesToFile(const QStringList &t, const QString &FileName);
bool AppendLinesToFile(const QStringList &t, const QString &FileName);

// Whole files
int findfilesizetime(const QString &filename, qint64 &fsize, QDateTime &ftime);
int findfilesizetime(const QString &filename, qint64 &fsize, QString &ftime);
int deletefile(const QString &N);
int renamefile(const QString &a, const QString &b);
// Which access rights a replacing copy gets: the source's (never its set-id bits), or those of
// an installed program (everyone reads and runs it, only its owner changes it) whatever the
// source's are.
enum class CopyRights { Source, Program };
// `progress` hears from a long copy every block.
int copyfilereplace(const QString &source, const QString &target,
    CopyRights rights = CopyRights::Source,
    const std::function<void(qint64 done, qint64 total)> &progress = {});
int copyfilebyblocks(const QString &source, const QString &target);
int movefilebycopy(const QString &source, const QString &target);
int findfilesbymask(const QString &folder, const QString &masks, QStringList *names,
    QStringList *sizes, QStringList *times, int attributes, bool fullpaths);
// The ordinary files of `folder` that the ';'-separated `masks` find, grouped by mask in name
// order, with their times, from one listing. Sets no status, so it may run on any thread.
struct TFoundFile {
    QString name;
    QDateTime modified;
};
QList<TFoundFile> findfileentries(const QString &folder, const QString &masks);
int findfilesbymask(const QString &folder, const QString &masks, QStringList *names,
    QStringList *sizes, QStringList *times);
bool IsTodaysFile(const QString &aFileName);

} // namespace QorLib
