#include "helperplace.h"

#include <QDir>
#include <QFileInfo>

namespace Kelmora::Helper {

namespace {

// Both below one root, as the package lays them out; fixed when the helper is built.
const QString InstallDir = QStringLiteral(KELMORA_HELPER_INSTALL_DIR);
const QString SettingsDir = QStringLiteral(KELMORA_HELPER_SETTINGS_DIR);

} // namespace

TPlace placeof(const QString &helperPath)
{
    TPlace place;
    const QString folder = QFileInfo(helperPath).absolutePath();
    const QString suffix = QLatin1Char('/') + QDir::cleanPath(InstallDir);
    if (!folder.endsWith(suffix)) {
        place.problem = QStringLiteral("The helper runs only from its installed folder (")
            + suffix + QStringLiteral("), not from ") + folder;
        return place;
    }
    const QString root = folder.left(folder.size() - suffix.size());
    place.localFolder = folder + QLatin1Char('/');
    place.settingsFolder = root + QLatin1Char('/') + QDir::cleanPath(SettingsDir) + QLatin1Char('/');
    return place;
}

} // namespace Kelmora::Helper
