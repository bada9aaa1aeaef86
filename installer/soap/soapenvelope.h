#pragma once
// The SOAP 1.1 envelope of a call (rpc style, SOAP encoding) and the reading of a reply's.

#include "soapclient.h"

#include <QByteArray>
#include <QString>

namespace SoapNS {
inline const QString Envelope = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
inline const QString Encoding = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
inline const QString Xsd = QStringLiteral("http://www.w3.org/2001/XMLSchema");
inline const QString Xsi = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
} // namespace SoapNS

// The request body, UTF-8 with an XML declaration. Throws ESOAPError when the argument count is
// wrong or an argument holds a character XML cannot carry.
QByteArray SoapRequestBody(
    const TSoapInterfaceInfo &intf, const TSoapOperation &op, const QStringList &args);

// What a reply's envelope says.
struct TSoapReply {
    bool Valid = false; // a SOAP 1.1 envelope with a body
    QString Error; // why not, when not
    bool IsFault = false;
    QString FaultCode;
    QString FaultString;
    QString FaultActor;
    QString FaultDetail;
    QString FaultType;
    QString FaultTypeNamespace;
    bool HasReturn = false;
    QString ReturnText; // empty for xsi:nil
    QString ReturnHref; // a reference such as "cid:..." to a part of a multipart reply
};

TSoapReply ParseSoapReply(const QByteArray &xml);

// The fault as the exception it is raised as.
[[noreturn]] void ThrowSoapFault(const TSoapReply &reply);
