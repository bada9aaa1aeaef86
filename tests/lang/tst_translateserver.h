#pragma once
// An in-process HTTPS server answering as the translation endpoint does: the first quoted string
// of its reply is the translation. Each line of the text (the editor's "/r/n" markers between
// lines) comes back as tocode + "-" + line, so a test sees what was translated, and in which call.
// It can instead answer every request with fixed bytes (an error status, an error page), answer
// slowly, and let a test act (click, type) while the caller waits for an answer.
// Also a watcher that answers every warning dialog and counts them.

#include "tests/servers/qortestservers.h"
#include "tests/support/qortestmodal.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QUrlQuery>

#include <functional>
#include <memory>

inline namespace translateserver {

// Makes the process trust aCA's certificates, as a site trusting its own CA would.
inline bool trusttestca(const QorTest::TTestCA &aCA)
{
    QFile file(aCA.caFile());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted = tls.caCertificates();
    if (trusted.isEmpty())
        trusted = QSslConfiguration::systemCaCertificates();
    tls.setCaCertificates(trusted + QSslCertificate::fromData(file.readAll(), QSsl::Pem));
    QSslConfiguration::setDefaultConfiguration(tls);
    return true;
}

class TTranslateServer : public QSslServer
{
public:
    bool start(const QorTest::TTestCA &aCA)
    {
        QFile cert(aCA.certFile());
        QFile key(aCA.keyFile());
        if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly))
            return false;
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
        setSslConfiguration(tls);
        connect(this, &QTcpServer::pendingConnectionAvailable, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection())
                serve(socket);
        });
        return listen(QHostAddress::LocalHost);
    }
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(serverPort()); }

    // Every request line received ("GET /translate_a/... HTTP/1.1"), and the decoded q values.
    QList<QByteArray> requestlines;
    QStringList texts;
    // When set, the answer to every request, head and body.
    QByteArray fixedanswer;
    // How long each answer is held back.
    int delayms = 0;
    // Called with the request's number (1 for the first) as soon as a request has arrived, while
    // its caller waits for the answer.
    std::function<void(int)> whilewaiting;

private:
    void serve(QTcpSocket *socket)
    {
        auto request = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, request] {
            *request += socket->readAll();
            if (!request->contains("\r\n\r\n"))
                return;
            const QByteArray line = request->left(request->indexOf("\r\n"));
            request->clear();
            requestlines.append(line);
            const QByteArray reply = fixedanswer.isEmpty() ? answer(line) : fixedanswer;
            QTimer::singleShot(delayms, socket, [socket, reply] {
                socket->write(reply);
                socket->disconnectFromHost();
            });
            if (whilewaiting)
                whilewaiting(int(requestlines.size()));
        });
    }

    QByteArray answer(const QByteArray &line)
    {
        const QByteArray target = line.split(' ').value(1);
        const QUrlQuery query(QString::fromUtf8(target.mid(target.indexOf('?') + 1)));
        const QString text = query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded);
        texts.append(text);
        const QString to = query.queryItemValue(QStringLiteral("tl"));
        const QString marker = QStringLiteral("/r/n");
        QStringList parts = text.split(marker);
        for (QString &part : parts) {
            if (!part.isEmpty())
                part = to + QLatin1Char('-') + part;
        }
        const QByteArray body = "[[[\"" + parts.join(marker).toUtf8() + "\",\"source\"]],null]";
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json; charset=UTF-8\r\n"
               "Content-Length: "
            + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }
};

// Answers every message dialog that turns up by its OK button, counting them, until destroyed.
class TWarningWatch
{
public:
    TWarningWatch()
    {
        pTimer = std::make_unique<QTimer>();
        pTimer->setInterval(10);
        QObject::connect(pTimer.get(), &QTimer::timeout, [this] {
            QWidget *modal = QApplication::activeModalWidget();
            if (!modal || !modal->isActiveWindow())
                return;
            if (QAbstractButton *ok = QorTest::modalButton(modal, QStringLiteral("OK"))) {
                ++count;
                QTest::mouseClick(ok, Qt::LeftButton);
            }
        });
        pTimer->start();
    }
    int count = 0;

private:
    std::unique_ptr<QTimer> pTimer;
};

} // namespace translateserver
