#pragma once
// A scripted stand-in for the web service: answers the n-th request with the n-th scripted reply
// (the last one repeats), keeps every request, and parses one for the tests. An empty reply is
// silence, "close" a dropped connection. It scripts what a real service sends, misbehaviour too.

#include <QMap>
#include "tests/support/qorhttprequest.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

class TSoapScriptedServer : public QTcpServer
{
public:
    explicit TSoapScriptedServer(const QList<QByteArray> &replies, quint16 port = 0)
        : pReplies(replies)
    {
        listen(QHostAddress::LocalHost, port);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }
    QString url(const QString &path = QStringLiteral("/soap/IProcessor")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    QList<QByteArray> requests;

    // A whole HTTP reply.
    static QByteArray http(int status, const QByteArray &contentType, const QByteArray &body)
    {
        return "HTTP/1.1 " + QByteArray::number(status) + (status == 200 ? " OK" : " Error")
            + "\r\nContent-Type: " + contentType + "\r\nContent-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
    static QByteArray xml(const QByteArray &body, int status = 200)
    {
        return http(status, "text/xml; charset=utf-8", body);
    }

private:
    void serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!QorTest::requestcomplete(*request))
                return;
            requests.append(*request);
            const QByteArray reply
                = pReplies.value(std::min<qsizetype>(requests.size(), pReplies.size()) - 1);
            request->clear();
            if (reply.isEmpty())
                return;
            if (reply == "close") {
                socket->abort();
                return;
            }
            socket->write(reply);
            socket->disconnectFromHost();
        });
    }

    QList<QByteArray> pReplies;
};

// One captured request taken apart.
struct TCapturedRequest {
    QByteArray method;
    QByteArray target;
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    explicit TCapturedRequest(const QByteArray &raw)
    {
        const qsizetype end = raw.indexOf("\r\n\r\n");
        const QList<QByteArray> lines = raw.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        method = first.value(0);
        target = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines.at(i).indexOf(':');
            if (colon > 0)
                headers.insert(lines.at(i).left(colon).trimmed().toLower(),
                    lines.at(i).mid(colon + 1).trimmed());
        }
        body = end < 0 ? QByteArray() : raw.mid(end + 4);
    }
};

// A SOAP 1.1 reply envelope around the given body content.
inline QByteArray soapenvelope(const QByteArray &inner)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
           "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" "
           "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
           "xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">"
           "<SOAP-ENV:Body>"
        + inner + "</SOAP-ENV:Body></SOAP-ENV:Envelope>";
}

// The rpc response of an operation holding the given return element.
inline QByteArray soapresponse(const QByteArray &operation, const QByteArray &returnElement)
{
    return soapenvelope("<NS1:" + operation
        + "Response xmlns:NS1=\"urn:ProcessorIntf-IProcessor\" "
          "SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        + returnElement + "</NS1:" + operation + "Response>");
}

inline QByteArray soapreturn(const QByteArray &operation, const QByteArray &text)
{
    return soapresponse(operation, "<return xsi:type=\"xsd:string\">" + text + "</return>");
}
