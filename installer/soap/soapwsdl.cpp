// The endpoint of a remote-interface object, read from a WSDL when it has one.
#include "soapclient.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QUrl>
#include <QXmlStreamReader>

namespace {

// Namespaces an element must carry to match; an element with the right local name in another
// namespace is passed over.
const QString WsdlNS = QStringLiteral("http://schemas.xmlsoap.org/wsdl/");
const QString WsdlSoapNS = QStringLiteral("http://schemas.xmlsoap.org/wsdl/soap/");

bool named(
    const QXmlStreamReader &r, const QString &ns, const QString &element, const QString &name)
{
    return r.namespaceUri() == ns && r.name() == element
        && r.attributes().value(QStringLiteral("name")) == name;
}

// The soap:address location of the port, empty when the WSDL has no such service, port or
// address.
QString addressin(
    const QByteArray &wsdl, const QString &service, const QString &port, QString &error)
{
    QXmlStreamReader r(wsdl);
    int inService = 0; // depth inside the service element, 0 outside
    // Depth inside the chosen port. Both counts rise on each start tag inside them and fall on
    // each end tag, so a nested tag never ends them early.
    int inPort = 0;
    while (!r.atEnd()) {
        const auto token = r.readNext();
        if (token == QXmlStreamReader::EndElement) {
            inService = inService > 0 ? inService - 1 : 0;
            inPort = inPort > 0 ? inPort - 1 : 0;
            continue;
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // Counted before the matches below, so the depths run: service 1; port 2, inPort 1;
        // soap:address 3 and 2.
        if (inService)
            ++inService;
        if (inPort)
            ++inPort;
        // Only the first address under the matching port is returned. A port of that name under
        // another service is skipped, because a port only matches while inService is set.
        if (!inService && named(r, WsdlNS, QStringLiteral("service"), service))
            inService = 1;
        else if (inService && !inPort && named(r, WsdlNS, QStringLiteral("port"), port))
            inPort = 1;
        else if (inPort && r.namespaceUri() == WsdlSoapNS && r.name() == QLatin1String("address"))
            return r.attributes().value(QStringLiteral("location")).toString().trimmed();
    }
    // The error text lets the caller tell a malformed document from one that merely lacks the
    // address.
    if (r.hasError())
        error = r.errorString();
    return QString();
}

} // namespace

// Without a WSDL, URL is returned as set. Otherwise the address is fetched once per description,
// service and port, joined by newlines as the cache key, so changing any one of them fetches
// again. A fetch that throws leaves the key as it was, so the next call retries.
QString THTTPRIO::Endpoint()
{
    if (WSDLLocation.isEmpty()) {
        if (URL.isEmpty())
            throw ESOAPError(QStringLiteral("No address of the service is set"));
        return URL;
    }
    const QString key = WSDLLocation + QLatin1Char('\n') + Service + QLatin1Char('\n') + Port;
    if (pResolvedFrom != key) {
        pResolved = endpointfromwsdl();
        pResolvedFrom = key;
    }
    return pResolved;
}

QString THTTPRIO::endpointfromwsdl()
{
    // User info is removed, so a user name or password in WSDLLocation never shows in an error
    // message.
    const QString where = QUrl(WSDLLocation).toDisplayString(QUrl::RemoveUserInfo);
    const auto reply = run(manager().get(request(WSDLLocation)));
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means no HTTP reply arrived, so the network error text is shown; any other status
    // but 200 is named by its number, such as HTTP 404.
    if (reply->error() != QNetworkReply::NoError || status != 200)
        throw ESOAPError(QStringLiteral("Cannot read the service description at ") + where
            + QStringLiteral(": ")
            + (status != 0 ? QStringLiteral("HTTP ") + QString::number(status)
                           : reply->errorString()));
    QString error;
    const QString location = addressin(reply->readAll(), Service, Port, error);
    if (!error.isEmpty())
        throw ESOAPError(QStringLiteral("The service description at ") + where
            + QStringLiteral(" cannot be read: ") + error);
    if (location.isEmpty())
        throw ESOAPError(QStringLiteral("The service description at ") + where
            + QStringLiteral(" names no SOAP address for service ") + Service
            + QStringLiteral(", port ") + Port);
    // A relative location resolves against the description's URL: "soap" under ".../svc/x.wsdl"
    // becomes ".../svc/soap". An absolute location stands as given.
    const QUrl endpoint = QUrl(WSDLLocation).resolved(QUrl(location));
    // Calls go over HTTP(S) only, whatever a description says.
    if (endpoint.scheme() != QLatin1String("http") && endpoint.scheme() != QLatin1String("https"))
        throw ESOAPError(QStringLiteral("The service description at ") + where
            + QStringLiteral(" names the address ") + location
            + QStringLiteral(", which is not http or https"));
    return endpoint.toString();
}
