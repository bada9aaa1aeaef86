/*
 * Accepts HTTP connections on the loopback address, passes each parsed request through route, and
 * logs the status and verdict of every response. route chooses by path: a SOAP endpoint (POST
 * only), its WSDL (GET only), or the download script (GET only); any other path gets a 404. A SOAP
 * call is checked for headers and envelope, then for a served operation, then for its arguments,
 * before perform hands it to TUpdateOperations. Each failure along the way becomes a SOAP fault
 * with status 500.
 */
#include "updateservice.h"

#include "httpconnection.h"
#include "soapinterfaces.h"
#include "soapreply.h"
#include "soaprequest.h"

#include <QTcpSocket>

namespace Kelmora {

namespace {

const QByteArray XmlContentType("text/xml; charset=utf-8");

THttpResponse faultResponse(
    bool clientFault, const QString &text, bool typed, const QString &verdict)
{
    THttpResponse response;
    response.status = 500;
    response.contentType = XmlContentType;
    response.body = soapFault(clientFault, text, typed);
    response.verdict = verdict;
    return response;
}

THttpResponse clientFault(const QString &text)
{
    return faultResponse(true, text, false, QStringLiteral("fault: ") + text);
}

// Null when the method is the one the path takes.
bool wrongMethod(const THttpRequest &request, const QByteArray &method, THttpResponse *refusal)
{
    if (request.method == method)
        return false;
    *refusal = THttpResponse::text(405, method + " only");
    refusal->extraHeaders.append({ "Allow", method });
    refusal->verdict = QStringLiteral("%1 only").arg(QString::fromLatin1(method));
    return true;
}

THttpResponse wsdl(
    const THttpRequest &request, const TSoapInterface &soapInterface, const QByteArray &soapPath)
{
    THttpResponse response;
    response.contentType = XmlContentType;
    // The WSDL gives the endpoint as the address the request came in on plus the SOAP path, so a
    // client calls back the same host and port.
    response.body = wsdlDocument(soapInterface, request.localUrl + QString::fromLatin1(soapPath));
    response.verdict = QStringLiteral("WSDL of ") + soapInterface.name;
    return response;
}

} // namespace

// pOperations keeps a reference to pSettings, so pSettings must be declared, and therefore built,
// before it.
TUpdateService::TUpdateService(TServiceSettings settings)
    : pSettings(std::move(settings))
    , pOperations(pSettings)
{
    connect(&pServer, &QTcpServer::newConnection, this, &TUpdateService::accept);
}

bool TUpdateService::start(QString *error)
{
    // The log is opened before listening so that every request handled can be logged.
    if (!pLog.open(pSettings.logFile, error))
        return false;
    if (pServer.listen(QHostAddress::LocalHost, pSettings.port))
        return true;
    *error = QStringLiteral("cannot listen at 127.0.0.1:%1: %2")
                 .arg(QString::number(pSettings.port), pServer.errorString());
    return false;
}

void TUpdateService::accept()
{
    // Loops because one newConnection signal can stand for several waiting sockets.
    while (QTcpSocket *socket = pServer.nextPendingConnection())
        new THttpConnection(
            socket, [this](const THttpRequest &request) { return handle(request); }, &pLog);
}

THttpResponse TUpdateService::handle(const THttpRequest &request)
{
    const THttpResponse response = route(request);
    pLog.request(request, response.status, response.verdict);
    return response;
}

THttpResponse TUpdateService::route(const THttpRequest &request)
{
    THttpResponse refusal;
    QByteArray soapPath;
    // SOAP paths are matched before WSDL paths.
    if (const TSoapInterface *soapInterface = interfaceForSoapPath(request.path))
        return wrongMethod(request, "POST", &refusal) ? refusal : soap(request, *soapInterface);
    if (const TSoapInterface *soapInterface = interfaceForWsdlPath(request.path, &soapPath))
        return wrongMethod(request, "GET", &refusal) ? refusal
                                                     : wsdl(request, *soapInterface, soapPath);
    if (request.path == "/cgi-bin/gf.php")
        return wrongMethod(request, "GET", &refusal) ? refusal
                                                     : pOperations.download(request.query);
    THttpResponse response = THttpResponse::text(404, "no such page");
    response.verdict = QStringLiteral("no such page");
    return response;
}

THttpResponse TUpdateService::soap(const THttpRequest &request, const TSoapInterface &soapInterface)
{
    TSoapCall call;
    QString error;
    if (!checkSoapRequest(request, soapInterface, &call, &error))
        return clientFault(error);
    bool served = false;
    const QStringList names = servedArguments(call.operation, &served);
    // An operation that is not served is a server fault, not a client fault, and it is never
    // typed.
    if (!served) {
        const QString text
            = QStringLiteral("%1 is not served by this stand-in").arg(call.operation);
        return faultResponse(false, text, false, QStringLiteral("fault: ") + text);
    }
    // perform takes the first argument of the two operations it handles, so the arguments are
    // compared with the expected names first.
    if (!checkArguments(call, names, &error))
        return clientFault(error);
    const TOperationResult result = perform(call);
    const QString verdict = call.operation + QStringLiteral(" ") + result.verdict;
    // A typed fault goes out typed only when the interface declares typed faults; otherwise the
    // same fault is sent untyped.
    if (!result.ok)
        return faultResponse(result.clientFault, result.text,
            result.typedFault && soapInterface.typedFaults, verdict);
    THttpResponse response;
    response.contentType = XmlContentType;
    response.body = soapResponse(soapInterface, call.operation, result.text);
    response.verdict = verdict;
    return response;
}

TOperationResult TUpdateService::perform(const TSoapCall &call)
{
    if (call.operation == QLatin1String("doGetFileData"))
        return pOperations.getFileData(call.arguments.first().text);
    if (call.operation == QLatin1String("doSendEmail"))
        return pOperations.sendEmail(call.arguments.first().text);
    // Any other served operation gets the text "OK", which does not pass through encodeReply.
    TOperationResult result;
    result.text = QStringLiteral("OK");
    result.verdict = QStringLiteral("OK");
    return result;
}

} // namespace Kelmora
