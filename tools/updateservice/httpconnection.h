#pragma once
// One client connection: reads HTTP/1.1 requests one after the other (keep-alive and pipelining
// included), hands each to the service and writes its answer, streaming file bodies as the
// client takes them. Ends itself when the client goes, misbehaves or stays silent too long.

#include "httpmessage.h"

#include <QByteArray>
#include <QObject>
#include <QTimer>

#include <functional>

class QTcpSocket;

namespace Kelmora {

class TServiceLog;

using THttpHandler = std::function<THttpResponse(const THttpRequest &)>;

class THttpConnection : public QObject
{
public:
    static constexpr qsizetype kMaxHead = 64 * 1024;
    static constexpr qint64 kMaxBody = 16 * 1024 * 1024;

    // Owned by the socket; both go when the connection ends.
    THttpConnection(QTcpSocket *socket, THttpHandler handler, TServiceLog *log);

private:
    void readMore();
    void processBuffer();
    bool readHead();
    bool headComplete(qsizetype *headSize, qsizetype *separatorSize) const;
    bool parseHead(const QByteArray &head);
    bool parseRequestLine(const QByteArray &line);
    bool parseHeaderLine(const QByteArray &line);
    bool takeBodyLength();
    void reject(int status, const QString &reason);
    void respond(THttpResponse response);
    void writeHead(const THttpResponse &response, qint64 length);
    void streamMore();
    void finishResponse();
    bool wantsKeepAlive() const;

    QTcpSocket *pSocket;
    THttpHandler pHandler;
    TServiceLog *pLog;
    QTimer pIdle;
    QByteArray pBuffer;
    THttpRequest pRequest;
    bool pHeadRead = false;
    qint64 pBodyLength = 0;
    bool pResponding = false;
    bool pClosing = false;
    bool pRejected = false;
    bool pKeepAlive = false;
    std::shared_ptr<QIODevice> pStream;
    qint64 pStreamLeft = 0;
};

} // namespace Kelmora
