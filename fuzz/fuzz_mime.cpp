// Reading any bytes as a multipart/related reply: the first line is the content type, the rest
// the body, as the service's attachments arrive.
#include "fuzzsupport.h"
#include "installer/soap/soapmime.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray input = FuzzSupport::bytes(data, size);
    const qsizetype end = input.indexOf('\n');
    const QByteArray contentType = end < 0 ? input : input.left(end);
    const QByteArray body = end < 0 ? QByteArray() : input.mid(end + 1);
    QList<TMimePart> parts;
    int root = -1;
    QString error;
    const bool read = MultipartRelated(contentType, body, parts, root, error);
    if (read && (root < 0 || root >= parts.size()))
        FuzzSupport::fail("the root part is not one of the parts", QString::number(root));
    if (!read && error.isEmpty())
        FuzzSupport::fail("a refusal that does not say why", QString());
    return 0;
}
