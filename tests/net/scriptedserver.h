#pragma once
// An in-process web server that answers as scripted: short bodies, dropped connections, chunked
// replies, silence. Real servers are used wherever behaviour, not misbehaviour, is tested.

#include <QFile>
#include "tests/support/qorhttprequest.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

inline namespace scriptedserver {

// Answers every request with the same bytes, aDelayMs after the whole request arrived; an empty
// answer is silence, "close" a dropped connection.
class TScriptedServer : public QTcpServer
{
public:
    explicit TScriptedServer(const QByteArray &answer, int aDelayMs = 0)
        : pAnswer(answer), pDelayMs(aDelayMs)
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
    }
    QString url(const QString &path = QStringLiteral("/Kelmora.exe")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path);
    }
    // Every request received so far, head and body.
    QList<QByteArray> requests;

private:
    void serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!QorTest::requestcomplete(*request) || pAnswer.isEmpty())
                return;
            requests.append(*request);
            if (pDelayMs > 0)
                QTimer::singleShot(pDelayMs, socket, [this, socket] { answer(socket); });
            else
                answer(socket);
        });
    }

    void answer(QTcpSocket *socket)
    {
        if (pAnswer == "close") {
            socket->abort();
            return;
        }
        socket->write(pAnswer);
        socket->disconnectFromHost();
    }

    QByteArray pAnswer;
    int pDelayMs = 0;
};

inline QByteArray readfile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline bool writefile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

} // namespace
