// IProcessor: its registration, its methods and its factory.
#include "iprocessor.h"

#include "soapfactory.h"

namespace {

enum : int { KELMORA_IPROCESSOR_OPERATIONS(KELMORA_SOAP_SLOT) SlotCount };

// The development service's WSDL path and SOAP endpoint path, followed by its service and port
// names, all passed to PrepareHTTPRIO by GetIProcessor.
const TSoapDevelopmentSite DevelopmentSite {
    QStringLiteral("/qorwswad.qorwsdebug/wsdl/IProcessor"),
    QStringLiteral("/qorwswad.qorwsdebug/soap/IProcessor"),
    QStringLiteral("IProcessorservice"),
    QStringLiteral("IProcessorPort"),
};

} // namespace

const TSoapInterfaceInfo &IProcessor::Info()
{
    // Built on the first call and kept for the program's life. The entries follow the operation
    // list, so entry i belongs to slot i.
    static const TSoapInterfaceInfo info {
        QStringLiteral("IProcessor"),
        QStringLiteral("urn:ProcessorIntf-IProcessor"),
        QStringLiteral("urn:ProcessorIntf-IProcessor#%operationName%"),
        { KELMORA_IPROCESSOR_OPERATIONS(KELMORA_SOAP_TABLE_ENTRY) },
    };
    return info;
}

#define KELMORA_IPROCESSOR_DEFINE(name, args, result)                                              \
    KELMORA_SOAP_DEFINE(IProcessor, name, args, result)
KELMORA_IPROCESSOR_OPERATIONS(KELMORA_IPROCESSOR_DEFINE)

IProcessorRef GetIProcessor(bool UseWSDL, const QString &Addr, std::shared_ptr<THTTPRIO> HTTPRIO,
    const TExtraSoapConfig *WebNode)
{
    return std::make_shared<IProcessor>(
        PrepareHTTPRIO(UseWSDL, Addr, std::move(HTTPRIO), WebNode, DevelopmentSite));
}
