// The remote-interface object's calls: one POST each, run to its end in a local event loop.
#include "common/net/qornettls.h"
#include "soapclient.h"
#include "soapenvelope.h"
#include "soapmime.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QUrl>

namespace {

// Used when the proxy setting names a host without a port.
constexpr int DefaultProxyPort = 3128;

// Addresses in messages never show a user name or password they may carry.
QString shown(const QString &url)
{
    return QUrl(url).toDisplayString(QUrl::RemoveUserInfo);
}

// The endpoint as messages name it, with the proxy the call went through: a refusal may be the
// proxy's.
QString where(const QString &url, const std::optional<TExtraSoapConfig> &node)
{
    if (!node || node->Proxy.trimmed().isEmpty())
        return shown(url);
    return shown(url) + QStringLiteral(" (through the proxy ") + node->Proxy.trimmed()
        + QLatin1Char(')');
}

// Without a proxy setting the application-wide default proxy applies. The throw happens inside
// manager(), so it comes before any request is sent.
QNetworkProxy proxyof(const std::optional<TExtraSoapConfig> &node)
{
    if (!node || node->Proxy.trimmed().isEmpty())
        return QNetworkProxy(QNetworkProxy::DefaultProxy);
    // Parsed as an authority, so "[::1]:3128" works as well as "host:3128".
    const QUrl url(QStringLiteral("http://") + node->Proxy.trimmed());
    // A path shows that text followed the host and port, as in "host:3128/x", which is refused.
    if (!url.isValid() || url.host().isEmpty() || !url.path().isEmpty())
        throw ESOAPError(QStringLiteral("The proxy address \"") + node->Proxy
            + QStringLiteral("\" is not of the form host:port"));
    return QNetworkProxy(QNetworkProxy::HttpProxy, url.host(), quint16(url.port(DefaultProxyPort)),
        node->UserName, node->Password);
}

// 8 << 20 is 8388608 bytes, that is 8 MiB; the message shifts it back by 20 to print 8.
constexpr qint64 MaxReplyBytes = 8 << 20;
const char TooLargeProperty[] = "kelmoraTooLarge";

int statusof(const QNetworkReply *reply)
{
    // Gives 0 when no HTTP response arrived, which call takes as "unreached".
    return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

// A reply that never got a status: no connection, TLS refused, or silence past the time-out.
[[noreturn]] void throwunreached(const QNetworkReply *reply, const QString &at, int timeout)
{
    const auto error = reply->error();
    // Nothing else aborts our requests: a cancel is the transfer time-out.
    if (error == QNetworkReply::OperationCanceledError || error == QNetworkReply::TimeoutError)
        throw ESOAPError(QStringLiteral("The service at ") + at
            + QStringLiteral(" did not answer within ") + QString::number(timeout)
            + QStringLiteral(" ms"));
    throw ESOAPError(QStringLiteral("Cannot reach the service at ") + at + QStringLiteral(": ")
        + reply->errorString());
}

QString statusline(const QNetworkReply *reply)
{
    // For example, "HTTP 500 Internal Server Error".
    return QStringLiteral("HTTP ") + QString::number(statusof(reply)) + QLatin1Char(' ')
        + reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString();
}

// The reply's envelope: the body itself, or the root part of a multipart/related body.
QByteArray envelopeof(const QByteArray &contentType, const QByteArray &body,
    QList<TMimePart> &parts, const QString &at)
{
    // A non-multipart reply is returned unchanged with parts left empty. Any multipart subtype
    // goes to MultipartRelated.
    if (!MimeType(contentType).startsWith("multipart/"))
        return body;
    int root = 0;
    QString error;
    if (!MultipartRelated(contentType, body, parts, root, error))
        throw ESOAPError(QStringLiteral("The multipart reply of ") + at
            + QStringLiteral(" cannot be read: ") + error);
    // root is a valid index here, because MultipartRelated returned true.
    return parts.at(root).Content;
}

TSOAPAttachment attachmentof(
    const TSoapReply &reply, const QList<TMimePart> &parts, const QString &at)
{
    // Both fields are empty for a nil result, which gives an empty attachment rather than an
    // error.
    if (reply.ReturnHref.isEmpty() && reply.ReturnText.isEmpty())
        return TSOAPAttachment();
    if (!reply.ReturnHref.startsWith(QLatin1String("cid:"), Qt::CaseInsensitive))
        throw ESOAPError(
            QStringLiteral("The reply of ") + at + QStringLiteral(" carries no attachment"));
    // The reference is percent-decoded before matching, so "cid:a%40b" looks for the part with
    // ContentId "a@b".
    const QString id = QUrl::fromPercentEncoding(reply.ReturnHref.mid(4).toUtf8());
    for (const TMimePart &part : parts)
        if (part.ContentId == id)
            return TSOAPAttachment { part.Content, QString::fromUtf8(part.ContentType), id };
    throw ESOAPError(QStringLiteral("The reply of ") + at
        + QStringLiteral(" lacks its attachment <") + id + QLatin1Char('>'));
}

} // namespace

QNetworkRequest THTTPRIO::request(const QString &url) const
{
    return QorNet::securerequest(url, Timeout);
}

QNetworkAccessManager &THTTPRIO::manager()
{
    // The manager is created once and reused. Its proxy is set again on every call, so a changed
    // HTTPWebNode takes effect, and proxyof may throw here.
    if (!pHTTP) {
        pHTTP = std::make_unique<QNetworkAccessManager>();
        // Redirects are followed, never from https to http.
        pHTTP->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    }
    pHTTP->setProxy(proxyof(HTTPWebNode));
    return *pHTTP;
}

std::unique_ptr<QNetworkReply> THTTPRIO::run(QNetworkReply *started)
{
    // The unique_ptr owns the reply from here on, so it is deleted when the caller's pointer goes
    // out of scope.
    std::unique_ptr<QNetworkReply> reply(started);
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The service answers in kilobytes: a reply past the limit is stopped before it fills memory.
    QNetworkReply *watched = reply.get();
    QObject::connect(watched, &QNetworkReply::downloadProgress, &loop,
        [watched](qint64 received, qint64 total) {
            // total is -1 when the size is unknown, so only received counts then. abort() ends the
            // reply with OperationCanceledError and emits finished, which quits the loop.
            if (received <= MaxReplyBytes && total <= MaxReplyBytes)
                return;
            watched->setProperty(TooLargeProperty, true);
            watched->abort();
        });
    // A reply that finished before the connection was made would never emit finished to the loop,
    // and exec would wait for good.
    if (!reply->isFinished())
        loop.exec();
    return reply;
}

// SoapRequestBody may throw before any network traffic. The checks then run in order: size,
// unreached, fault, status, transport error, validity and result. Each check throws on the first
// failure, so a later one may assume the earlier ones passed.
TSoapReply THTTPRIO::call(const TSoapInterfaceInfo &intf, const TSoapOperation &op,
    const QStringList &args, QList<TMimePart> &parts)
{
    const QByteArray body = SoapRequestBody(intf, op, args);
    const QString url = Endpoint();
    const QString at = where(url, HTTPWebNode);
    QNetworkRequest post = request(url);
    post.setHeader(QNetworkRequest::ContentTypeHeader,
        UTF8InHeader ? QByteArrayLiteral("text/xml; charset=utf-8")
                     : QByteArrayLiteral("text/xml"));
    // SOAP 1.1 wants the SOAPAction value in double quotes.
    post.setRawHeader("SOAPAction", '"' + intf.ActionFor(op.Name).toUtf8() + '"');
    const auto reply = run(manager().post(post, body));
    // This must come before the unreached check: an abort for size also leaves
    // OperationCanceledError, which throwunreached would report as a time-out.
    if (reply->property(TooLargeProperty).toBool())
        throw ESOAPError(QStringLiteral("The reply of ") + at + QStringLiteral(" is larger than ")
            + QString::number(MaxReplyBytes >> 20) + QStringLiteral(" MiB: it is not read"));
    if (statusof(reply.get()) == 0)
        throwunreached(reply.get(), at, Timeout);
    const QByteArray contentType = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    const QByteArray replyBody = reply->readAll();
    const TSoapReply parsed = ParseSoapReply(envelopeof(contentType, replyBody, parts, at));
    // A fault is the service's own word, whatever the status.
    if (parsed.Valid && parsed.IsFault)
        ThrowSoapFault(parsed);
    // A fault sent with HTTP 500 has already been thrown above, so a status error here means the
    // service sent no fault.
    const int status = statusof(reply.get());
    if (status < 200 || status > 299)
        throw ESOAPError(QStringLiteral("The service at ") + at + QStringLiteral(" answered ")
            + statusline(reply.get()));
    // Reached after a 2xx status, as when the connection drops partway through the body.
    if (reply->error() != QNetworkReply::NoError)
        throw ESOAPError(QStringLiteral("The reply of ") + at + QStringLiteral(" was cut off: ")
            + reply->errorString());
    if (!parsed.Valid)
        throw ESOAPError(QStringLiteral("The reply of ") + at
            + QStringLiteral(" is not a SOAP message: ") + parsed.Error);
    if (!parsed.HasReturn)
        throw ESOAPError(QStringLiteral("The reply of ") + at
            + QStringLiteral(" holds no result of ") + op.Name);
    return parsed;
}

QString THTTPRIO::Invoke(
    const TSoapInterfaceInfo &intf, const TSoapOperation &op, const QStringList &args)
{
    QList<TMimePart> parts;
    const TSoapReply reply = call(intf, op, args, parts);
    // A reference in place of text means an attachment came where Invoke expects a string.
    if (!reply.ReturnHref.isEmpty())
        throw ESOAPError(QStringLiteral("The reply of ") + where(Endpoint(), HTTPWebNode)
            + QStringLiteral(" refers to ") + reply.ReturnHref
            + QStringLiteral(" where a text was expected"));
    return reply.ReturnText;
}

TSOAPAttachment THTTPRIO::InvokeAttachment(
    const TSoapInterfaceInfo &intf, const TSoapOperation &op, const QStringList &args)
{
    QList<TMimePart> parts;
    const TSoapReply reply = call(intf, op, args, parts);
    // The parts are the ones that envelopeof filled inside call; for a reply that is not multipart
    // they are empty, so a cid reference is reported as missing.
    return attachmentof(reply, parts, where(Endpoint(), HTTPWebNode));
}
