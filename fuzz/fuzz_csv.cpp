// Delimited fields: split, join and the delimiter guess on any text.
#include "common/lib/qortext.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    const QChar delimiter { char16_t(data[0]) };
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    QStringList fields;
    QorLib::splitcsv(text, &fields, delimiter);
    QorLib::joincsv(fields, delimiter);
    QChar guessed = delimiter;
    QorLib::detectcsvdelimiter(text.split(QLatin1Char('\n')), guessed);

    // Fields without quotes survive a join and a split; a last empty field is dropped by the
    // split on purpose (a line never ends in a delimiter), so it is left out here.
    QStringList plain = text.split(QLatin1Char('\n'));
    plain.removeAll(QString());
    if (plain.isEmpty() || delimiter == QLatin1Char('"'))
        return 0;
    for (const QString &field : plain) {
        if (field.contains(QLatin1Char('"')))
            return 0;
    }
    QStringList back;
    QorLib::splitcsv(QorLib::joincsv(plain, delimiter), &back, delimiter);
    if (back != plain)
        FuzzSupport::fail("join and split changed the fields", plain.join(QLatin1Char('|')));
    return 0;
}
