/*
 * Describes a fixed table of SOAP interfaces, finds one by the SOAP or WSDL path a request came
 * to, and writes the WSDL for it. The table and the operation list are function-local statics
 * built on first use, so pointers handed out by the lookups stay valid for the whole run.
 * wsdlDocument writes messages, portType, binding and service in that order. Each section is
 * generated from the same operation list, so all four always name the same operations.
 * servedArguments ties the request messages to the argument names a call must carry.
 */
#include "soapinterfaces.h"

#include <QStringList>
#include <QXmlStreamWriter>

namespace Kelmora {

namespace {

const QLatin1String WsdlNs("http://schemas.xmlsoap.org/wsdl/");
const QLatin1String WsdlSoapNs("http://schemas.xmlsoap.org/wsdl/soap/");
const QLatin1String SoapHttpTransport("http://schemas.xmlsoap.org/soap/http");
const QLatin1String TargetNs("http://tempuri.org/");

// Two interfaces: the first is reached at two pairs of paths, the second at one, and only the
// second has typed faults. Each endpoint pairs the path that takes calls with the path that gives
// out its WSDL.
const QList<TSoapInterface> &interfaces()
{
    static const QList<TSoapInterface> list {
        { QStringLiteral("IProcessor"), QStringLiteral("urn:ProcessorIntf-IProcessor"),
            QStringLiteral("IProcessorservice"), QStringLiteral("IProcessorPort"), false,
            { { "/cgi-bin/qorinstaller/qorwscgi.exe/soap",
                  "/cgi-bin/qorinstaller/qorwscgi.exe/wsdl/IProcessor" },
                { "/qorwswad.qorwsdebug/soap/IProcessor",
                    "/qorwswad.qorwsdebug/wsdl/IProcessor" } } },
        { QStringLiteral("ISimple_Processor"),
            QStringLiteral("urn:Simple_ProcessorIntf-ISimple_Processor"),
            QStringLiteral("ISimple_Processorservice"), QStringLiteral("ISimple_ProcessorPort"),
            true,
            { { "/qorws_simple_debug.WS_Simple_Debug/soap/ISimple_Processor",
                "/qorws_simple_debug.WS_Simple_Debug/wsdl/ISimple_Processor" } } },
    };
    return list;
}

// The single list behind every WSDL section and behind servedArguments; a name added here is
// served everywhere at once.
const QStringList &servedOperations()
{
    static const QStringList names { QStringLiteral("Acknowledge"), QStringLiteral("doGetFileData"),
        QStringLiteral("doSendEmail") };
    return names;
}

// Each part is typed xs:string, which resolves only because wsdlDocument binds the xs prefix on
// the root. For example "doSendEmailRequest" with {"Value"} gives a message with one part named
// Value.
void writeMessage(QXmlStreamWriter &xml, const QString &name, const QStringList &parts)
{
    xml.writeStartElement(WsdlNs, QStringLiteral("message"));
    xml.writeAttribute(QStringLiteral("name"), name);
    for (const QString &part : parts) {
        xml.writeEmptyElement(WsdlNs, QStringLiteral("part"));
        xml.writeAttribute(QStringLiteral("name"), part);
        xml.writeAttribute(QStringLiteral("type"), QStringLiteral("xs:string"));
    }
    xml.writeEndElement();
}

void writeMessages(QXmlStreamWriter &xml)
{
    for (const QString &operation : servedOperations()) {
        // servedArguments needs the flag, but it is always true here, since every name comes from
        // servedOperations.
        bool served = false;
        writeMessage(
            xml, operation + QStringLiteral("Request"), servedArguments(operation, &served));
        // Every response has one part named return, matching the element soapResponse writes.
        writeMessage(xml, operation + QStringLiteral("Response"), { QStringLiteral("return") });
    }
}

void writePortType(QXmlStreamWriter &xml, const TSoapInterface &soapInterface)
{
    xml.writeStartElement(WsdlNs, QStringLiteral("portType"));
    xml.writeAttribute(QStringLiteral("name"), soapInterface.name);
    for (const QString &operation : servedOperations()) {
        xml.writeStartElement(WsdlNs, QStringLiteral("operation"));
        xml.writeAttribute(QStringLiteral("name"), operation);
        xml.writeEmptyElement(WsdlNs, QStringLiteral("input"));
        // tns is bound to TargetNs on the root, so these names point at the messages writeMessages
        // wrote.
        xml.writeAttribute(
            QStringLiteral("message"), QStringLiteral("tns:%1Request").arg(operation));
        xml.writeEmptyElement(WsdlNs, QStringLiteral("output"));
        xml.writeAttribute(
            QStringLiteral("message"), QStringLiteral("tns:%1Response").arg(operation));
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

void writeEncodedBody(QXmlStreamWriter &xml, const QString &direction, const QString &namespaceUri)
{
    xml.writeStartElement(WsdlNs, direction);
    xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("body"));
    xml.writeAttribute(QStringLiteral("use"), QStringLiteral("encoded"));
    xml.writeAttribute(QStringLiteral("encodingStyle"), SoapEncodingNs);
    xml.writeAttribute(QStringLiteral("namespace"), namespaceUri);
    xml.writeEndElement();
}

void writeBinding(QXmlStreamWriter &xml, const TSoapInterface &soapInterface)
{
    xml.writeStartElement(WsdlNs, QStringLiteral("binding"));
    // The binding name is the interface name plus "binding", giving "IProcessorbinding";
    // writeService refers to it by the same pattern, so both must change together.
    xml.writeAttribute(QStringLiteral("name"), soapInterface.name + QStringLiteral("binding"));
    xml.writeAttribute(QStringLiteral("type"), QStringLiteral("tns:") + soapInterface.name);
    xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("binding"));
    xml.writeAttribute(QStringLiteral("style"), QStringLiteral("rpc"));
    xml.writeAttribute(QStringLiteral("transport"), SoapHttpTransport);
    for (const QString &operation : servedOperations()) {
        xml.writeStartElement(WsdlNs, QStringLiteral("operation"));
        xml.writeAttribute(QStringLiteral("name"), operation);
        xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("operation"));
        // The action is the namespace, '#', then the operation, such as
        // "urn:ProcessorIntf-IProcessor#doSendEmail"; actionOperation in soaprequest.cpp takes
        // requests apart by exactly this shape.
        xml.writeAttribute(QStringLiteral("soapAction"),
            soapInterface.namespaceUri + QLatin1Char('#') + operation);
        xml.writeAttribute(QStringLiteral("style"), QStringLiteral("rpc"));
        writeEncodedBody(xml, QStringLiteral("input"), soapInterface.namespaceUri);
        writeEncodedBody(xml, QStringLiteral("output"), soapInterface.namespaceUri);
        xml.writeEndElement();
    }
    xml.writeEndElement();
}

// location goes unchanged into soap:address, so clients call whatever address is passed.
void writeService(
    QXmlStreamWriter &xml, const TSoapInterface &soapInterface, const QString &location)
{
    xml.writeStartElement(WsdlNs, QStringLiteral("service"));
    xml.writeAttribute(QStringLiteral("name"), soapInterface.serviceName);
    xml.writeStartElement(WsdlNs, QStringLiteral("port"));
    xml.writeAttribute(QStringLiteral("name"), soapInterface.portName);
    xml.writeAttribute(
        QStringLiteral("binding"), QStringLiteral("tns:%1binding").arg(soapInterface.name));
    xml.writeEmptyElement(WsdlSoapNs, QStringLiteral("address"));
    xml.writeAttribute(QStringLiteral("location"), location);
    xml.writeEndElement();
    xml.writeEndElement();
}

} // namespace

// First match wins, by exact byte comparison; a path that differs by a trailing slash or letter
// case gets null.
const TSoapInterface *interfaceForSoapPath(const QByteArray &path)
{
    for (const TSoapInterface &soapInterface : interfaces()) {
        for (const TSoapEndpoint &endpoint : soapInterface.endpoints) {
            if (endpoint.soapPath == path)
                return &soapInterface;
        }
    }
    return nullptr;
}

// soapPath is written only on a match and left as it was on null.
const TSoapInterface *interfaceForWsdlPath(const QByteArray &path, QByteArray *soapPath)
{
    for (const TSoapInterface &soapInterface : interfaces()) {
        for (const TSoapEndpoint &endpoint : soapInterface.endpoints) {
            if (endpoint.wsdlPath != path)
                continue;
            *soapPath = endpoint.soapPath;
            return &soapInterface;
        }
    }
    return nullptr;
}

// Acknowledge takes no arguments and the other two take one, Value. An unknown operation also
// gives an empty list, so callers must read *served to tell it from Acknowledge.
QStringList servedArguments(const QString &operation, bool *served)
{
    *served = servedOperations().contains(operation);
    if (!*served || operation == QLatin1String("Acknowledge"))
        return {};
    return { QStringLiteral("Value") };
}

QByteArray wsdlDocument(const TSoapInterface &soapInterface, const QString &location)
{
    QByteArray document;
    QXmlStreamWriter xml(&document);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    // Declared before the root start element, these declarations land on definitions, so every
    // later element can use the prefixes.
    xml.writeDefaultNamespace(WsdlNs);
    xml.writeNamespace(XsdNs, QStringLiteral("xs"));
    xml.writeNamespace(TargetNs, QStringLiteral("tns"));
    xml.writeNamespace(WsdlSoapNs, QStringLiteral("soap"));
    xml.writeNamespace(SoapEncodingNs, QStringLiteral("soapenc"));
    xml.writeStartElement(WsdlNs, QStringLiteral("definitions"));
    xml.writeAttribute(QStringLiteral("name"), soapInterface.serviceName);
    xml.writeAttribute(QStringLiteral("targetNamespace"), TargetNs);
    writeMessages(xml);
    writePortType(xml, soapInterface);
    writeBinding(xml, soapInterface);
    writeService(xml, soapInterface, location);
    // Also closes the definitions element left open above.
    xml.writeEndDocument();
    return document;
}

} // namespace Kelmora
