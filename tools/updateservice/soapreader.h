#pragma once
// Strict reading of one SOAP 1.1 request in rpc style with SOAP encoding: whatever a correct
// client would never send is refused with a text that names the rule it broke.

#include <QByteArray>
#include <QList>
#include <QString>

namespace Kelmora {

struct TSoapArgument {
    QString name;
    QString namespaceUri;
    QString text;
};

struct TSoapCall {
    QString operation;
    QString namespaceUri;
    QList<TSoapArgument> arguments;
};

// The envelope's own rules only; how the operation relates to the HTTP request is the caller's.
// Every argument must be an xsd:string, as every argument of both interfaces is.
bool readSoapCall(const QByteArray &body, TSoapCall *call, QString *error);

} // namespace Kelmora
