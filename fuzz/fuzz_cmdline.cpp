// The command-line splitter and the parameter search over its words.
#include "common/lib/qorparams.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The first bytes pick the name searched for; the rest is the command line.
    const size_t nameSize = size > 0 ? data[0] % 16 : 0;
    if (size < 1 + nameSize)
        return 0;
    const QString name = QString::fromLatin1(reinterpret_cast<const char *>(data + 1), qsizetype(nameSize));
    const QString line = QString::fromUtf8(reinterpret_cast<const char *>(data + 1 + nameSize),
                                           qsizetype(size - 1 - nameSize));
    const QStringList words = QorLib::splitcommandline(line);
    // The split never makes text: every word is built from the line's characters.
    qsizetype total = 0;
    for (const QString &word : words)
        total += word.size();
    if (total > line.size())
        FuzzSupport::fail("words longer than the line", line);
    QString setting;
    if (!QorLib::FindRunTimeParameterIn(words, name, setting) && !setting.isEmpty())
        FuzzSupport::fail("setting filled for a parameter not found", name);
    return 0;
}
