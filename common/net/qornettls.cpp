// Extra trusted certificates for every later secure request of this process.
#include "qornettls.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QUrl>

namespace QorNet {

QNetworkRequest securerequest(const QString &aURL, int aTimeout)
{
    return securerequest(QUrl(aURL), aTimeout);
}

QNetworkRequest securerequest(const QUrl &aURL, int aTimeout)
{
    QNetworkRequest request { aURL };
    request.setTransferTimeout(aTimeout);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setProtocol(QSsl::TlsV1_2OrLater);
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    request.setSslConfiguration(tls);
    return request;
}

bool trustextracafile(const QString &aFile, QString &aError)
{
    QFile file(aFile);
    if (!file.open(QIODevice::ReadOnly)) {
        aError = QStringLiteral("Cannot read the certificate file ") + aFile + QStringLiteral(": ")
            + file.errorString();
        return false;
    }
    const QList<QSslCertificate> certificates
        = QSslCertificate::fromData(file.readAll(), QSsl::Pem);
    if (certificates.isEmpty()) {
        aError = QStringLiteral("No PEM certificate in ") + aFile;
        return false;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> trusted = tls.caCertificates();
    // An empty list stands for the system's CAs, loaded on demand: a list of our own would
    // replace them, so it starts from them.
    if (trusted.isEmpty())
        trusted = QSslConfiguration::systemCaCertificates();
    tls.setCaCertificates(trusted + certificates);
    QSslConfiguration::setDefaultConfiguration(tls);
    return true;
}

} // namespace QorNet
