// Reading any bytes as the local folder's hold file.
#include "common/hold/programhold.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray text = FuzzSupport::bytes(data, size);
    QList<Kelmora::THold> holds;
    QString error;
    const bool valid = Kelmora::parseholds(text, holds, error);
    if (valid != error.isEmpty() || (!valid && !holds.isEmpty()))
        FuzzSupport::fail("a damaged file must hold nothing and say why");
    if (!valid)
        return 0;
    // What was read must come back the same when written again.
    QList<Kelmora::THold> again;
    if (!Kelmora::parseholds(Kelmora::formatholds(holds), again, error) || again.size() != holds.size())
        FuzzSupport::fail("a written hold file does not read back");
    for (qsizetype i = 0; i < holds.size(); ++i) {
        if (again.at(i).name != holds.at(i).name || again.at(i).heldFrom != holds.at(i).heldFrom)
            FuzzSupport::fail("a hold changed on writing");
    }
    return 0;
}
