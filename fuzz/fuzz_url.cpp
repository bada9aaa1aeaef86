// Percent-encoding: any text decodes without harm; 8-bit text survives encode and decode.
#include "common/lib/qortext.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool plus = data[0] & 1;
    const bool keep = data[0] & 2;
    const QString text = FuzzSupport::utf16(data + 1, size - 1);
    QorLib::urldecode(text, plus);
    QorLib::urldecode(text);
    QorLib::urlencode(text, plus, keep);

    const QString latin1 = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QString encoded = QorLib::urlencode(latin1, plus, keep);
    // With both, a blank and a kept "+" are the same "+": no decoding can tell them apart.
    if (plus && keep)
        return 0;
    if (QorLib::urldecode(encoded, plus) != latin1)
        FuzzSupport::fail("encode and decode changed", latin1);
    return 0;
}
