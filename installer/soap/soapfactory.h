#pragma once
// What the two interface factories share: the proxy from the user's proxy settings file and the
// preparation of the remote-interface object.

#include "soapclient.h"

#include <memory>
#include <optional>

// Where the service's development build answers, for one interface.
struct TSoapDevelopmentSite {
    QString WSDLPath;
    QString SOAPPath;
    QString Service;
    QString Port;
};

// The host of the service's development build.
QString SoapDevelopmentHost();

// The proxy named by a proxy settings file ("PROXY": HOST, PORT default 3128, USER, scrambled
// PASS); none when HOST is empty or the file is missing.
std::optional<TExtraSoapConfig> WebNodeFromProxySettings(const QString &iniFileName);

// The remote-interface object a factory hands out: HTTPRIO or a new one, with its endpoint or
// WSDL, its proxy and UTF-8 declared.
std::shared_ptr<THTTPRIO> PrepareHTTPRIO(bool UseWSDL, const QString &Addr,
    std::shared_ptr<THTTPRIO> HTTPRIO, const TExtraSoapConfig *WebNode,
    const TSoapDevelopmentSite &site);
