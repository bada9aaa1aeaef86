// The errors of a call, the interface base and the remote-interface object's life.
#include "soapclient.h"
#include "soapinterface.h"

#include <QNetworkAccessManager>

// what() holds the message converted to UTF-8 by toStdString; Message() keeps the QString.
ESOAPError::ESOAPError(const QString &message)
    : std::runtime_error(message.toStdString())
    , pMessage(message)
{
}

// The fault string becomes the error message, so a handler that catches ESOAPError still shows it.
ESOAPFault::ESOAPFault(const QString &faultString, const QString &faultCode,
    const QString &faultActor, const QString &faultDetail, const QString &faultType,
    const QString &faultTypeNamespace)
    : ESOAPError(faultString)
    , pFaultCode(faultCode)
    , pFaultActor(faultActor)
    , pFaultDetail(faultDetail)
    , pFaultType(faultType)
    , pFaultTypeNamespace(faultTypeNamespace)
{
}

QString qorSimple_ProcessorException::TypeNamespace()
{
    return QStringLiteral("urn:Simple_ProcessorIntf");
}

QString qorSimple_ProcessorException::TypeName()
{
    return QStringLiteral("qorSimple_ProcessorException");
}

QString TSoapInterfaceInfo::ActionFor(const QString &operationName) const
{
    // The copy keeps ActionFor const. Every placeholder is replaced, so "Getversion" turns
    // "urn:ProcessorIntf-IProcessor#%operationName%" into
    // "urn:ProcessorIntf-IProcessor#Getversion".
    QString action = SOAPAction;
    return action.replace(QStringLiteral("%operationName%"), operationName);
}

IInvokable::IInvokable(std::shared_ptr<THTTPRIO> rio)
    : pRIO(std::move(rio))
{
}

QString IInvokable::callString(const TSoapInterfaceInfo &intf, int slot,
    const QStringList &args) const
{
    // at() throws std::out_of_range for a slot outside the table.
    return pRIO->Invoke(intf, intf.Operations.at(size_t(slot)), args);
}

TSOAPAttachment IInvokable::callAttachment(const TSoapInterfaceInfo &intf, int slot,
    const QStringList &args) const
{
    return pRIO->InvokeAttachment(intf, intf.Operations.at(size_t(slot)), args);
}

// Defined here, where QNetworkAccessManager is a complete type, because destroying the unique_ptr
// member needs that type; the header only declares it.
THTTPRIO::THTTPRIO() = default;
THTTPRIO::~THTTPRIO() = default;
