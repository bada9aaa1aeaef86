#pragma once
// One HTTP request as the connection read it, and the answer the service gives to it.

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

namespace Kelmora {

struct THttpRequest {
    QByteArray method;
    QByteArray target;
    QByteArray version;
    QByteArray path;
    QByteArray query;
    // Names in lower case, values trimmed, in the order received.
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // Where this server was reached, for addresses it hands out ("http://127.0.0.1:8081").
    QString localUrl;
    QString peer;

    bool hasHeader(const QByteArray &name) const;
    // The first header of that name; empty when there is none.
    QByteArray header(const QByteArray &name) const;
    QByteArray requestLine() const { return method + ' ' + target + ' ' + version; }
};

struct THttpResponse {
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    // When set, the body is streamed from this device instead, bodySize bytes of it.
    std::shared_ptr<QIODevice> bodyDevice;
    qint64 bodySize = 0;
    QList<QPair<QByteArray, QByteArray>> extraHeaders;
    // What the log says about this answer.
    QString verdict;

    static THttpResponse text(int status, const QByteArray &message);
};

QByteArray reasonPhrase(int status);

} // namespace Kelmora
