// TQorPost's downloads: GetFile into a file, OpenURL into memory, and the request they share.
#include "qornettls.h"
#include "qorpost.h"

#include "common/lib/platform/qorplatform.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qortext.h"

#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProgressBar>
#include <QSslConfiguration>
#include <QStorageInfo>

namespace {

// Plain HTTP, ending in "/", as NetCheck's fall-back must be.
const QString MakerSite = QStringLiteral("http://www.kelmora.example/");

// Qt receives on a thread of its own: without a limit a fast server fills memory faster than the
// file takes the data, and the whole body ends up held in memory.
constexpr qint64 ReadBufferSize = 256 * 1024;

bool issecure(const QString &url)
{
    return url.left(5).compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
}

// Scheme, host and port: credentials given for one site are not sent to another.
bool samesite(const QUrl &a, const QUrl &b)
{
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0
        && a.host().compare(b.host(), Qt::CaseInsensitive) == 0
        && a.port(a.scheme() == QLatin1String("https") ? 443 : 80)
        == b.port(b.scheme() == QLatin1String("https") ? 443 : 80);
}

int statusof(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QString statustextof(const QNetworkReply *reply)
{
    return reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
}

// The previous file waits beside the target, never in the current folder (often not writable for
// an elevated program), until the download has succeeded.
QString backupnamefor(const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath() + QLatin1Char('/');
    return folder + QorLib::nowyymmdd() + QorLib::NowHhMmSs(false) + QStringLiteral(".$$$");
}

// The whole body arrived: exactly the announced length. A reply without one cannot be checked:
// Qt reports a chunked body cut off by a closed connection as finished without an error about
// half the time, so a chunked reply cannot prove it ended properly.
bool bodycomplete(const QNetworkReply *reply, qint64 received)
{
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    return reply->error() == QNetworkReply::NoError && length.isValid()
        && length.toLongLong() == received;
}

} // namespace

QNetworkRequest TQorPost::makerequest(const QString &aURL, int aTimeout) const
{
    QNetworkRequest request = QorNet::securerequest(aURL, aTimeout);
    // Otherwise Qt asks for gzip and, unpacking it, drops the announced length: the length would
    // no longer be the file's, and the whole-length check would refuse a good download.
    request.setRawHeader("Accept-Encoding", "identity");
    if (!pClientContentType.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, pClientContentType);
    if (!pClientUsername.isEmpty() && samesite(request.url(), pClientSite)) {
        const QByteArray credentials = (pClientUsername + QLatin1Char(':') + pClientPassword).toUtf8();
        request.setRawHeader("Authorization", "Basic " + credentials.toBase64());
    }
    return request;
}

void TQorPost::runrequest(QNetworkReply *reply, Direction aDirection)
{
    QEventLoop loop;
    const auto progress = [this, begun = false](qint64 done, qint64 total) mutable {
        if (!begun && total > 0) {
            begun = true;
            WorkBegin(total);
        }
        Working(done);
    };
    if (aDirection == Direction::Upload)
        QObject::connect(reply, &QNetworkReply::uploadProgress, reply, progress);
    else
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, progress);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    WorkEnd();
}

QString TQorPost::sizeproblem(qint64 aAnnounced, const QString &aFileName) const
{
    const auto mib = [](qint64 bytes) { return QString::number((bytes + (1 << 20) - 1) >> 20) + QStringLiteral(" MiB"); };
    if (pMaxFileSize > 0 && aAnnounced > pMaxFileSize)
        return QStringLiteral("The file is larger than the ") + mib(pMaxFileSize)
            + QStringLiteral(" a download may take (") + mib(aAnnounced) + QStringLiteral(" announced)");
    const QStorageInfo disk(QFileInfo(aFileName).absolutePath());
    if (aAnnounced > 0 && disk.isValid() && aAnnounced > disk.bytesAvailable())
        return QStringLiteral("Not enough free space for the file: ") + mib(aAnnounced)
            + QStringLiteral(" announced, ") + mib(disk.bytesAvailable()) + QStringLiteral(" free in ")
            + disk.rootPath();
    return QString();
}

void TQorPost::takestatus(const QNetworkReply *reply)
{
    ResponseCode = statusof(reply);
    ResponseText = statustextof(reply);
}

bool TQorPost::GetFile(const QString &aSourceURL, const QString &aFileName)
{
    ErrorStr.clear();
    const bool existed = QFileInfo::exists(aFileName);
    const QString backup = backupnamefor(aFileName);
    if (existed && QorLib::renamefile(aFileName, backup) != 0) {
        pErrstr = ErrorStr = QStringLiteral("Cannot keep the previous ") + aFileName;
        pAddLog(QStringLiteral("Exception message:") + ErrorStr);
        return false;
    }
    bool good = false;
    getinto(aSourceURL, aFileName, good);
    if (good) {
        if (existed)
            QorLib::deletefile(backup);
        return true;
    }
    if (QFileInfo::exists(aFileName) && QorLib::deletefile(aFileName) != 0)
        pAddLog(QStringLiteral("Cannot remove the partial ") + aFileName);
    else if (existed)
        QorLib::renamefile(backup, aFileName);
    return false;
}

void TQorPost::getinto(const QString &aSourceURL, const QString &aFileName, bool &good)
{
    applyUserProxy();
    QFile target(aFileName);
    if (!target.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        pErrstr = ErrorStr = QStringLiteral("Cannot create ") + aFileName + QStringLiteral(": ")
            + target.errorString();
        pAddLog(QStringLiteral("Exception message:") + ErrorStr);
        return;
    }
    pAddLog(QStringLiteral("Asking for: ") + QorLib::shownaddress(aSourceURL));
    if (issecure(aSourceURL))
        pAddLog(QStringLiteral("Versions=TLS 1.2 or later"));
    const QNetworkRequest request = makerequest(aSourceURL, pTimeout);
    std::unique_ptr<QNetworkReply> reply(pidHTTP->get(request));
    reply->setReadBufferSize(ReadBufferSize);
    bool written = true;
    QString stopped;
    const auto stop = [&](const QString &why) {
        if (why.isEmpty() || !stopped.isEmpty())
            return;
        stopped = why;
        reply->abort();
    };
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, reply.get(), [&] {
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        stop(sizeproblem(length.isValid() ? length.toLongLong() : -1, aFileName));
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, reply.get(), [&] {
        const QByteArray chunk = reply->readAll();
        if (pMaxFileSize > 0 && target.size() + chunk.size() > pMaxFileSize)
            stop(sizeproblem(target.size() + chunk.size(), aFileName));
        if (!stopped.isEmpty())
            return;
        if (written && target.write(chunk) != chunk.size()) {
            written = false;
            reply->abort();
        }
    });
    runrequest(reply.get());
    const QByteArray rest = stopped.isEmpty() ? reply->readAll() : QByteArray();
    written = written && target.write(rest) == rest.size() && target.flush();
    const int status = statusof(reply.get());
    pAddLog(QStringLiteral("Reply: ") + QString::number(status) + QStringLiteral(": ")
        + statustextof(reply.get()));
    good = stopped.isEmpty() && written && status == 200 && bodycomplete(reply.get(), target.size());
    target.close();
    if (good)
        return;
    pErrstr = !stopped.isEmpty() ? stopped
        : !written ? QStringLiteral("Cannot write ") + aFileName + QStringLiteral(": ")
            + target.errorString()
        : reply->error() != QNetworkReply::NoError ? reply->errorString()
        : status != 200 ? QStringLiteral("Reply ") + QString::number(status) + QLatin1Char(' ')
                + statustextof(reply.get())
                        : QStringLiteral("Incomplete reply");
    pAddLog(QStringLiteral("Exception:") + pErrstr + QLatin1Char(' ') + QorLib::shownaddress(aSourceURL));
}

bool TQorPost::OpenURL(const QString &aURL)
{
    Headers.clear();
    applyUserProxy();
    const QNetworkRequest request = makerequest(aURL, pTimeout);
    std::unique_ptr<QNetworkReply> reply(pidHTTP->get(request));
    runrequest(reply.get());
    // An error status counts as a failed try too; the status line follows below.
    if (reply->error() != QNetworkReply::NoError)
        pAddLog(QStringLiteral("Tried: ") + QorLib::shownaddress(aURL) + QStringLiteral(" but failed."));
    ReplyStr = QorLib::Platform::fromSystem8Bit(reply->readAll());
    takestatus(reply.get());
    for (const auto &[name, value] : reply->rawHeaderPairs()) {
        QString line = QString::fromLatin1(name + ": " + value);
        Headers.append(line.replace(QLatin1Char(':'), QLatin1Char('=')));
    }
    if (ResponseCode == 200)
        return true;
    pAddLog(QStringLiteral("Failed: ") + QString::number(ResponseCode) + QStringLiteral(": ")
        + ResponseText);
    return false;
}

bool TQorPost::NetCheck(const QString &aURL)
{
    return OpenURL(aURL.isEmpty() ? MakerSite : aURL);
}
