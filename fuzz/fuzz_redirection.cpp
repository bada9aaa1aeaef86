// The redirection file "filesdir.txt" with any content.
#include "common/lib/qorfiles.h"
#include "fuzzsupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString exeFolder = FuzzSupport::scratch().path() + QLatin1Char('/');
    const QString files = exeFolder + QStringLiteral("files/");
    static const bool made = QDir(exeFolder).mkpath(QStringLiteral("files"));
    if (!made)
        FuzzSupport::fail("cannot make the scratch files folder", files);
    if (!FuzzSupport::writeFile(files + QStringLiteral("filesdir.txt"), FuzzSupport::bytes(data, size)))
        return 0;
    QString forward;
    const QString folder = QorLib::findfilesfolderin(exeFolder, forward);
    // Either the "files" folder itself or a folder that exists, always with its delimiter.
    if (!folder.endsWith(QLatin1Char('/')))
        FuzzSupport::fail("folder without its delimiter", folder);
    if (folder != files && !QFileInfo(folder).isDir())
        FuzzSupport::fail("redirected to a folder that does not exist", folder);
    return 0;
}
