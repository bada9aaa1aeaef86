/*
 * Works out where the machine's settings live and reads Setting values from them. folder() is
 * rebuilt on every call from the pinned folder, then ALLUSERSPROFILE, then the platform's folder,
 * so pinFolder() affects only the calls after it. Each read opens the file through TQorIniFile and
 * falls back to the setting's default.
 */
#include "qormachine.h"

#include "qoriniprofile.h"
#include "qorplatform.h"
#include "qorplatformfiles.h"

#include <QDir>

namespace QorLib::Machine {

namespace {

QString &pinnedFolder()
{
    // Empty until pinFolder() sets it.
    static QString folder;
    return folder;
}

QString withTrailingDelimiter(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

} // namespace

QString folder()
{
    if (!pinnedFolder().isEmpty())
        return pinnedFolder();
    const QString allUsers = Platform::environmentVariable(QStringLiteral("ALLUSERSPROFILE"));
    return withTrailingDelimiter(allUsers.isEmpty() ? Platform::machineSettingsFolder() : allUsers);
}

QString file(const char *name)
{
    return folder() + QLatin1String(name);
}

QString file(const Setting &setting)
{
    return file(setting.file);
}

void pinFolder(const QString &folder)
{
    // cleanPath drops a trailing slash, so one is added back: "/etc/kelmora/" becomes
    // "/etc/kelmora", then "/etc/kelmora/".
    pinnedFolder() = withTrailingDelimiter(QDir::cleanPath(folder));
}

QString read(const Setting &setting)
{
    return read(TQorIniFile(file(setting)), setting);
}

QString readIn(const QString &folder, const Setting &setting)
{
    return read(TQorIniFile(withTrailingDelimiter(folder) + QLatin1String(setting.file)), setting);
}

QString read(const TQorIniFile &ini, const Setting &setting)
{
    // Trimming first makes a value of only blanks count as missing.
    const QString value = ini.ReadString(QLatin1String(setting.section),
                                 QLatin1String(setting.key), QString())
                              .trimmed();
    return value.isEmpty() ? QLatin1String(setting.fallback) : value;
}

int readNumber(const Setting &setting)
{
    bool ok = false;
    const int value = read(setting).toInt(&ok);
    // A value such as "12MB" fails toInt, so MaxProgramMB gives 1024; a fallback that is not a
    // number, such as an empty one, gives 0.
    return ok ? value : QByteArray(setting.fallback).toInt();
}

QString rootTrustProblem()
{
    if (!Platform::isElevated())
        return QString();
    // The folder is checked before either file, and the first problem found is the one reported.
    for (const QString &path : { folder(), file(LauncherFile), file(SuiteFile) }) {
        const QString problem = Platform::rootOnlyProblem(path);
        if (!problem.isEmpty())
            return QStringLiteral("The machine's settings are not an administrator's alone: ")
                + problem + QStringLiteral(". Nothing runs with administrator rights until root "
                                           "owns them and only root may change them.");
    }
    return QString();
}

} // namespace QorLib::Machine
