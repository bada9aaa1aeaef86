#pragma once
// The stand-in for the maker's update web service and download script: plain HTTP on the local
// machine, with the SOAP endpoints, their WSDL and gf.php.

#include "httpmessage.h"
#include "servicelog.h"
#include "servicesettings.h"
#include "updateoperations.h"

#include <QObject>
#include <QTcpServer>

namespace Kelmora {

struct TSoapCall;
struct TSoapInterface;

class TUpdateService : public QObject
{
public:
    explicit TUpdateService(TServiceSettings settings);

    // Opens the log and listens at 127.0.0.1.
    bool start(QString *error);
    quint16 port() const { return pServer.serverPort(); }

private:
    void accept();
    THttpResponse handle(const THttpRequest &request);
    THttpResponse route(const THttpRequest &request);
    THttpResponse soap(const THttpRequest &request, const TSoapInterface &soapInterface);
    TOperationResult perform(const TSoapCall &call);

    TServiceSettings pSettings;
    TUpdateOperations pOperations;
    TServiceLog pLog;
    QTcpServer pServer;
};

} // namespace Kelmora
