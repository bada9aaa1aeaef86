#pragma once
// A small SOAP 1.1 client, rpc style with SOAP encoding, over Qt Network: the remote-interface
// object THTTPRIO sends one POST per call and blocks in a local event loop, so the caller's
// window keeps painting. Every failed call throws ESOAPError or one of its kinds.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;
struct TMimePart;
struct TSoapReply;

// The HTTP transport settings that carry a proxy into a remote-interface object.
struct TExtraSoapConfig {
    QString Proxy; // "host:port"; empty for a direct connection
    QString UserName;
    QString Password;
};

// Every failed call: transport, HTTP status, time-out, a reply that cannot be read.
class ESOAPError : public std::runtime_error
{
public:
    explicit ESOAPError(const QString &message);
    QString Message() const { return pMessage; }

private:
    QString pMessage;
};

// A SOAP Fault in the reply; Message() is its faultstring.
class ESOAPFault : public ESOAPError
{
public:
    ESOAPFault(const QString &faultString, const QString &faultCode, const QString &faultActor,
        const QString &faultDetail, const QString &faultType, const QString &faultTypeNamespace);
    QString FaultCode() const { return pFaultCode; }
    QString FaultActor() const { return pFaultActor; }
    // The detail element's text content.
    QString FaultDetail() const { return pFaultDetail; }
    // The type of the fault carried in the detail, by its name and namespace; empty when the
    // detail names none.
    QString FaultType() const { return pFaultType; }
    QString FaultTypeNamespace() const { return pFaultTypeNamespace; }

private:
    QString pFaultCode;
    QString pFaultActor;
    QString pFaultDetail;
    QString pFaultType;
    QString pFaultTypeNamespace;
};

// The one typed fault of the service, namespace "urn:Simple_ProcessorIntf".
class qorSimple_ProcessorException : public ESOAPFault
{
public:
    using ESOAPFault::ESOAPFault;
    static QString TypeNamespace();
    static QString TypeName();
};

// A result carried as a MIME part of a multipart/related reply.
struct TSOAPAttachment {
    QByteArray Content;
    QString ContentType;
    QString ContentId; // without the angle brackets
};

enum class TSoapResultKind { String, Attachment };

// One operation of a service interface; its index in the interface's list is its slot.
struct TSoapOperation {
    QString Name;
    QStringList ArgNames; // the argument elements' names on the wire, in order
    TSoapResultKind Result = TSoapResultKind::String;
};

// What a service interface is registered with.
struct TSoapInterfaceInfo {
    QString Name; // "IProcessor"
    QString Namespace; // of the body element
    QString SOAPAction; // with "%operationName%" for the operation's name
    std::vector<TSoapOperation> Operations;

    QString ActionFor(const QString &operationName) const;
};

// The remote-interface object: endpoint or WSDL location, service and port, and the settings of
// its HTTP transport.
class THTTPRIO
{
public:
    THTTPRIO();
    ~THTTPRIO();
    THTTPRIO(const THTTPRIO &) = delete;
    THTTPRIO &operator=(const THTTPRIO &) = delete;

    QString URL; // the endpoint, used when WSDLLocation is empty
    QString WSDLLocation; // when set, the endpoint is read from this WSDL
    QString Service;
    QString Port;
    std::optional<TExtraSoapConfig> HTTPWebNode; // proxy of the transport
    bool UTF8InHeader = false; // the content type declares charset utf-8
    int Timeout = 60000; // ms: the longest pause in the transfer of one call

    // One call; the text of the reply's return element. Throws ESOAPError and its kinds.
    QString Invoke(
        const TSoapInterfaceInfo &intf, const TSoapOperation &op, const QStringList &args);
    // One call of an operation whose result is an attachment.
    TSOAPAttachment InvokeAttachment(
        const TSoapInterfaceInfo &intf, const TSoapOperation &op, const QStringList &args);

    // The address the next call posts to: URL, or the one the WSDL names (fetched once per
    // location, service and port).
    QString Endpoint();

private:
    QNetworkRequest request(const QString &url) const;
    QNetworkAccessManager &manager();
    // Owns the started reply and returns it finished.
    std::unique_ptr<QNetworkReply> run(QNetworkReply *started);
    // The call's reply, its fault thrown; a multipart reply's parts land in parts.
    TSoapReply call(const TSoapInterfaceInfo &intf, const TSoapOperation &op,
        const QStringList &args, QList<TMimePart> &parts);
    // The endpoint a WSDL names for Service and Port.
    QString endpointfromwsdl();

    std::unique_ptr<QNetworkAccessManager> pHTTP;
    QString pResolvedFrom; // WSDLLocation + service + port that pResolved was read for
    QString pResolved;
};
