// Reading any bytes as the web service's reply envelope: outside input from the network.
#include "fuzzsupport.h"
#include "installer/soap/soapenvelope.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const TSoapReply reply = ParseSoapReply(FuzzSupport::bytes(data, size));
    if (reply.Valid == !reply.Error.isEmpty())
        FuzzSupport::fail("a reply is valid exactly when no reason is given against it");
    if (!reply.Valid && (reply.HasReturn || reply.IsFault))
        FuzzSupport::fail("an invalid reply carries a result or a fault");
    return 0;
}
