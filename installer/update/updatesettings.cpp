/*
 * Reads the [Update] values of the machine settings file into TUpdateSettings, with defaults for
 * missing values, and builds the service and download addresses from WebHost. read() without an
 * argument reads settingsfile().
 */
#include "updatesettings.h"

#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/platform/qormachine.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qorparams.h"

namespace Kelmora {

QString TUpdateSettings::settingsfile()
{
    return QorLib::Machine::file(QorLib::Machine::SuiteFile);
}

TUpdateSettings TUpdateSettings::read()
{
    return read(settingsfile());
}

TUpdateSettings TUpdateSettings::read(const QString &aIniFile)
{
    namespace Machine = QorLib::Machine;
    // One snapshot of the file is taken, and every value below comes from that snapshot.
    const QorLib::TQorIniFile ini = QorLib::TQorIniFile::Snapshot(aIniFile);
    const auto text = [&ini](const Machine::Setting &setting) { return Machine::read(ini, setting); };
    TUpdateSettings s;
    s.WebHost = text(Machine::WebHost);
    s.WebFolder = text(Machine::WebFolder);
    s.Sender = text(Machine::Sender);
    s.ServicePassword = text(Machine::ServicePassword);
    s.SigningKey = text(Machine::SigningKey).toLatin1();
    s.CAFile = text(Machine::CAFile);
    s.ReportTo = text(Machine::ReportTo);
    bool ok = false;
    const qint64 mib = text(Machine::MaxDownloadMB).toLongLong(&ok);
    // MaxDownloadMB counts MiB; a value that is not a number, or is zero or less, takes the
    // setting's fallback. Shifting left by 20 gives bytes: 50 becomes 52428800.
    s.MaxDownloadBytes = (ok && mib > 0 ? mib : QByteArray(Machine::MaxDownloadMB.fallback).toLongLong()) << 20;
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
