// ISimple_Processor: its registration, its methods and its factory.
#include "isimple_processor.h"

#include "soapfactory.h"

namespace {

enum : int { KELMORA_ISIMPLE_PROCESSOR_OPERATIONS(KELMORA_SOAP_SLOT) SlotCount };

// The same four settings as IProcessor's, pointing at the ISimple_Processor development service;
// GetISimple_Processor passes them to PrepareHTTPRIO.
const TSoapDevelopmentSite DevelopmentSite {
    QStringLiteral("/qorws_simple_debug.WS_Simple_Debug/wsdl/ISimple_Processor"),
    QStringLiteral("/qorws_simple_debug.WS_Simple_Debug/soap/ISimple_Processor"),
    QStringLiteral("ISimple_Processorservice"),
    QStringLiteral("ISimple_ProcessorPort"),
};

} // namespace

const TSoapInterfaceInfo &ISimple_Processor::Info()
{
    // The namespace shares the prefix "urn:Simple_ProcessorIntf" with the typed fault
    // qorSimple_ProcessorException. The table follows the operation list, so entry i belongs to
    // slot i.
    static const TSoapInterfaceInfo info {
        QStringLiteral("ISimple_Processor"),
        QStringLiteral("urn:Simple_ProcessorIntf-ISimple_Processor"),
        QStringLiteral("urn:Simple_ProcessorIntf-ISimple_Processor#%operationName%"),
        { KELMORA_ISIMPLE_PROCESSOR_OPERATIONS(KELMORA_SOAP_TABLE_ENTRY) },
    };
    return info;
}

#define KELMORA_ISIMPLE_PROCESSOR_DEFINE(name, args, result)                                       \
    KELMORA_SOAP_DEFINE(ISimple_Processor, name, args, result)
KELMORA_ISIMPLE_PROCESSOR_OPERATIONS(KELMORA_ISIMPLE_PROCESSOR_DEFINE)

ISimple_ProcessorRef GetISimple_Processor(bool UseWSDL, const QString &Addr,
    std::shared_ptr<THTTPRIO> HTTPRIO, const TExtraSoapConfig *WebNode)
{
    // The transport that PrepareHTTPRIO returns becomes the new object's shared pRIO.
    return std::make_shared<ISimple_Processor>(
        PrepareHTTPRIO(UseWSDL, Addr, std::move(HTTPRIO), WebNode, DevelopmentSite));
}
