#pragma once
// Certificates trusted beyond the system's: for sites whose proxy inspects TLS with its own CA.

#include <QNetworkRequest>
#include <QString>
#include <QUrl>

namespace QorNet {

// Adds the PEM certificates of aFile to the default TLS configuration, which every later request
// of TQorPost and of the web-service client starts from. False with a readable reason when the
// file cannot be read or holds no certificate; nothing is added then.
bool trustextracafile(const QString &aFile, QString &aError);

// A request of every transfer of ours: TLS 1.2 or later, the certificate chain and the host name
// always verified, the given transfer time-out in milliseconds.
QNetworkRequest securerequest(const QString &aURL, int aTimeout);
QNetworkRequest securerequest(const QUrl &aURL, int aTimeout);

} // namespace QorNet
