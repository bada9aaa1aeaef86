// The interface factories' shared steps.
#include "soapfactory.h"

#include "common/crypto/qorscramble.h"
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/qorfiles.h"

#include <QFileInfo>

namespace {

// The section of the settings file that holds HOST, PORT, USER and PASS.
const QString ProxySection = QStringLiteral("PROXY");
constexpr int DefaultProxyPort = 3128;

} // namespace

QString SoapDevelopmentHost()
{
    return QStringLiteral("http://localhost:8081");
}

// A file with HOST "proxy" and no PORT gives the proxy "proxy:3128". A missing USER or PASS gives
// an empty string. PASS passes through QorLib::decrypt before it is trimmed.
std::optional<TExtraSoapConfig> WebNodeFromProxySettings(const QString &iniFileName)
{
    if (!QFileInfo::exists(iniFileName))
        return std::nullopt;
    const QorLib::TQorIniFile ini = QorLib::TQorIniFile::Snapshot(iniFileName);
    const QString host = ini.ReadString(ProxySection, QStringLiteral("HOST"), QString()).trimmed();
    if (host.isEmpty())
        return std::nullopt;
    TExtraSoapConfig node;
    const int port = ini.ReadInteger(ProxySection, QStringLiteral("PORT"), DefaultProxyPort);
    node.Proxy = host + QLatin1Char(':') + QString::number(port);
    node.UserName = ini.ReadString(ProxySection, QStringLiteral("USER"), QString()).trimmed();
    node.Password = QorLib::decrypt(ini.ReadString(ProxySection, QStringLiteral("PASS"), QString()))
                        .trimmed();
    return node;
}

std::shared_ptr<THTTPRIO> PrepareHTTPRIO(bool UseWSDL, const QString &Addr,
    std::shared_ptr<THTTPRIO> HTTPRIO, const TExtraSoapConfig *WebNode,
    const TSoapDevelopmentSite &site)
{
    QString address = Addr;
    // An empty Addr falls back to the development host plus the site's WSDL or SOAP path,
    // depending on the mode.
    if (address.isEmpty())
        address = SoapDevelopmentHost() + (UseWSDL ? site.WSDLPath : site.SOAPPath);
    std::shared_ptr<THTTPRIO> rio = HTTPRIO ? std::move(HTTPRIO) : std::make_shared<THTTPRIO>();
    std::optional<TExtraSoapConfig> node;
    // An explicit WebNode wins, and the settings file is read only when none is given. When
    // neither yields a proxy, the object's existing HTTPWebNode is left as it was.
    if (WebNode)
        node = *WebNode;
    else
        node = WebNodeFromProxySettings(
            QorLib::MyDocumentsPath() + QStringLiteral("ProxySettings.ini"));
    if (node)
        rio->HTTPWebNode = node;
    rio->UTF8InHeader = true;
    // Only the fields of the chosen mode are set; on a reused object the other mode's fields keep
    // their old values.
    if (UseWSDL) {
        rio->WSDLLocation = address;
        rio->Service = site.Service;
        rio->Port = site.Port;
    } else {
        rio->URL = address;
    }
    return rio;
}
