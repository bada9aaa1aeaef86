// Reading any bytes as a request to the stand-in update service, which the tests and the demo
// expose on a port.
#include "fuzzsupport.h"
#include "tools/updateservice/soapreader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Kelmora::TSoapCall call;
    QString error;
    const bool read = Kelmora::readSoapCall(FuzzSupport::bytes(data, size), &call, &error);
    if (read != error.isEmpty())
        FuzzSupport::fail("a request is read exactly when no reason is given against it");
    if (read && call.operation.isEmpty())
        FuzzSupport::fail("a request read has no operation");
    return 0;
}
