#include "httpconnection.h"

#include "servicelog.h"

#include <QTcpSocket>
#include <QUrl>

namespace Kelmora {

namespace {

// A client that sends half a request and then nothing would otherwise hold its socket forever.
constexpr int kIdleMs = 30000;
constexpr qint64 kChunk = 64 * 1024;
constexpr qint64 kStreamWindow = 256 * 1024;
// After a refused request the client may still be sending; closing on unread data would reset
// the connection and could destroy our answer before the client reads it.
constexpr int kLingerMs = 500;

bool isToken(const QByteArray &word)
{
    for (const char c : word) {
        if (c <= ' ' || c >= 0x7F || QByteArrayLiteral("()<>@,;:\\\"/[]?={}").contains(c))
            return false;
    }
    return !word.isEmpty();
}

bool isDigits(const QByteArray &text)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

// A proxy may send the whole URL as the target; what counts here is its path and query.
QByteArray originForm(const QByteArray &target)
{
    const QByteArray lower = target.toLower();
    if (!lower.startsWith("http://") && !lower.startsWith("https://"))
        return target;
    qsizetype end = target.indexOf("//") + 2;
    while (end < target.size() && target.at(end) != '/' && target.at(end) != '?')
        ++end;
    const QByteArray rest = target.mid(end);
    return rest.startsWith('/') ? rest : '/' + rest;
}

QString urlOf(const QTcpSocket &socket)
{
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(socket.localAddress().toString());
    url.setPort(socket.localPort());
    return url.toString();
}

} // namespace

THttpConnection::THttpConnection(QTcpSocket *socket, THttpHandler handler, TServiceLog *log)
    : QObject(socket)
    , pSocket(socket)
    , pHandler(std::move(handler))
    , pLog(log)
{
    pIdle.setSingleShot(true);
    pIdle.setInterval(kIdleMs);
    connect(&pIdle, &QTimer::timeout, pSocket, &QTcpSocket::abort);
    connect(pSocket, &QTcpSocket::readyRead, this, &THttpConnection::readMore);
    connect(pSocket, &QTcpSocket::bytesWritten, this, [this] {
        pIdle.start();
        if (!pResponding)
            return;
        streamMore();
        if (!pResponding)
            processBuffer();
    });
    connect(pSocket, &QTcpSocket::disconnected, pSocket, &QObject::deleteLater);
    pIdle.start();
    readMore();
}

void THttpConnection::readMore()
{
    pIdle.start();
    const QByteArray data = pSocket->readAll();
    if (pClosing)
        return;
    pBuffer += data;
    // More than one request of the largest size waiting unanswered: the client is not reading.
    if (pBuffer.size() > 2 * (kMaxHead + kMaxBody)) {
        pClosing = true;
        pSocket->abort();
        return;
    }
    processBuffer();
}

void THttpConnection::processBuffer()
{
    while (!pResponding && !pClosing) {
        if (!pHeadRead && !readHead())
            return;
        if (pBuffer.size() < pBodyLength)
            return;
        pRequest.body = pBuffer.left(pBodyLength);
        pBuffer.remove(0, pBodyLength);
        pHeadRead = false;
        respond(pHandler(pRequest));
    }
}

bool THttpConnection::readHead()
{
    // Blank lines between requests are allowed and mean nothing.
    while (pBuffer.startsWith("\r\n") || pBuffer.startsWith('\n'))
        pBuffer.remove(0, pBuffer.startsWith('\n') ? 1 : 2);
    qsizetype headSize = 0;
    qsizetype separatorSize = 0;
    const bool complete = headComplete(&headSize, &separatorSize);
    if (!complete && pBuffer.size() <= kMaxHead)
        return false;
    pRequest = THttpRequest();
    pRequest.peer = pSocket->peerAddress().toString();
    pRequest.localUrl = urlOf(*pSocket);
    if (!complete || headSize > kMaxHead) {
        pRequest.method = pBuffer.left(200).split('\n').first();
        reject(413, QStringLiteral("request head over 64 KiB"));
        return false;
    }
    const QByteArray head = pBuffer.left(headSize);
    pBuffer.remove(0, headSize + separatorSize);
    if (!parseHead(head) || !takeBodyLength())
        return false;
    pHeadRead = true;
    const bool waitsForUs = pRequest.header("expect").toLower() == "100-continue";
    if (waitsForUs && pBuffer.size() < pBodyLength)
        pSocket->write("HTTP/1.1 100 Continue\r\n\r\n");
    return true;
}

// The head ends at the first empty line; bare line feeds are taken as line ends too.
bool THttpConnection::headComplete(qsizetype *headSize, qsizetype *separatorSize) const
{
    const qsizetype crlf = pBuffer.indexOf("\n\r\n");
    const qsizetype lf = pBuffer.indexOf("\n\n");
    if (crlf < 0 && lf < 0)
        return false;
    const bool byCrlf = lf < 0 || (crlf >= 0 && crlf < lf);
    *headSize = (byCrlf ? crlf : lf) + 1;
    *separatorSize = byCrlf ? 2 : 1;
    return true;
}

bool THttpConnection::parseHead(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    if (!parseRequestLine(lines.first()))
        return false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        if (!lines.at(i).isEmpty() && !parseHeaderLine(lines.at(i)))
            return false;
    }
    return true;
}

bool THttpConnection::parseRequestLine(const QByteArray &line)
{
    QList<QByteArray> parts = line.split(' ');
    if (parts.size() == 3)
        parts[1] = originForm(parts.at(1));
    if (parts.size() != 3 || !isToken(parts.at(0)) || !parts.at(1).startsWith('/')) {
        pRequest.method = line;
        reject(400, QStringLiteral("malformed request line"));
        return false;
    }
    pRequest.method = parts.at(0);
    pRequest.target = parts.at(1);
    pRequest.version = parts.at(2);
    if (pRequest.version != "HTTP/1.1" && pRequest.version != "HTTP/1.0") {
        reject(505, QStringLiteral("only HTTP/1.0 and HTTP/1.1 are spoken here"));
        return false;
    }
    const qsizetype question = pRequest.target.indexOf('?');
    pRequest.path = question < 0 ? pRequest.target : pRequest.target.left(question);
    pRequest.query = question < 0 ? QByteArray() : pRequest.target.mid(question + 1);
    return true;
}

bool THttpConnection::parseHeaderLine(const QByteArray &line)
{
    // Folded lines are obsolete, and a name with blanks lets two parsers disagree on headers.
    const qsizetype colon = line.indexOf(':');
    if (line.startsWith(' ') || line.startsWith('\t') || colon <= 0 || !isToken(line.left(colon))) {
        reject(400, QStringLiteral("malformed header line"));
        return false;
    }
    pRequest.headers.append({ line.left(colon).toLower(), line.mid(colon + 1).trimmed() });
    return true;
}

bool THttpConnection::takeBodyLength()
{
    if (pRequest.hasHeader("transfer-encoding")) {
        reject(501, QStringLiteral("request bodies in chunks are not taken; send Content-Length"));
        return false;
    }
    pBodyLength = 0;
    bool seen = false;
    for (const auto &header : pRequest.headers) {
        if (header.first != "content-length")
            continue;
        const qint64 length = header.second.toLongLong();
        if (!isDigits(header.second) || (seen && length != pBodyLength)) {
            reject(400, QStringLiteral("bad Content-Length"));
            return false;
        }
        pBodyLength = length;
        seen = true;
    }
    if (pBodyLength > kMaxBody) {
        reject(413, QStringLiteral("request body over 16 MiB"));
        return false;
    }
    return true;
}

// After a request that could not be read, where the next one starts is unknown: answer and close.
void THttpConnection::reject(int status, const QString &reason)
{
    pClosing = pRejected = true;
    if (pRequest.version.isEmpty())
        pLog->unreadable(pRequest.peer, pRequest.method, status, reason);
    else
        pLog->request(pRequest, status, reason);
    respond(THttpResponse::text(status, reason.toUtf8()));
}

void THttpConnection::respond(THttpResponse response)
{
    pKeepAlive = !pClosing && wantsKeepAlive();
    const qint64 length = response.bodyDevice ? response.bodySize : response.body.size();
    writeHead(response, length);
    if (!response.bodyDevice) {
        pSocket->write(response.body);
        finishResponse();
        return;
    }
    pStream = response.bodyDevice;
    pStreamLeft = length;
    pResponding = true;
    streamMore();
}

void THttpConnection::writeHead(const THttpResponse &response, qint64 length)
{
    QByteArray head = "HTTP/1.1 " + QByteArray::number(response.status) + ' '
        + reasonPhrase(response.status) + "\r\n";
    if (!response.contentType.isEmpty())
        head += "Content-Type: " + response.contentType + "\r\n";
    head += "Content-Length: " + QByteArray::number(length) + "\r\n";
    for (const auto &header : response.extraHeaders)
        head += header.first + ": " + header.second + "\r\n";
    head += pKeepAlive ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
    pSocket->write(head);
}

// Writes the file a window at a time, so that a large build never sits in memory whole.
void THttpConnection::streamMore()
{
    if (!pStream)
        return;
    while (pStreamLeft > 0 && pSocket->bytesToWrite() < kStreamWindow) {
        const QByteArray chunk = pStream->read(qMin(kChunk, pStreamLeft));
        if (chunk.isEmpty()) {
            // The file shrank or failed: the announced length cannot be kept, so the client
            // must see a cut connection rather than a short body it might take as whole.
            pClosing = true;
            pStream.reset();
            pSocket->abort();
            return;
        }
        pSocket->write(chunk);
        pStreamLeft -= chunk.size();
    }
    if (pStreamLeft == 0)
        finishResponse();
}

void THttpConnection::finishResponse()
{
    pStream.reset();
    pResponding = false;
    if (pKeepAlive)
        return;
    pClosing = true;
    if (pRejected)
        QTimer::singleShot(kLingerMs, pSocket, &QTcpSocket::disconnectFromHost);
    else
        pSocket->disconnectFromHost();
}

bool THttpConnection::wantsKeepAlive() const
{
    const QByteArray connection = pRequest.header("connection").toLower();
    if (connection.contains("close"))
        return false;
    return pRequest.version == "HTTP/1.1" || connection.contains("keep-alive");
}

} // namespace Kelmora
