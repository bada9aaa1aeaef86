// The ini reader on any file, and a write into it that must read back.
#include "common/lib/platform/qoriniprofile.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = FuzzSupport::scratch().filePath(QStringLiteral("fuzz.ini"));
    if (!FuzzSupport::writeFile(path, FuzzSupport::bytes(data, size)))
        return 0;
    QorLib::TQorIniFile ini(path);
    const QStringList sections = ini.ReadSections();
    for (const QString &section : sections) {
        ini.SectionExists(section);
        for (const QString &key : ini.ReadSection(section))
            ini.ReadString(section, key, QString());
        ini.ReadInteger(section, QStringLiteral("Port"), 7);
        ini.ReadBool(section, QStringLiteral("UseTestVersion"), false);
    }
    // A write keeps the rest of the file and reads back as written.
    const QString value = QStringLiteral(" \"pass=word;\" ");
    if (ini.WriteString(QStringLiteral("Config"), QStringLiteral("Folder"), value)) {
        const QString back = ini.ReadString(QStringLiteral("Config"), QStringLiteral("Folder"), QString());
        if (back != value)
            FuzzSupport::fail("written value reads back as", back);
    }
    return 0;
}
