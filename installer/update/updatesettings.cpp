#include "updatesettings.h"

#include "platform/qoriniprofile.h"
#include "qorfiles.h"
#include "qorparams.h"

namespace Kelmora {

namespace {

const QString Section = QStringLiteral("Update");

QString readtext(const QorLib::TQorIniFile &ini, const char *key, const QString &fallback)
{
    const QString value = ini.ReadString(Section, QLatin1String(key), QString()).trimmed();
    return value.isEmpty() ? fallback : value;
}

} // namespace

QString TUpdateSettings::settingsfile()
{
    return QorLib::ProgramDataPath() + QStringLiteral("Kelmora.ini");
}

TUpdateSettings TUpdateSettings::read()
{
    return read(settingsfile());
}

TUpdateSettings TUpdateSettings::read(const QString &aIniFile)
{
    const QorLib::TQorIniFile ini = QorLib::TQorIniFile::Snapshot(aIniFile);
    TUpdateSettings s;
    s.WebHost = readtext(ini, "WebHost", QStringLiteral("www.kelmora.example"));
    s.WebFolder = readtext(ini, "WebFolder", QStringLiteral("/srv/kelmora/html/downloads"));
    s.Sender = readtext(ini, "Sender", QStringLiteral("updates@kelmora.example"));
    s.ServicePassword = readtext(ini, "ServicePassword", QStringLiteral("3C7A1E64B0F2D58A"));
    s.SigningKey = readtext(ini, "SigningKey", QString()).toLatin1();
    s.CAFile = readtext(ini, "CAFile", QString());
    s.ReportTo = readtext(ini, "ReportTo", QString());
    return s;
}

QString TUpdateSettings::endpoint() const
{
    return QorLib::httpprefix(QString(), false) + WebHost
        + QStringLiteral("/cgi-bin/qorinstaller/qorwscgi.exe/soap");
}

QString TUpdateSettings::downloadurl(const QString &aWebFolder, const QString &aFileName) const
{
    return QorLib::httpprefix(QString(), false) + WebHost + QStringLiteral("/cgi-bin/gf.php?sub=")
        + aWebFolder + QStringLiteral("&filename=") + aFileName;
}

} // namespace Kelmora
