// The platform's answers that need the network stack: the host's name and address, and TLS. Kept
// apart so that programs without a network (the privileged helper) link Qt Core alone.
#include "qorplatform.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QSslSocket>

namespace QorLib::Platform {

QString localHostName()
{
    return QHostInfo::localHostName();
}

QString localIPv4()
{
    const QHostInfo info = QHostInfo::fromName(localHostName());
    for (const QHostAddress &address : info.addresses()) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol)
            return address.toString();
    }
    return QString();
}

// Qt loads the system's OpenSSL itself; nothing needs to lie beside the program.
bool tlsAvailable(const QString &programFolder)
{
    Q_UNUSED(programFolder);
    return QSslSocket::supportsSsl();
}

} // namespace QorLib::Platform
