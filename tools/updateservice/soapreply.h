#pragma once
// Reply envelopes in rpc style with SOAP encoding, as the maker's service writes them.

#include <QByteArray>
#include <QString>

namespace Kelmora {

struct TSoapInterface;

// <operation>Response in the interface's namespace, holding one xsd:string `return`.
QByteArray soapResponse(
    const TSoapInterface &soapInterface, const QString &operation, const QString &text);

// faultcode SOAP-ENV:Client for a request at fault, SOAP-ENV:Server otherwise. A typed fault
// carries the qorSimple_ProcessorException detail.
QByteArray soapFault(bool clientFault, const QString &text, bool typed);

} // namespace Kelmora
