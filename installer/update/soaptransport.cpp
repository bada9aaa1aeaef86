// The remote-interface object's calls.
#include "soapclient.h"

#include <QNetworkAccessManager>

QString THTTPRIO::Invoke(const TSoapInterfaceInfo &, const TSoapOperation &, const QStringList &)
{
    throw ESOAPError(QStringLiteral("Not available yet"));
}

TSOAPAttachment THTTPRIO::InvokeAttachment(const TSoapInterfaceInfo &, const TSoapOperation &,
    const QStringList &)
{
    throw ESOAPError(QStringLiteral("Not available yet"));
}

// Returns the URL field as stored, with nothing added.
QString THTTPRIO::Endpoint()
{
    return URL;
}
