#pragma once
// TQorPost: the one class through which both programs move files over HTTP or HTTPS. An object is
// short-lived: made, given its settings, used for one or a few transfers and deleted, which writes
// its transfer log. Transfers block in a local event loop, so the caller's window keeps painting;
// callers disable their controls first.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <stdexcept>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
class QProgressBar;

// A failed PostRaw or PostXML: the only transfers whose errors reach the caller.
class EQorPostError : public std::runtime_error
{
public:
    explicit EQorPostError(const QString &message)
        : std::runtime_error(message.toStdString())
    {
    }
};

// One part of the form that PostFile and PostNoFile send: a text field, or a file.
struct TFormPart {
    QString name;
    QString value; // the text, or the file's name
    bool isFile = false;
};

class TQorPost
{
public:
    // Without a bar the object drives one of its own that is never shown.
    TQorPost();
    explicit TQorPost(QProgressBar *AProgressBar);
    ~TQorPost();
    TQorPost(const TQorPost &) = delete;
    TQorPost &operator=(const TQorPost &) = delete;

    // Read time-out of GetFile and OpenURL in milliseconds: the longest pause between two arrivals.
    // Posts wait for a slow service much longer (PostTimeout).
    int Timeout() const { return pTimeout; }
    void setTimeout(int aTimeout) { pTimeout = aTimeout; }
    // The largest file GetFile takes, in bytes (0: no limit). A reply that announces more, or brings
    // more, is stopped, as is one that announces more than the target's disk has free.
    void setMaxFileSize(qint64 aBytes) { pMaxFileSize = aBytes; }
    // The proxy settings file last applied; setting it applies a file ("PROXY" section).
    QString ProxyINI() const { return pProxyIni; }
    void setProxyINI(const QString &aFileName) { pSetProxyIni(aFileName); }

    void SetSite(const QString &aWebsite) { pWebsite = aWebsite; }
    void SetName(const QString &aName) { pName = aName; }
    // Basic authentication of PostRaw.
    void setusername(const QString &aUsername, const QString &aPassword);
    // A plain text field of the form; fields and files stay in the form for the object's life.
    void AddExtraField(const QString &aName, const QString &aValue);

    // Downloads aSourceURL into aFileName. True only for status 200 with the whole announced
    // length. Otherwise false: the partial file goes and the previous file, kept beside it
    // meanwhile, is put back.
    bool GetFile(const QString &aSourceURL, const QString &aFileName);
    // Posts the form plus the file to the site as multipart form data; true only for status 200.
    // A file of the form that cannot be read fails the post, naming it; nothing is sent.
    bool PostFile(const QString &aFilename);
    bool PostFile(const QString &aFilename, const QString &aCustomer);
    bool PostFileToFolder(const QString &aFileName, const QString &aTargetFolder);
    bool PostNoFile();
    // Posts the whole file as the request body; the reply's body. Throws EQorPostError. Its
    // content type stays on every later request of the object, and so do the credentials of
    // setusername on every later request to the same site (scheme, host and port).
    QString PostRaw(const QString &aTargetURL, const QString &aFileName, const QString &aContentType);
    QString PostXML(const QString &aTargetURL, const QString &aFileName);
    // Fetches aURL into ReplyStr, ResponseCode, ResponseText and Headers; true only for status 200.
    bool OpenURL(const QString &aURL);
    // OpenURL of aURL, or of the maker's web site root when aURL is empty.
    bool NetCheck(const QString &aURL);

    // MD5 of the file as 32 upper-case hexadecimal digits; "No File" when it cannot be read.
    QString HashFile(const QString &aFileName) const;
    // Writes HashFile as the one line of the ".md5" file beside it.
    void md5File(const QString &aFilename) const;
    bool CompareFiles(const QString &aSource, const QString &aTarget) const;

    void Savelog();
    QString ReportError() const { return pErrstr; }

    int ResponseCode = 0;
    QString ResponseText;
    QStringList Headers; // header lines of the last OpenURL, every ":" turned into "="
    QString ReplyStr;
    QString ErrorStr; // a GetFile failure before the transfer could start
    QList<TFormPart> pParams;

protected:
    // Transfer events: the expected total, the bytes so far, the end.
    void WorkBegin(qint64 aWorkCountMax);
    void Working(qint64 aWorkCount);
    void WorkEnd();

    void pAddLog(const QString &aLine);
    void pSaveLog();
    void pSetProxyIni(const QString &aFileName);
    // The user's proxy settings file, when there is one.
    void applyUserProxy();
    // Which way the bytes that drive the bar go.
    enum class Direction { Download, Upload };
    // Runs a request to its end; the reply is the caller's to delete.
    void runrequest(QNetworkReply *reply, Direction aDirection = Direction::Download);
    // ResponseCode and ResponseText from a finished reply.
    void takestatus(const QNetworkReply *reply);
    // aTimeout: the longest silence in milliseconds.
    QNetworkRequest makerequest(const QString &aURL, int aTimeout) const;
    // Why a download of `aAnnounced` bytes (-1: not announced) into `aFileName` must not go on;
    // empty when it may.
    QString sizeproblem(qint64 aAnnounced, const QString &aFileName) const;

    // A service may think for minutes before it answers a post; only a connection that has
    // stayed silent this long is given up.
    static constexpr int PostTimeout = 10 * 60 * 1000;

    int pTimeout = 5000;
    qint64 pMaxFileSize = 0;
    std::unique_ptr<QNetworkAccessManager> pidHTTP;
    QString pLogname;
    QStringList pLogList;
    bool pHasNoProgressBar = false;
    QProgressBar *pProgressBar = nullptr;
    bool pBarInKiB = false;
    QString pErrstr;
    QString pProxyIni;

    QString pUsername;
    QString pPassword;
    QString pWebsite;
    QString pName = QStringLiteral("file");
    // What PostRaw left set for the object's later requests.
    QString pClientUsername;
    QString pClientPassword;
    QUrl pClientSite;
    QString pClientContentType;

private:
    // Sends the form; the status lands in ResponseCode and ResponseText. True for 200.
    bool postform(QString &failure);
    void getinto(const QString &aSourceURL, const QString &aFileName, bool &good);
};
