// Hexadecimal numbers, the hexadecimal text form and the password unscrambling of any text.
#include "common/crypto/qorscramble.h"
#include "common/lib/qortext.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    // The first byte splits the rest into a key and a text.
    const size_t keySize = std::min<size_t>(data[0] % 32, size - 1);
    const QString key = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(keySize));
    const QString text = QString::fromLatin1(reinterpret_cast<const char *>(data + 1 + keySize),
                                             qsizetype(size - 1 - keySize));
    QorLib::hextoint64(text);
    QorLib::fromhex(text);
    bool ok = false;
    const QString plain = QorLib::decrypt(text, key, &ok);
    if (!ok && !plain.isEmpty())
        FuzzSupport::fail("unusable key gave a password", key);

    if (QorLib::fromhex(QorLib::tohex(text)) != text)
        FuzzSupport::fail("tohex and fromhex changed", text);
    const QString scrambled = QorLib::encrypt(text, key);
    if (scrambled == QorLib::ScrambleFailedMarker)
        return 0;
    if (QorLib::decrypt(scrambled, key, &ok) != text || !ok)
        FuzzSupport::fail("encrypt and decrypt changed", text);
    return 0;
}
