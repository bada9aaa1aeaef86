// The interface factories: development addresses, the user's proxy settings, caller-given
// objects, WSDL endpoints; and calls through a real proxy and to the stand-in service.
#include "common/crypto/qorscramble.h"
#include "common/lib/qorfiles.h"
#include "common/net/qornettls.h"
#include "installer/soap/iprocessor.h"
#include "installer/soap/isimple_processor.h"
#include "tests/servers/qortestservers.h"
#include "tst_soapserver.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <optional>

using namespace Qt::StringLiterals;

namespace {

// Builds an interface with the chosen factory and hands back the RIO object it holds, so tests can
// read its configuration without making a call; the defaults mean no address, no object and no
// WebNode.
std::shared_ptr<THTTPRIO> riofor(bool simple, bool useWSDL, const QString &addr = QString(),
    std::shared_ptr<THTTPRIO> rio = nullptr, const TExtraSoapConfig *node = nullptr)
{
    if (simple)
        return GetISimple_Processor(useWSDL, addr, std::move(rio), node)->RIORef();
    return GetIProcessor(useWSDL, addr, std::move(rio), node)->RIORef();
}

bool writeproxysettings(const QByteArray &text)
{
    // The file lies in the user's documents folder, which initTestCase moved into the test's home;
    // the result is true only when every byte was written.
    QFile file(QorLib::MyDocumentsPath() + u"ProxySettings.ini"_s);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

QByteArray wsdldocument(
    const QByteArray &service, const QByteArray &port, const QByteArray &location)
{
    // Decoys surround the real address: a service named Other holds a port with the wanted name,
    // and the wanted service first holds a port named OtherPort. Only the port with the wanted
    // name inside the wanted service carries location, so a lookup that matches on one name alone
    // reaches a wrong address.
    return "<?xml version=\"1.0\"?><definitions xmlns=\"http://schemas.xmlsoap.org/wsdl/\" "
           "xmlns:soap=\"http://schemas.xmlsoap.org/wsdl/soap/\" name=\"IProcessorservice\">"
           "<service name=\"Other\"><port name=\""
        + port
        + "\"><soap:address location=\"http://127.0.0.1:1/wrong\"/></port></service>"
          "<service name=\""
        + service
        + "\"><port name=\"OtherPort\"><soap:address location=\"http://127.0.0.1:1/no\"/>"
          "</port><port name=\""
        + port + "\" binding=\"tns:b\"><soap:address location=\"" + location
        + "\"/></port></service></definitions>";
}

QByteArray readtext(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

class TestSoapFactory : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void developmentAddresses_data();
    void developmentAddresses();
    void developmentEndpointAnswers();
    void proxySettings_data();
    void proxySettings();
    void callersObjectsWin();
    void referenceOwnsTheObject();
    void wsdl_data();
    void wsdl();
    void throughRealProxy_data();
    void throughRealProxy();
    void overTls();
    void standInService_data();
    void standInService();

private:
    // The test's home for the whole case: the documents, machine settings, proxy, CA and server
    // folders all lie in it.
    QTemporaryDir pHome;
};

void TestSoapFactory::initTestCase()
{
    QVERIFY(pHome.isValid());
    // The user's folders and the machine's settings folder lie inside the test.
    qputenv("HOME", QFile::encodeName(pHome.path()));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(pHome.filePath(u"Documents"_s)));
    qputenv("ALLUSERSPROFILE", QFile::encodeName(pHome.filePath(u"ProgramData"_s)));
    // Proves that the documents path follows HOME and XDG_DOCUMENTS_DIR, so the proxy settings
    // files written later stay inside the test.
    QVERIFY(QorLib::MyDocumentsPath().startsWith(pHome.path()));
}

void TestSoapFactory::init()
{
    // Each test and row starts without a proxy file; the no-file row and the absent WebNode in
    // developmentAddresses rely on this.
    QFile::remove(QorLib::MyDocumentsPath() + u"ProxySettings.ini"_s);
}

void TestSoapFactory::developmentAddresses_data()
{
    QTest::addColumn<bool>("simple");
    QTest::addColumn<bool>("useWSDL");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("port");

    // The endpoint rows expect no service or port name; the WSDL rows expect the names a WSDL
    // lookup needs, the interface name with service or Port appended.
    QTest::newRow("IProcessor endpoint")
        << false << false << u"http://localhost:8081/qorwswad.qorwsdebug/soap/IProcessor"_s
        << QString() << QString();
    QTest::newRow("IProcessor WSDL")
        << false << true << u"http://localhost:8081/qorwswad.qorwsdebug/wsdl/IProcessor"_s
        << u"IProcessorservice"_s << u"IProcessorPort"_s;
    QTest::newRow("ISimple_Processor endpoint")
        << true << false
        << u"http://localhost:8081/qorws_simple_debug.WS_Simple_Debug/soap/ISimple_Processor"_s
        << QString() << QString();
    QTest::newRow("ISimple_Processor WSDL")
        << true << true
        << u"http://localhost:8081/qorws_simple_debug.WS_Simple_Debug/wsdl/ISimple_Processor"_s
        << u"ISimple_Processorservice"_s << u"ISimple_ProcessorPort"_s;
}

void TestSoapFactory::developmentAddresses()
{
    QFETCH(bool, simple);
    QFETCH(bool, useWSDL);
    QFETCH(QString, address);
    QFETCH(QString, service);
    QFETCH(QString, port);

    // No address is given, so the factory falls back to its compiled-in development address.
    const auto rio = riofor(simple, useWSDL);
    QCOMPARE(useWSDL ? rio->WSDLLocation : rio->URL, address);
    // Exactly one of the two addresses is set, chosen by useWSDL.
    QVERIFY((useWSDL ? rio->URL : rio->WSDLLocation).isEmpty());
    QCOMPARE(rio->Service, service);
    QCOMPARE(rio->Port, port);
    QVERIFY(rio->UTF8InHeader);
    // There is no WebNode, since init removed the proxy settings file.
    QVERIFY(!rio->HTTPWebNode);
}

// The compiled-in endpoint is really called on this machine's port 8081.
void TestSoapFactory::developmentEndpointAnswers()
{
    // A scripted server with one reply on the fixed port 8081; when another process holds that
    // port, the test is skipped rather than failed.
    TSoapScriptedServer server(
        { TSoapScriptedServer::xml(soapreturn("Acknowledge", "ack")) }, 8081);
    if (!server.isListening())
        QSKIP("port 8081 of this machine is taken");
    // The factory's defaults alone must lead to this server.
    QCOMPARE(GetISimple_Processor()->Acknowledge(), u"ack"_s);
    QCOMPARE(server.requests.size(), 1);
    // The request path matches the path of the development endpoint address.
    QCOMPARE(TCapturedRequest(server.requests.first()).target,
        QByteArray("/qorws_simple_debug.WS_Simple_Debug/soap/ISimple_Processor"));
}

void TestSoapFactory::proxySettings_data()
{
    QTest::addColumn<QByteArray>("file"); // empty: no file
    QTest::addColumn<QString>("proxy"); // empty: no proxy
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");

    // The file keeps the password scrambled by QorLib::encrypt; the factory must hand it to the
    // WebNode in plain, as the full row expects.
    const QByteArray pass = QorLib::encrypt(u"Pr0xy pw"_s).toLatin1();
    QTest::newRow("no file") << QByteArray() << QString() << QString() << QString();
    // A HOST made only of blanks counts as none, so PORT and USER alone give no proxy.
    QTest::newRow("empty HOST") << QByteArray("[PROXY]\r\nHOST=  \r\nPORT=8080\r\nUSER=anna\r\n")
                                << QString() << QString() << QString();
    QTest::newRow("no PROXY section")
        << QByteArray("[OTHER]\r\nHOST=proxy\r\n") << QString() << QString() << QString();
    // The proxy is host and port joined by a colon; without PORT, 3128 is used.
    QTest::newRow("missing PORT gives 3128") << QByteArray("[PROXY]\r\nHOST=proxy.lan\r\n")
                                             << u"proxy.lan:3128"_s << QString() << QString();
    // Section and key names match in any case, and the HOST and USER values are trimmed of blanks.
    QTest::newRow("everything, trimmed, names in any case")
        << QByteArray(
               "[proxy]\r\nhost= proxy.lan \r\nPort=8080\r\nUSER= anna \r\nPASS=" + pass + "\r\n")
        << u"proxy.lan:8080"_s << u"anna"_s << u"Pr0xy pw"_s;
    // A PORT that is not a number falls back to 3128 as well.
    QTest::newRow("PORT not a number") << QByteArray("[PROXY]\r\nHOST=p\r\nPORT=eighty\r\n")
                                       << u"p:3128"_s << QString() << QString();
}

void TestSoapFactory::proxySettings()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, proxy);
    QFETCH(QString, user);
    QFETCH(QString, password);

    if (!file.isEmpty())
        QVERIFY(writeproxysettings(file));
    // Both factories read the same file and must agree, row by row.
    for (const bool simple : { false, true }) {
        // The address only fills URL; no call is made here.
        const auto rio = riofor(simple, false, u"http://127.0.0.1:1/soap"_s);
        // A WebNode exists exactly when the row expects a proxy; without one, its fields are not
        // checked.
        QCOMPARE(rio->HTTPWebNode.has_value(), !proxy.isEmpty());
        if (!rio->HTTPWebNode)
            continue;
        QCOMPARE(rio->HTTPWebNode->Proxy, proxy);
        QCOMPARE(rio->HTTPWebNode->UserName, user);
        QCOMPARE(rio->HTTPWebNode->Password, password);
    }
}

// A given WebNode is used instead of the file; a given object is the one configured.
void TestSoapFactory::callersObjectsWin()
{
    // The file names another host, so it is clear which of the two settings won.
    QVERIFY(writeproxysettings("[PROXY]\r\nHOST=fromfile\r\n"));
    const TExtraSoapConfig node { u"given:1"_s, u"u"_s, u"p"_s };
    auto mine = std::make_shared<THTTPRIO>();
    // A value set only by the caller; finding it kept shows that the given object was configured,
    // not replaced.
    mine->Timeout = 1234;
    const IProcessorRef processor = GetIProcessor(false, u"http://127.0.0.1:1/s"_s, mine, &node);
    QCOMPARE(processor->RIORef(), mine);
    QCOMPARE(mine->HTTPWebNode->Proxy, u"given:1"_s);
    QCOMPARE(mine->Timeout, 1234);
    QCOMPARE(mine->URL, u"http://127.0.0.1:1/s"_s);

    // Without a WebNode or a proxy file, the caller's object keeps its own proxy.
    QVERIFY(QFile::remove(QorLib::MyDocumentsPath() + u"ProxySettings.ini"_s));
    auto kept = std::make_shared<THTTPRIO>();
    kept->HTTPWebNode = node;
    GetISimple_Processor(false, u"http://127.0.0.1:1/s"_s, kept);
    QCOMPARE(kept->HTTPWebNode->Proxy, u"given:1"_s);
}

void TestSoapFactory::referenceOwnsTheObject()
{
    // The RIO object lives as long as any interface reference to it, and it ends with the last
    // one.
    IProcessorRef processor = GetIProcessor(false, u"http://127.0.0.1:1/s"_s);
    const std::weak_ptr<THTTPRIO> rio = processor->RIORef();
    IProcessorRef copy = processor;
    processor.reset();
    QVERIFY(!rio.expired());
    copy.reset();
    QVERIFY(rio.expired());
}

void TestSoapFactory::wsdl_data()
{
    QTest::addColumn<bool>("simple");
    QTest::addColumn<QByteArray>("description"); // with %1 for the endpoint's port
    QTest::addColumn<QString>("error"); // empty: the call reaches the endpoint

    QTest::newRow("IProcessor") << false
                                << wsdldocument("IProcessorservice", "IProcessorPort",
                                       "http://127.0.0.1:%1/soap/endpoint")
                                << QString();
    QTest::newRow("ISimple_Processor")
        << true
        << wsdldocument("ISimple_Processorservice", "ISimple_ProcessorPort",
               "http://127.0.0.1:%1/soap/endpoint")
        << QString();
    // Each error row names a substring the ESOAPError message must contain; the endpoint must then
    // never be called.
    QTest::newRow("service missing") << false << wsdldocument("Elsewhere", "IProcessorPort", "x")
                                     << u"names no SOAP address for service IProcessorservice"_s;
    QTest::newRow("port missing") << true << wsdldocument("ISimple_Processorservice", "P", "x")
                                  << u"port ISimple_ProcessorPort"_s;
    // A file URL is refused even though the description gives it for the right service and port.
    QTest::newRow("not http") << false
                              << wsdldocument(
                                     "IProcessorservice", "IProcessorPort", "file:///etc/passwd")
                              << u"which is not http or https"_s;
    // A tag cut short makes the description unreadable as XML.
    QTest::newRow("not XML") << false << QByteArray("<definitions") << u"cannot be read"_s;
    // An empty description makes the site answer 404 instead of serving it.
    QTest::newRow("description missing") << false << QByteArray() << u"HTTP 404"_s;
}

void TestSoapFactory::wsdl()
{
    QFETCH(bool, simple);
    QFETCH(QByteArray, description);
    QFETCH(QString, error);

    // The endpoint that the good descriptions point to, answering one doGetFileData call.
    TSoapScriptedServer endpoint(
        { TSoapScriptedServer::xml(soapreturn("doGetFileData", "found")) });
    // The endpoint's port is known only once it listens, so it is put into the description
    // afterwards.
    description.replace("%1", QByteArray::number(endpoint.serverPort()));
    TSoapScriptedServer site(
        { description.isEmpty() ? TSoapScriptedServer::http(404, "text/plain", "none")
                                : TSoapScriptedServer::http(200, "text/xml", description) });
    // The factory gets only the description's address; the endpoint is found through it.
    const QString location = site.url(u"/wsdl/Interface"_s);
    try {
        const QString result = simple ? GetISimple_Processor(true, location)->doGetFileData(u"v"_s)
                                      : GetIProcessor(true, location)->doGetFileData(u"v"_s);
        QVERIFY2(error.isEmpty(), "a broken description was used");
        QCOMPARE(result, u"found"_s);
        // The description was fetched with GET, and the call went to the path the description
        // named.
        QCOMPARE(TCapturedRequest(site.requests.value(0)).method, QByteArray("GET"));
        QCOMPARE(TCapturedRequest(endpoint.requests.value(0)).target, QByteArray("/soap/endpoint"));
    } catch (const ESOAPError &e) {
        QVERIFY2(!error.isEmpty(), qPrintable(e.Message()));
        QVERIFY2(e.Message().contains(error), qPrintable(e.Message()));
        // A refused description leaves the endpoint without any request.
        QVERIFY(endpoint.requests.isEmpty());
    }
}

void TestSoapFactory::throughRealProxy_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("good");

    QTest::newRow("right password") << u"Pr0xy-pw"_s << true;
    QTest::newRow("wrong password") << u"Wrong-pw"_s << false;
}

// tinyproxy asking for basic authentication, set up through the user's proxy settings file with
// its scrambled password.
void TestSoapFactory::throughRealProxy()
{
    QFETCH(QString, password);
    QFETCH(bool, good);
    // Skipped, not failed, where tinyproxy is not installed.
    if (const QString why = QorTest::missingTool(u"tinyproxy"_s); !why.isEmpty())
        QSKIP(qPrintable(why));
    TSoapScriptedServer service({ TSoapScriptedServer::xml(soapreturn("doSendEmail", "sent")) });
    QorTest::TTinyProxy proxy(pHome.filePath(u"tinyproxy"_s));
    QString error;
    // The proxy is started requiring this user and password; the rows differ only in the password
    // written to the settings.
    QVERIFY2(proxy.start(u"anna"_s, u"Pr0xy-pw"_s, error), qPrintable(error));
    // The settings file points at the running proxy and carries the row's password in scrambled
    // form.
    QVERIFY(
        writeproxysettings("[PROXY]\r\nHOST=127.0.0.1\r\nPORT=" + QByteArray::number(proxy.port())
            + "\r\nUSER=anna\r\nPASS=" + QorLib::encrypt(password).toLatin1() + "\r\n"));
    try {
        const QString result = GetIProcessor(false, service.url())->doSendEmail(u"report"_s);
        QVERIFY2(good, "the proxy let a wrong password through");
        QCOMPARE(result, u"sent"_s);
        // The proxy's log shows that the request to the service passed through it.
        QVERIFY2(proxy.log().contains(u"/soap/IProcessor"_s), qPrintable(proxy.log()));
    } catch (const ESOAPError &e) {
        QVERIFY2(!good, qPrintable(e.Message()));
        // The error message must never repeat the password.
        QVERIFY2(!e.Message().contains(password), qPrintable(e.Message()));
        // The refusal is the proxy's: the message says the call went through it.
        QVERIFY2(e.Message().contains(u"through the proxy 127.0.0.1:%1"_s.arg(proxy.port())),
            qPrintable(e.Message()));
        QVERIFY(service.requests.isEmpty());
    }
}

// HTTPS through nginx: refused while its CA is unknown, taken once the CA is trusted.
void TestSoapFactory::overTls()
{
    if (const QString why = QorTest::missingServerTools(); !why.isEmpty())
        QSKIP(qPrintable(why));
    TSoapScriptedServer service(
        { TSoapScriptedServer::xml(soapreturn("doGetFileData", "secure")) });
    // A fresh certificate authority, unknown to the process until it is trusted below.
    QorTest::TTestCA ca;
    QString error;
    QVERIFY2(ca.make(pHome.filePath(u"ca"_s), error), qPrintable(error));
    QorTest::TNginxOptions options;
    options.documentRoot = pHome.filePath(u"www"_s);
    QDir().mkpath(options.documentRoot);
    // nginx forwards every path under /soap/ to the scripted service's port.
    options.proxyPassPrefix = u"/soap/"_s;
    options.proxyPassPort = service.serverPort();
    QorTest::TNginxServer nginx(pHome.filePath(u"nginx"_s));
    QVERIFY2(nginx.start(ca, options, error), qPrintable(error));
    const QString url = nginx.httpsUrl(u"/soap/IProcessor"_s, QorTest::TTestCA::localhost());

    // This call must come before the CA is trusted: it checks that the unknown CA is refused and
    // that the message names the address.
    try {
        GetIProcessor(false, url)->doGetFileData(u"v"_s);
        QFAIL("an unknown certificate authority was accepted");
    } catch (const ESOAPError &e) {
        QVERIFY2(e.Message().startsWith(u"Cannot reach the service at "_s + url),
            qPrintable(e.Message()));
    }
    // The refused call forwarded nothing to the service.
    QVERIFY(service.requests.isEmpty());
    // Once the CA file is trusted, the same address must answer.
    QVERIFY2(QorNet::trustextracafile(ca.caFile(), error), qPrintable(error));
    QCOMPARE(GetIProcessor(false, url)->doGetFileData(u"v"_s), u"secure"_s);
    QCOMPARE(TCapturedRequest(service.requests.value(0)).target, QByteArray("/soap/IProcessor"));
}

void TestSoapFactory::standInService_data()
{
    QTest::addColumn<bool>("simple");
    QTest::addColumn<QString>("wsdlPath");

    // The WSDL paths are the same ones the development addresses use.
    QTest::newRow("IProcessor") << false << u"/qorwswad.qorwsdebug/wsdl/IProcessor"_s;
    QTest::newRow("ISimple_Processor")
        << true << u"/qorws_simple_debug.WS_Simple_Debug/wsdl/ISimple_Processor"_s;
}

// The stand-in update service, which checks every request strictly, takes our calls: its WSDL
// leads to its endpoint; an operation it does not serve comes back as a fault.
void TestSoapFactory::standInService()
{
    QFETCH(bool, simple);
    QFETCH(QString, wsdlPath);
    const QString program = QStringLiteral(KELMORA_UPDATE_SERVICE);
    if (!QFileInfo::exists(program))
        QSKIP("the stand-in update service is not built");
    QDir().mkpath(pHome.filePath(u"builds"_s));
    QProcess service;
    // Port 0 lets the service pick a free port, which it reports on its first output line; the
    // builds, outbox and log all point into the test's home.
    service.start(program,
        { u"--port"_s, u"0"_s, u"--builds"_s, pHome.filePath(u"builds"_s), u"--outbox"_s,
            pHome.filePath(u"outbox.txt"_s), u"--password"_s, u"service-pw"_s, u"--log"_s,
            pHome.filePath(u"service.log"_s) });
    QVERIFY(service.waitForStarted());
    // Waits for the first line or for the service to exit; if the line never comes, the error
    // output becomes the failure text.
    QTRY_VERIFY2(service.canReadLine() || service.state() != QProcess::Running,
        qPrintable(QString::fromUtf8(service.readAllStandardError())));
    const QByteArray line = service.readLine().trimmed();
    QVERIFY2(line.startsWith("listening on "), line.constData());
    // "listening on " is 13 characters long, so a line such as "listening on 40123" leaves
    // "40123", the port.
    const QString location = u"http://127.0.0.1:"_s + QString::fromLatin1(line.mid(13)) + wsdlPath;

    QString acknowledged;
    try {
        acknowledged = simple ? GetISimple_Processor(true, location)->Acknowledge()
                              : GetIProcessor(true, location)->Acknowledge();
    } catch (const ESOAPError &e) {
        // The service log is attached to show why the service refused the call.
        QFAIL(qPrintable(
            e.Message() + u"\n"_s + QString::fromUtf8(readtext(pHome.filePath(u"service.log"_s)))));
    }
    // isNull, not isEmpty: an empty acknowledgement still counts as an answer.
    QVERIFY2(!acknowledged.isNull(), "no answer");
    try {
        // doGetAllVersion for the simple interface and doGetWIP for the other are operations the
        // service does not serve.
        simple ? GetISimple_Processor(true, location)->doGetAllVersion(u"x"_s)
               : GetIProcessor(true, location)->doGetWIP(u"x"_s);
        QFAIL("an operation the service does not serve succeeded");
    } catch (const ESOAPFault &e) {
        // Only a SOAP fault passes here; its message must not be empty, and its fault code is
        // shown when it is.
        QVERIFY2(!e.Message().isEmpty(), qPrintable(e.FaultCode()));
    }
    service.terminate();
    QVERIFY(service.waitForFinished());
}

QTEST_GUILESS_MAIN(TestSoapFactory)
#include "tst_soapfactory.moc"
