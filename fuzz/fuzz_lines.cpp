// Loading any bytes as text lines.
#include "common/lib/qorfiles.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::scratch().filePath(QStringLiteral("lines.txt"));
    if (!FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size)))
        return 0;
    QStringList lines;
    QorLib::LoadLinesIntoStrings(&lines, path);
    // Each line ends at a line end: there can be no more lines than bytes, plus one.
    if (size_t(lines.size()) > size + 1)
        FuzzSupport::fail("more lines than bytes");
    QStringList again;
    QorLib::LoadLinesFromFile(again, path);
    return 0;
}
