#pragma once
// The two interfaces of the maker's web service as this stand-in offers them: where they are
// reached, their namespaces, and the WSDL that describes what is served.

#include <QByteArray>
#include <QLatin1String>
#include <QList>
#include <QString>

namespace Kelmora {

inline const QLatin1String SoapEnvelopeNs("http://schemas.xmlsoap.org/soap/envelope/");
inline const QLatin1String SoapEncodingNs("http://schemas.xmlsoap.org/soap/encoding/");
inline const QLatin1String XsiNs("http://www.w3.org/2001/XMLSchema-instance");
inline const QLatin1String XsdNs("http://www.w3.org/2001/XMLSchema");
inline const QLatin1String SimpleFaultNs("urn:Simple_ProcessorIntf");
inline const QLatin1String SimpleFaultType("qorSimple_ProcessorException");

struct TSoapEndpoint {
    QByteArray soapPath;
    QByteArray wsdlPath;
};

struct TSoapInterface {
    QString name;
    QString namespaceUri;
    QString serviceName;
    QString portName;
    // Its faults may carry the typed exception detail.
    bool typedFaults = false;
    QList<TSoapEndpoint> endpoints;
};

// Null when no interface answers at that path.
const TSoapInterface *interfaceForSoapPath(const QByteArray &path);
// Also gives the SOAP path that the WSDL found there points at.
const TSoapInterface *interfaceForWsdlPath(const QByteArray &path, QByteArray *soapPath);

// The operations served, their argument names in order.
QStringList servedArguments(const QString &operation, bool *served);

// A WSDL 1.1 document of the served operations, rpc style with SOAP encoding, whose port is at
// `location`.
QByteArray wsdlDocument(const TSoapInterface &soapInterface, const QString &location);

} // namespace Kelmora
