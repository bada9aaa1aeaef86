// Reading any bytes as a language file, then saving and reading it again.
#include "fuzzsupport.h"
#include "installer/lang/qorlang.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzSupport::startQt();
    const QString base = FuzzSupport::scratch().path();
    langfiledefn file;
    file.init(base);
    const QString path = file.langfoldername + QStringLiteral("/de_Fuzzfm.lang");
    if (!FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size)))
        return 0;
    file.readlangfile(QStringLiteral("Fuzzfm"), QStringLiteral("de"));
    // Every record is found under its own key.
    for (int row = 0; row < file.langrecords.count(); ++row) {
        const QString &line = file.langrecords.lines().at(row);
        const QString key = line.left(line.indexOf(QLatin1Char('=')));
        if (file.langrecords.indexofkey(key) < 0)
            FuzzSupport::fail("a record is not found under its key");
    }
    if (!file.savefile())
        return 0;
    // What was saved reads back unchanged: nothing is lost or altered on the way to disk.
    const QStringList saved = file.langrecords.lines();
    file.readlangfile(QStringLiteral("Fuzzfm"), QStringLiteral("de"));
    if (file.langrecords.lines() != saved)
        FuzzSupport::fail("a saved file reads back differently");
    return 0;
}
