#pragma once
// What every SOAP request must get right before its operation runs: the HTTP headers, the
// envelope, and the body element against the SOAPAction and the interface.

#include "soapreader.h"

namespace Kelmora {

struct THttpRequest;
struct TSoapInterface;

bool checkSoapRequest(const THttpRequest &request, const TSoapInterface &soapInterface,
    TSoapCall *call, QString *error);

// The arguments against the names the operation takes, in order and unqualified.
bool checkArguments(const TSoapCall &call, const QStringList &names, QString *error);

} // namespace Kelmora
