// The stand-in update service run as a real process: hand-written SOAP envelopes posted to it,
// its strictness rule by rule, the e-mail outbox, the download script, its WSDL and its HTTP
// handling of garbage.
#include "common/lib/qortext.h"
#include "tests/support/qortestdata.h"

#include <QCryptographicHash>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QXmlStreamReader>
#include <QtTest>

#include <functional>

namespace {

// Every test runs this program, whose path the build hands in through a macro: the shared service
// started by initTestCase and the extra processes in refusedStarts and passwordFileAndCleanEnd.
const QString ServiceProgram = QStringLiteral(KELMORA_UPDATE_SERVICE);
// The three SOAP endpoints. The first two take the IProcessor namespace and the third takes
// ISimple_Processor, as fileData_data pairs them; strictness and serviceFaults post only to
// DebugPath.
const QByteArray DebugPath("/qorwswad.qorwsdebug/soap/IProcessor");
const QByteArray ProductionPath("/cgi-bin/qorinstaller/qorwscgi.exe/soap");
const QByteArray SimplePath("/qorws_simple_debug.WS_Simple_Debug/soap/ISimple_Processor");
const QString ProcessorNs = QStringLiteral("urn:ProcessorIntf-IProcessor");
const QString SimpleNs = QStringLiteral("urn:Simple_ProcessorIntf-ISimple_Processor");
// initTestCase passes this to the shared service with --password. It holds a blank, so the same
// text with one more blank is a different, wrong password (the serviceFaults row). sendEmail and
// serviceFaults check that it reaches neither the outbox nor the log.
const QString Password = QStringLiteral("s3cret pass");
// The Content-Type sent by default, and the value fileData expects back once the reply's header is
// lower-cased.
const QByteArray XmlUtf8("text/xml; charset=utf-8");
// writeFile stamps every build file with this modification time. The record expected in
// fileData_data spells out the same time, so the service must report the file's own time, not the
// time it was read.
const QDateTime BuildTime(QDate(2026, 3, 4), QTime(5, 6, 7));

// A request envelope with every part a row may change.
struct TEnvelope {
    // Each field is spliced verbatim into bytes(), and the defaults form a valid doGetFileData
    // request. A strictness row changes one field to break one rule; the SOAP 1.2 row replaces
    // this namespace.
    QString envelopeNs = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
    // Starts with a blank because it follows the SOAP-ENV declaration directly. It binds the xsd
    // prefix that the default type names; one row rebinds it to another schema URI.
    QString declarations
        = QStringLiteral(" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                         " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\"");
    // Sits on the Envelope element, so the operation element inherits it. Clearing it or giving
    // another URI produces the encodingStyle faults.
    QString style
        = QStringLiteral(" SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"");
    // Empty by default. When set, it lands between the Envelope start tag and the Body, where the
    // Header row puts a SOAP Header.
    QString head;
    QString operation = QStringLiteral("doGetFileData");
    QString operationNs = ProcessorNs;
    // Name of the single argument element, used for both its start and end tag. The service
    // accepts only the unqualified name Value here.
    QString argument = QStringLiteral("Value");
    // Holds its own leading blank, so clear() removes the attribute completely for the "missing
    // xsi:type" row.
    QString type = QStringLiteral(" xsi:type=\"xsd:string\"");
    // Inserted without XML escaping, so markup in it becomes child elements, as the "element
    // inside the argument" row relies on. Callers pass percent-encoded text.
    QString value;
    // Placed after the operation element inside Body. A non-empty value adds a second body
    // element.
    QString extra;

    QByteArray bytes() const
    {
        // The multi-argument QString::arg fills %1 to %10 in one pass, so '%' sequences inside a
        // percent-encoded value are not mistaken for placeholders. %5 and %7 each appear twice,
        // once for the start tag and once for the end tag.
        return QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                              "<SOAP-ENV:Envelope xmlns:SOAP-ENV=\"%1\"%2%3>%4<SOAP-ENV:Body>"
                              "<NS1:%5 xmlns:NS1=\"%6\"><%7%8>%9</%7></NS1:%5>%10"
                              "</SOAP-ENV:Body></SOAP-ENV:Envelope>")
            .arg(envelopeNs, declarations, style, head, operation, operationNs, argument, type,
                value, extra)
            .toUtf8();
    }
};

// Builds "KRV=<code>&Folder=<path>" and percent-encodes the whole string. The default code is
// today's, evaluated on each call. serviceFaults finds that text in the envelope bytes and swaps
// it for an earlier day's.
QString fileDataRequest(const QString &folderAndName, const QString &code = QorLib::nowddmmyy())
{
    return QorLib::urlencode(
        QStringLiteral("KRV=%1&Folder=%2").arg(code, folderAndName), false, false);
}

// A default envelope with only the operation namespace changed, so the operation stays
// doGetFileData.
QByteArray fileDataEnvelope(const QString &folderAndName, const QString &operationNs = ProcessorNs)
{
    TEnvelope envelope;
    envelope.operationNs = operationNs;
    envelope.value = fileDataRequest(folderAndName);
    return envelope.bytes();
}

// The quoted "namespace#operation" form of the SOAPAction header. For example, (ProcessorNs,
// "doGetFileData") gives "urn:ProcessorIntf-IProcessor#doGetFileData" with double quotes around
// it.
QByteArray action(const QString &ns, const char *operation)
{
    return '"' + ns.toUtf8() + '#' + operation + '"';
}

// What came back, with the SOAP parts picked out.
struct TReply {
    // Stays 0 when the reply carries no HTTP status attribute, since an invalid QVariant converts
    // to 0.
    int status = 0;
    QByteArray body;
    QByteArray contentType;
    // Text of the last return element, still percent-encoded; callers decode it with urldecode.
    QString returned;
    QString faultcode;
    QString faultstring;
    QString detailType; // {namespace}name of the detail's xsi:type, its prefix resolved
    QString xmlError;
};

// Reads xsi:type by namespace URI, so the prefix bound to the XMLSchema-instance URI does not
// matter. It resolves the type's prefix only against declarations made on the current element,
// giving "{uri}local"; otherwise it returns the raw attribute text. For example, xsi:type="NS2:E"
// with xmlns:NS2="urn:a" on the same element gives "{urn:a}E".
QString resolvedType(const QXmlStreamReader &xml)
{
    const QString type = xml.attributes()
                             .value(QStringLiteral("http://www.w3.org/2001/XMLSchema-instance"),
                                 QStringLiteral("type"))
                             .toString();
    // When the type has no colon, section returns the whole text as the prefix. It then usually
    // matches no declaration, and the raw type is returned.
    const QString prefix = type.section(QLatin1Char(':'), 0, 0);
    for (const QXmlStreamNamespaceDeclaration &declaration : xml.namespaceDeclarations()) {
        if (declaration.prefix() == prefix)
            return QStringLiteral("{%1}%2").arg(
                declaration.namespaceUri().toString(), type.section(QLatin1Char(':'), 1));
    }
    return type;
}

// Parses the body in one pass and fills the SOAP fields of the reply. Fields whose elements are
// absent stay empty. readElementText consumes up to the matching end element, so the loop resumes
// after it.
void parseSoap(TReply *reply)
{
    QXmlStreamReader xml(reply->body);
    bool inDetail = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Checked before the StartElement filter below, because end elements never get past that
        // filter.
        if (token == QXmlStreamReader::EndElement && xml.name() == QLatin1String("detail"))
            inDetail = false;
        if (token != QXmlStreamReader::StartElement)
            continue;
        if (inDetail)
            reply->detailType
                = QStringLiteral("{%1}%2 as %3")
                      .arg(xml.namespaceUri().toString(), xml.name().toString(), resolvedType(xml));
        else if (xml.name() == QLatin1String("return"))
            reply->returned = xml.readElementText();
        else if (xml.name() == QLatin1String("faultcode"))
            reply->faultcode = xml.readElementText();
        else if (xml.name() == QLatin1String("faultstring"))
            reply->faultstring = xml.readElementText();
        // Set after the branches, so the detail element itself is never recorded. It stays true
        // for all elements nested inside detail until its end tag.
        inDetail = inDetail || xml.name() == QLatin1String("detail");
    }
    // Empty when the body parsed without error. Every caller that inspects SOAP content requires
    // this to be empty.
    reply->xmlError = xml.errorString();
}

// Returns an empty array when the file cannot be opened. For example, sendEmail's "before" is then
// empty when no outbox exists yet, and the whole file counts as new.
QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Returns false if any step fails, and a short write also counts as a failure.
bool writeFile(const QString &path, const QByteArray &bytes, const QDateTime &time = BuildTime)
{
    QFile file(path);
    // Flushed first: a write at closing would stamp the file with the current time.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Sends bytes over a raw socket and returns whatever comes back until the server closes.
QByteArray rawExchange(quint16 port, const QByteArray &bytes)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    // The literal text can never begin with an HTTP status line, so the callers' startsWith checks
    // fail on it.
    if (!socket.waitForConnected(10000))
        return "no connection";
    socket.write(bytes);
    QByteArray answer;
    // Keeps reading until the server closes or 10 s pass with no data. The final readAll picks up
    // bytes that arrived together with the close.
    while (socket.state() == QAbstractSocket::ConnectedState && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    return answer + socket.readAll();
}

} // namespace

// Runs the service as a separate process and talks to it over HTTP and raw TCP. initTestCase
// starts one shared service on pPort, used by most slots through post, get and rawExchange.
// refusedStarts and passwordFileAndCleanEnd start processes of their own. Qt Test runs the slots
// in declaration order. The shared outbox and log grow across slots, which is why sendEmail,
// serviceFaults and lastLogLine look only at new content or at the last line.
class TestUpdateService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void fileData_data();
    void fileData();
    void strictness_data();
    void strictness();
    void sendEmail();
    void serviceFaults_data();
    void serviceFaults();
    void requestedFault_data();
    void requestedFault();
    void download_data();
    void download();
    void wsdl_data();
    void wsdl();
    void rawRequests_data();
    void rawRequests();
    void pipelinedAndDroppedClients();
    void refusedStarts_data();
    void refusedStarts();
    void passwordFileAndCleanEnd();

private:
    bool startService(QProcess &process, const QStringList &arguments, quint16 *port);
    // A port of 0 means the shared service. A null soapAction sends no SOAPAction header at all.
    TReply post(const QByteArray &path, const QByteArray &soapAction, const QByteArray &body,
        const QByteArray &contentType = XmlUtf8, quint16 port = 0);
    TReply get(const QByteArray &target);
    QString url(const QByteArray &target, quint16 port = 0) const;
    QString lastLogLine() const;
    QByteArray mailRequest(const QString &password,
        const QString &subject = QStringLiteral("Software Download")) const;

    // Holds the builds folder, the outbox, the log and the password file, and is also the child's
    // ALLUSERSPROFILE. Everything in it is removed when the test object is destroyed.
    QTemporaryDir pDir;
    QString pBuilds;
    QProcess pService;
    // Set by startService from the service's first output line; it stays 0 until then.
    quint16 pPort = 0;
    QNetworkAccessManager pNetwork;
};

// Points ALLUSERSPROFILE at the temporary folder in the child's environment and starts the
// program. It then waits for the first stdout line, "listening on <port>"; 13 is the length of
// that prefix. For example, "listening on 49152" gives 49152. It returns false if the start fails,
// no line arrives within 10 s, the line reads otherwise, or the port parses as 0.
bool TestUpdateService::startService(QProcess &process, const QStringList &arguments, quint16 *port)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ALLUSERSPROFILE"), pDir.path());
    process.setProcessEnvironment(environment);
    process.setProgram(ServiceProgram);
    process.setArguments(arguments);
    process.start();
    if (!process.waitForStarted(10000))
        return false;
    // Waits until a whole line is buffered, and gives up after 10 s without new output.
    while (!process.canReadLine() && process.waitForReadyRead(10000)) { }
    const QByteArray line = process.readLine().trimmed();
    if (!line.startsWith("listening on "))
        return false;
    *port = quint16(line.mid(13).toUInt());
    return *port != 0;
}

// Builds the fixture files and starts the shared service. Kelmora.exe holds the exact text that
// fileData_data hashes and pipelinedAndDroppedClients expects; Large.exe is 3 MiB and 7 bytes.
// secret.txt sits beside the builds folder, not in it, as the target of the climbing rows. Port 0
// lets the service pick a free port and report it. --fault names Broken.exe, which requestedFault
// expects to be answered with a fault. If the start fails, the service's stderr is shown.
void TestUpdateService::initTestCase()
{
    QVERIFY(pDir.isValid());
    pBuilds = pDir.filePath(QStringLiteral("builds"));
    QVERIFY(QDir().mkpath(pBuilds));
    QVERIFY(writeFile(pBuilds + QStringLiteral("/Kelmora.exe"), "build of March"));
    QVERIFY(writeFile(pBuilds + QStringLiteral("/Kelmora.exe.minisig"), "untrusted comment: x\n"));
    QVERIFY(
        writeFile(pBuilds + QStringLiteral("/Large.exe"), randomBytes(3 * 1024 * 1024 + 7, 11)));
    QVERIFY(writeFile(pDir.filePath(QStringLiteral("secret.txt")), "not for download"));
    const QStringList arguments { QStringLiteral("--port"), QStringLiteral("0"),
        QStringLiteral("--builds"), pBuilds, QStringLiteral("--outbox"),
        pDir.filePath(QStringLiteral("outbox.txt")), QStringLiteral("--log"),
        pDir.filePath(QStringLiteral("service.log")), QStringLiteral("--password"), Password,
        QStringLiteral("--fault"), QStringLiteral("Broken.exe") };
    QVERIFY2(
        startService(pService, arguments, &pPort), pService.readAllStandardError().constData());
}

// The exit is not checked here; passwordFileAndCleanEnd checks for a clean exit on its own
// process.
void TestUpdateService::cleanupTestCase()
{
    pService.terminate();
    pService.waitForFinished(10000);
}

QString TestUpdateService::url(const QByteArray &target, quint16 port) const
{
    return QStringLiteral("http://127.0.0.1:%1%2")
        .arg(QString::number(port ? port : pPort), QString::fromLatin1(target));
}

// Waits up to 20 s for the reply, then reads status, Content-Type and body, and parses them as
// SOAP. A default-constructed soapAction is null and sends no header, which the "no SOAPAction"
// row needs; an empty but non-null value would send an empty header.
TReply TestUpdateService::post(const QByteArray &path, const QByteArray &soapAction,
    const QByteArray &body, const QByteArray &contentType, quint16 port)
{
    QNetworkRequest request(QUrl(url(path, port)));
    request.setRawHeader("Content-Type", contentType);
    if (!soapAction.isNull())
        request.setRawHeader("SOAPAction", soapAction);
    QNetworkReply *networkReply = pNetwork.post(request, body);
    // Creating the spy after post() returns misses nothing, because the reply cannot emit finished
    // until the event loop runs in wait().
    QSignalSpy finished(networkReply, &QNetworkReply::finished);
    finished.wait(20000);
    TReply reply;
    reply.status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply.contentType = networkReply->rawHeader("Content-Type");
    reply.body = networkReply->readAll();
    // deleteLater, because the reply belongs to the caller but may still be handling events.
    networkReply->deleteLater();
    parseSoap(&reply);
    return reply;
}

// Same steps as post without the SOAP parse, so the SOAP fields stay empty. The download and WSDL
// tests use it.
TReply TestUpdateService::get(const QByteArray &target)
{
    QNetworkReply *networkReply = pNetwork.get(QNetworkRequest(QUrl(url(target))));
    QSignalSpy finished(networkReply, &QNetworkReply::finished);
    finished.wait(20000);
    TReply reply;
    reply.status = networkReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    reply.contentType = networkReply->rawHeader("Content-Type");
    reply.body = networkReply->readAll();
    networkReply->deleteLater();
    return reply;
}

// Re-reads the whole log on each call and trims the trailing line break, so last() is the most
// recent line. A missing or empty log yields one empty element, so last() still works and returns
// an empty string.
QString TestUpdateService::lastLogLine() const
{
    const QList<QByteArray> lines
        = readFile(pDir.filePath(QStringLiteral("service.log"))).trimmed().split('\n');
    return QString::fromUtf8(lines.last());
}

// Builds a doSendEmail envelope whose '&'-joined fields end with body64. The body text is
// converted to Latin-1 before Base64, and the padding is omitted because the service rejects
// padding (the "body64 with fill" row). The outbox expected in sendEmail shows the body decoded
// back to UTF-8, with each <br> turned into a line break.
QByteArray TestUpdateService::mailRequest(const QString &password, const QString &subject) const
{
    const QByteArray body64
        = QString::fromUtf8("Kelmora.exe was downloaded<br>and placed in C:\\Kelmora<br><br>"
                            "caf\xc3\xa9 \"notes\"")
              .toLatin1()
              .toBase64(QByteArray::OmitTrailingEquals);
    const QStringList lines { QStringLiteral("KRV=") + QorLib::nowddmmyy(),
        QStringLiteral("user=QorInstaller"), QStringLiteral("password=") + password,
        QStringLiteral("Email=admin@example.com"), QStringLiteral("Subject=") + subject,
        QStringLiteral("From=updates@example.com") };
    TEnvelope envelope;
    envelope.operation = QStringLiteral("doSendEmail");
    envelope.value = QorLib::urlencode(QorLib::joincsv(lines, QLatin1Char('&'))
            + QStringLiteral("&body64=") + QString::fromLatin1(body64),
        false, false);
    return envelope.bytes();
}

// The expected record is "name=size|modification time|MD5 in hex" of the build; "build of March"
// has 14 bytes, so it begins "Kelmora.exe=14|". Rows cover all three endpoints and a backslash
// separator. They also cover a missing build, a folder other than /html/downloads and attempts to
// leave the builds folder, all of which expect an empty return.
void TestUpdateService::fileData_data()
{
    const QByteArray build("build of March");
    const QString record
        = QStringLiteral("Kelmora.exe=%1|04/03/2026 05:06:07|%2")
              .arg(build.size())
              .arg(QString::fromLatin1(
                  QCryptographicHash::hash(build, QCryptographicHash::Md5).toHex()));
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("folderAndName");
    QTest::addColumn<QString>("expected");
    QTest::newRow("IProcessor, development path")
        << DebugPath << ProcessorNs << QStringLiteral("/html/downloads/Kelmora.exe") << record;
    QTest::newRow("IProcessor, production path")
        << ProductionPath << ProcessorNs << QStringLiteral("/html/downloads/Kelmora.exe") << record;
    QTest::newRow("ISimple_Processor")
        << SimplePath << SimpleNs << QStringLiteral("/html/downloads/Kelmora.exe") << record;
    // The C++ literal holds a single backslash before the file name, and the service still finds
    // the build.
    QTest::newRow("web folder with a backslash added")
        << DebugPath << ProcessorNs << QStringLiteral("/html/downloads\\Kelmora.exe") << record;
    QTest::newRow("no such build")
        << DebugPath << ProcessorNs << QStringLiteral("/html/downloads/Missing.exe") << QString();
    QTest::newRow("other folder") << DebugPath << ProcessorNs
                                  << QStringLiteral("/html/uploads/Kelmora.exe") << QString();
    // The same climb with a backslash; secret.txt exists one level up but must not be reported.
    QTest::newRow("climbing out of the builds")
        << DebugPath << ProcessorNs << QStringLiteral("/html/downloads/..\\secret.txt")
        << QString();
    QTest::newRow("dot-dot name") << DebugPath << ProcessorNs
                                  << QStringLiteral("/html/downloads/..") << QString();
}

// Requires the namespace in the SOAPAction and in the body to match the endpoint's interface. For
// the not-found rows, the decoded empty return compares equal to the null QString expected.
void TestUpdateService::fileData()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, ns);
    QFETCH(QString, folderAndName);
    QFETCH(QString, expected);
    const TReply reply
        = post(path, action(ns, "doGetFileData"), fileDataEnvelope(folderAndName, ns));
    QCOMPARE(reply.status, 200);
    QCOMPARE(reply.contentType.toLower(), XmlUtf8);
    QVERIFY2(reply.xmlError.isEmpty(), qPrintable(reply.xmlError));
    // The reply goes percent-encoded, for the client's decoding.
    QVERIFY2(!reply.returned.contains(QLatin1Char('|')), qPrintable(reply.returned));
    QCOMPARE(QorLib::urldecode(reply.returned), expected);
}

// An empty fault column marks a request the service must accept. The first four rows vary form
// without breaking a rule, and each later row breaks exactly one rule. All but the last expect a
// Client fault.
void TestUpdateService::strictness_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("soapAction");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("faultcode");
    QTest::addColumn<QString>("fault"); // empty: the request is right

    const QByteArray good = action(ProcessorNs, "doGetFileData");
    const QString value = fileDataRequest(QStringLiteral("/html/downloads/Kelmora.exe"));
    // Copies value and applies one change to an otherwise default envelope, so each row differs
    // from right in a single place.
    auto with = [value](const std::function<void(TEnvelope &)> &change) {
        TEnvelope envelope;
        envelope.value = value;
        change(envelope);
        return envelope.bytes();
    };
    const QByteArray right = with([](TEnvelope &) {});
    const QString client = QStringLiteral("SOAP-ENV:Client");

    QTest::newRow("correct request") << XmlUtf8 << good << right << QString() << QString();
    QTest::newRow("charset quoted, in capitals")
        << QByteArray("Text/XML;Charset=\"UTF-8\"") << good << right << QString() << QString();
    QTest::newRow("xsd:string under another prefix") << XmlUtf8 << good << with([](TEnvelope &e) {
        e.declarations += QStringLiteral(" xmlns:s=\"http://www.w3.org/2001/XMLSchema\"");
        e.type = QStringLiteral(" xsi:type=\"s:string\"");
    }) << QString() << QString();
    QTest::newRow("header before the body") << XmlUtf8 << good << with([](TEnvelope &e) {
        e.head = QStringLiteral(
            "<SOAP-ENV:Header><x:Trace xmlns:x=\"urn:x\">1</x:Trace></SOAP-ENV:Header>");
    }) << QString() << QString();

    // mid(1, size - 2) strips the two enclosing double quotes and keeps the namespace#operation
    // text.
    QTest::newRow("action without quotes")
        << XmlUtf8 << good.mid(1, good.size() - 2) << right << client
        << QStringLiteral("not enclosed in double quotes");
    QTest::newRow("no SOAPAction") << XmlUtf8 << QByteArray() << right << client
                                   << QStringLiteral("SOAPAction header is missing");
    QTest::newRow("action of the other interface")
        << XmlUtf8 << action(SimpleNs, "doGetFileData") << right << client
        << QStringLiteral("is not urn:ProcessorIntf-IProcessor#<operation>");
    QTest::newRow("wrong charset") << QByteArray("text/xml; charset=iso-8859-1") << good << right
                                   << client << QStringLiteral("charset=iso-8859-1");
    QTest::newRow("no charset") << QByteArray("text/xml") << good << right << client
                                << QStringLiteral("declares no charset");
    QTest::newRow("SOAP 1.2 media type")
        << QByteArray("application/soap+xml; charset=utf-8") << good << right << client
        << QStringLiteral("SOAP 1.1 needs text/xml");
    QTest::newRow("body element differs from the action")
        << XmlUtf8 << good
        << with([](TEnvelope &e) { e.operation = QStringLiteral("doSendEmail"); }) << client
        << QStringLiteral("doSendEmail differs from the SOAPAction's operation doGetFileData");
    QTest::newRow("wrong namespace")
        << XmlUtf8 << good << with([](TEnvelope &e) { e.operationNs = SimpleNs; }) << client
        << QStringLiteral("not the interface's urn:ProcessorIntf-IProcessor");
    QTest::newRow("value instead of Value")
        << XmlUtf8 << good << with([](TEnvelope &e) { e.argument = QStringLiteral("value"); })
        << client << QStringLiteral("takes the arguments (Value); the request holds (value)");
    QTest::newRow("qualified argument")
        << XmlUtf8 << good << with([](TEnvelope &e) { e.argument = QStringLiteral("NS1:Value"); })
        << client << QStringLiteral("must be unqualified");
    QTest::newRow("missing xsi:type")
        << XmlUtf8 << good << with([](TEnvelope &e) { e.type.clear(); }) << client
        << QStringLiteral("carries no xsi:type");
    // Rebinds xsd to another schema URI, so xsd:string no longer resolves to the XMLSchema string
    // type.
    QTest::newRow("xsd prefix bound elsewhere") << XmlUtf8 << good << with([](TEnvelope &e) {
        e.declarations.replace(
            QStringLiteral("2001/XMLSchema\""), QStringLiteral("1999/XMLSchema\""));
    }) << client << QStringLiteral("not xsd:string");
    QTest::newRow("xsi:type of another type") << XmlUtf8 << good << with([](TEnvelope &e) {
        e.type = QStringLiteral(" xsi:type=\"xsd:int\"");
    }) << client << QStringLiteral("{http://www.w3.org/2001/XMLSchema}int");
    QTest::newRow("xsi:type with an undeclared prefix")
        << XmlUtf8 << good
        << with([](TEnvelope &e) { e.type = QStringLiteral(" xsi:type=\"q:string\""); }) << client
        << QStringLiteral("undeclared prefix q");
    QTest::newRow("no encodingStyle")
        << XmlUtf8 << good << with([](TEnvelope &e) { e.style.clear(); }) << client
        << QStringLiteral("no encodingStyle is in force");
    QTest::newRow("literal encodingStyle") << XmlUtf8 << good << with([](TEnvelope &e) {
        e.style = QStringLiteral(" SOAP-ENV:encodingStyle=\"urn:literal\"");
    }) << client << QStringLiteral("is not SOAP encoding");
    QTest::newRow("SOAP 1.2 envelope") << XmlUtf8 << good << with([](TEnvelope &e) {
        e.envelopeNs = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
    }) << client << QStringLiteral("not SOAP 1.1's");
    QTest::newRow("two elements in the body") << XmlUtf8 << good << with([](TEnvelope &e) {
        e.extra = QStringLiteral("<NS1:doGetFileData xmlns:NS1=\"urn:ProcessorIntf-IProcessor\"/>");
    }) << client << QStringLiteral("more than one element");
    QTest::newRow("element inside the argument")
        << XmlUtf8 << good << with([](TEnvelope &e) { e.value = QStringLiteral("<b>x</b>"); })
        << client << QStringLiteral("must hold text only");
    // The last two end tags, </SOAP-ENV:Body> and </SOAP-ENV:Envelope>, are 16 + 20 = 36 bytes.
    // Cutting 30 bytes leaves a fragment of the first and no Envelope end tag.
    QTest::newRow("not well-formed") << XmlUtf8 << good << right.left(right.size() - 30) << client
                                     << QStringLiteral("not well-formed XML");
    // Puts two bytes that UTF-8 never allows in place of the argument's leading letters.
    QTest::newRow("invalid UTF-8")
        << XmlUtf8 << good << QByteArray(right).replace("KRV", "K\xff\xfe") << client
        << QStringLiteral("not valid UTF-8");
    // An internal entity declaration; the service refuses any document type declaration, even a
    // harmless one.
    QTest::newRow("document type declaration")
        << XmlUtf8 << good
        << QByteArray(right).replace(
               "\n<SOAP-ENV:Envelope", "\n<!DOCTYPE x [<!ENTITY a \"b\">]>\n<SOAP-ENV:Envelope")
        << client << QStringLiteral("document type declaration");
    // The only row that passes the checks on form yet expects a Server fault, because this
    // operation is not served.
    QTest::newRow("operation not served")
        << XmlUtf8 << action(ProcessorNs, "doGetWIP") << with([](TEnvelope &e) {
               e.operation = QStringLiteral("doGetWIP");
               e.argument = QStringLiteral("value");
           })
        << QStringLiteral("SOAP-ENV:Server")
        << QStringLiteral("doGetWIP is not served by this stand-in");
}

// Every row goes to DebugPath. An accepted request must return a record whose '.' and '=' are
// percent-encoded. A rejected one must give status 500, the row's faultcode and a faultstring
// holding the fault text, which must also appear in the last log line.
void TestUpdateService::strictness()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, soapAction);
    QFETCH(QByteArray, body);
    QFETCH(QString, faultcode);
    QFETCH(QString, fault);
    const TReply reply = post(DebugPath, soapAction, body, contentType);
    QVERIFY2(reply.xmlError.isEmpty(), qPrintable(reply.xmlError));
    if (fault.isEmpty()) {
        QCOMPARE(reply.status, 200);
        QVERIFY(reply.returned.startsWith(QStringLiteral("Kelmora%2Eexe%3D")));
        return;
    }
    QCOMPARE(reply.status, 500);
    QCOMPARE(reply.faultcode, faultcode);
    QVERIFY2(reply.faultstring.contains(fault), qPrintable(reply.faultstring));
    QVERIFY2(lastLogLine().contains(fault), qPrintable(lastLogLine()));
}

// Compares only what this request appended to the shared outbox. The expected record starts with a
// "---" line, followed by To, Subject and From lines and the decoded body. The password and the
// request code must then be absent from the whole outbox and the whole log.
void TestUpdateService::sendEmail()
{
    const QString outboxPath = pDir.filePath(QStringLiteral("outbox.txt"));
    const QByteArray before = readFile(outboxPath);
    const TReply reply
        = post(ProductionPath, action(ProcessorNs, "doSendEmail"), mailRequest(Password));
    QCOMPARE(reply.status, 200);
    QCOMPARE(QorLib::urldecode(reply.returned), QStringLiteral("OK"));
    const QString kept = QString::fromUtf8(readFile(outboxPath).mid(before.size()));
    QCOMPARE(kept,
        QString::fromUtf8("---\nTo=admin@example.com\nSubject=Software Download\n"
                          "From=updates@example.com\nKelmora.exe was downloaded\n"
                          "and placed in C:\\Kelmora\n\ncaf\xc3\xa9 \"notes\"\n"));
    const QByteArray log = readFile(pDir.filePath(QStringLiteral("service.log")));
    for (const QByteArray &secret : { Password.toUtf8(), QByteArray("KRV=") }) {
        QVERIFY(!readFile(outboxPath).contains(secret));
        QVERIFY(!log.contains(secret));
    }
}

void TestUpdateService::serviceFaults_data()
{
    QTest::addColumn<QByteArray>("soapAction");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("fault");

    // Percent-encodes the whole decoded string and uses it as the argument of a default envelope
    // with only the operation changed.
    auto withValue = [](const char *operation, const QString &decoded) {
        TEnvelope envelope;
        envelope.operation = QString::fromLatin1(operation);
        envelope.value = QorLib::urlencode(decoded, false, false);
        return envelope.bytes();
    };
    const QString today = QorLib::nowddmmyy();
    // A code built from the time two days ago; the rows need only that it differs from today's.
    const QString earlier
        = QorLib::swopdayyear(QorLib::nowyymmdd(QDateTime::currentDateTime().addDays(-2)));
    // %1 is the request code, %2 the password and %3 the body64 text. "QQ" serves as unpadded
    // Base64.
    const QString mail = QStringLiteral(
        "KRV=%1&user=QorInstaller&password=%2&Email=a@b.c&Subject=S&From=f@b.c&body64=%3");
    const QByteArray fileData = action(ProcessorNs, "doGetFileData");
    const QByteArray sendEmail = action(ProcessorNs, "doSendEmail");

    // Works only because fileDataRequest leaves the code's characters as they are in the envelope
    // bytes.
    QTest::newRow("check with an earlier day's code")
        << fileData
        << fileDataEnvelope(QStringLiteral("/html/downloads/Kelmora.exe"))
               .replace(today.toLatin1(), earlier.toLatin1())
        << QStringLiteral("bad request code");
    QTest::newRow("check without a folder")
        << fileData << withValue("doGetFileData", QStringLiteral("KRV=") + today)
        << QStringLiteral("lacks its request code or Folder=");
    QTest::newRow("wrong password")
        << sendEmail << mailRequest(QStringLiteral("guess")) << QStringLiteral("access denied");
    QTest::newRow("password with a blank more")
        << sendEmail << mailRequest(Password + QLatin1Char(' ')) << QStringLiteral("access denied");
    QTest::newRow("other user") << sendEmail
                                << withValue("doSendEmail",
                                       mail.arg(today, Password, QStringLiteral("QQ"))
                                           .replace(QStringLiteral("user=QorInstaller"),
                                               QStringLiteral("user=Admin")))
                                << QStringLiteral("access denied");
    QTest::newRow("mail with an earlier day's code")
        << sendEmail << withValue("doSendEmail", mail.arg(earlier, Password, QStringLiteral("QQ")))
        << QStringLiteral("bad request code");
    QTest::newRow("mail without a sender") << sendEmail
                                           << withValue("doSendEmail",
                                                  mail.arg(today, Password, QStringLiteral("QQ"))
                                                      .remove(QStringLiteral("&From=f@b.c")))
                                           << QStringLiteral("lacks From=");
    QTest::newRow("body64 with fill")
        << sendEmail << withValue("doSendEmail", mail.arg(today, Password, QStringLiteral("QQ==")))
        << QStringLiteral("body64 is not Base64");
    QTest::newRow("body64 outside the alphabet")
        << sendEmail << withValue("doSendEmail", mail.arg(today, Password, QStringLiteral("Q-Q_")))
        << QStringLiteral("body64 is not Base64");
    // The line break plus "---" would otherwise start a forged record in the outbox, whose records
    // begin with "---" lines, as sendEmail expects.
    QTest::newRow("line break in the subject")
        << sendEmail
        << withValue("doSendEmail",
               mail.arg(today, Password, QStringLiteral("QQ"))
                   .replace(QStringLiteral("Subject=S"), QStringLiteral("Subject=S\n---\nTo=x")))
        << QStringLiteral("Subject= holds a line break");
}

// Every row must end in a Server fault with status 500, leave the outbox byte for byte as it was,
// and keep the password out of the last log line.
void TestUpdateService::serviceFaults()
{
    QFETCH(QByteArray, soapAction);
    QFETCH(QByteArray, body);
    QFETCH(QString, fault);
    const QByteArray outbox = readFile(pDir.filePath(QStringLiteral("outbox.txt")));
    const TReply reply = post(DebugPath, soapAction, body);
    QCOMPARE(reply.status, 500);
    QCOMPARE(reply.faultcode, QStringLiteral("SOAP-ENV:Server"));
    QVERIFY2(reply.faultstring.contains(fault), qPrintable(reply.faultstring));
    QCOMPARE(readFile(pDir.filePath(QStringLiteral("outbox.txt"))), outbox);
    QVERIFY(!lastLogLine().contains(Password));
}

// Both rows request Broken.exe. ISimple_Processor must carry a detail element whose xsi:type
// resolves to the element's own qualified name. IProcessor must carry no detail, so detailType
// stays empty.
void TestUpdateService::requestedFault_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("detail");
    QTest::newRow("ISimple_Processor: typed")
        << SimplePath << SimpleNs
        << QStringLiteral("{urn:Simple_ProcessorIntf}qorSimple_ProcessorException as "
                          "{urn:Simple_ProcessorIntf}qorSimple_ProcessorException");
    QTest::newRow("IProcessor: plain") << DebugPath << ProcessorNs << QString();
}

void TestUpdateService::requestedFault()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, ns);
    QFETCH(QString, detail);
    const TReply reply = post(path, action(ns, "doGetFileData"),
        fileDataEnvelope(QStringLiteral("/html/downloads/Broken.exe"), ns));
    QVERIFY2(reply.xmlError.isEmpty(), qPrintable(reply.xmlError));
    QCOMPARE(reply.status, 500);
    QCOMPARE(reply.faultcode, QStringLiteral("SOAP-ENV:Server"));
    QVERIFY2(
        reply.faultstring.contains(QStringLiteral("Broken.exe")), qPrintable(reply.faultstring));
    QCOMPARE(reply.detailType, detail);
}

// Only sub=/html/downloads/ serves files from the builds folder. Climbing out, plain or with '/'
// encoded, and a wrong or missing sub all give 404.
void TestUpdateService::download_data()
{
    QTest::addColumn<QByteArray>("target");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("file"); // what the body must be, from the builds folder
    const QByteArray script("/cgi-bin/gf.php?sub=/html/downloads/&filename=");
    QTest::newRow("build") << script + "Kelmora.exe" << 200 << QStringLiteral("Kelmora.exe");
    QTest::newRow("its signature")
        << script + "Kelmora.exe.minisig" << 200 << QStringLiteral("Kelmora.exe.minisig");
    QTest::newRow("build of some MiB")
        << script + "Large.exe" << 200 << QStringLiteral("Large.exe");
    QTest::newRow("no such build") << script + "Missing.exe" << 404 << QString();
    QTest::newRow("climbing out") << script + "../secret.txt" << 404 << QString();
    QTest::newRow("climbing out, encoded") << script + "..%2Fsecret.txt" << 404 << QString();
    QTest::newRow("wrong sub") << QByteArray("/cgi-bin/gf.php?sub=/html/&filename=Kelmora.exe")
                               << 404 << QString();
    QTest::newRow("no sub") << QByteArray("/cgi-bin/gf.php?filename=Kelmora.exe") << 404
                            << QString();
}

// For 404 rows only the status is checked. For 200 rows the body must equal the file's bytes
// exactly, Large.exe included.
void TestUpdateService::download()
{
    QFETCH(QByteArray, target);
    QFETCH(int, status);
    QFETCH(QString, file);
    const TReply reply = get(target);
    QCOMPARE(reply.status, status);
    if (file.isEmpty())
        return;
    QCOMPARE(reply.contentType, QByteArray("application/octet-stream"));
    QCOMPARE(reply.body, readFile(pBuilds + QLatin1Char('/') + file));
}

void TestUpdateService::wsdl_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QString>("service");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QByteArray>("soapPath");
    QTest::newRow("IProcessor") << QByteArray("/qorwswad.qorwsdebug/wsdl/IProcessor")
                                << QStringLiteral("IProcessorservice")
                                << QStringLiteral("IProcessorPort") << DebugPath;
    QTest::newRow("ISimple_Processor")
        << QByteArray("/qorws_simple_debug.WS_Simple_Debug/wsdl/ISimple_Processor")
        << QStringLiteral("ISimple_Processorservice") << QStringLiteral("ISimple_ProcessorPort")
        << SimplePath;
}

// Collects the name of every element whose local name is service or port, in document order, then
// the location of each SOAP address. The expected string allows one of each, and the address must
// carry the real port.
void TestUpdateService::wsdl()
{
    QFETCH(QByteArray, path);
    QFETCH(QString, service);
    QFETCH(QString, port);
    QFETCH(QByteArray, soapPath);
    const TReply reply = get(path);
    QCOMPARE(reply.status, 200);
    QXmlStreamReader xml(reply.body);
    QString found;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QString name = xml.attributes().value(QStringLiteral("name")).toString();
        if (xml.name() == QLatin1String("service") || xml.name() == QLatin1String("port"))
            found += name + QLatin1Char(' ');
        if (xml.name() == QLatin1String("address")
            && xml.namespaceUri() == QLatin1String("http://schemas.xmlsoap.org/wsdl/soap/"))
            found += xml.attributes().value(QStringLiteral("location")).toString();
    }
    QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    // The expected string is "service port url", so the collected names and the location must
    // appear in exactly that order.
    QCOMPARE(found, QStringLiteral("%1 %2 %3").arg(service, port, url(soapPath)));
}

// Each request goes over a raw socket, and only the status line's start is compared.
// Content-Length 16777217 is 16 MiB plus one byte. Every answer must use HTTP/1.1, even for an
// HTTP/1.0 request, and an absolute URL with its query must be served like a plain path.
void TestUpdateService::rawRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("statusLine");
    QTest::newRow("head over 64 KiB") << "GET / HTTP/1.1\r\nX-Filler: " + QByteArray(70 * 1024, 'a')
                                      << QByteArray("HTTP/1.1 413 ");
    QTest::newRow("body over 16 MiB")
        << "POST " + DebugPath + " HTTP/1.1\r\nContent-Length: 16777217\r\n\r\n<x"
        << QByteArray("HTTP/1.1 413 ");
    QTest::newRow("garbage") << QByteArray("\x16\x03\x01 hello\r\n\r\n")
                             << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("two lengths") << "POST " + DebugPath
            + " HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab"
                                 << QByteArray("HTTP/1.1 400 ");
    QTest::newRow("chunked body") << "POST " + DebugPath
            + " HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n0\r\n\r\n"
                                  << QByteArray("HTTP/1.1 501 ");
    QTest::newRow("GET of the SOAP path")
        << "GET " + DebugPath + " HTTP/1.1\r\nConnection: close\r\n\r\n"
        << QByteArray("HTTP/1.1 405 ");
    QTest::newRow("unknown page") << QByteArray("GET /index.html HTTP/1.0\r\n\r\n")
                                  << QByteArray("HTTP/1.1 404 ");
    QTest::newRow("whole URL, as from a proxy") << QByteArray(
        "GET http://127.0.0.1/cgi-bin/gf.php?sub=/html/downloads/&filename=Kelmora.exe "
        "HTTP/1.0\r\n\r\n") << QByteArray("HTTP/1.1 200 ");
}

// On failure, shows the first 200 bytes of what came back.
void TestUpdateService::rawRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, statusLine);
    const QByteArray answer = rawExchange(pPort, request);
    QVERIFY2(answer.startsWith(statusLine), answer.left(200).constData());
}

// First two clients abort, one inside the header and one inside the body, and the service must
// stay up. Then two requests are sent in one write. The answer must start with the 404 for /a and
// end with the build's bytes, so both are answered in order on one connection, with the close
// after the second.
void TestUpdateService::pipelinedAndDroppedClients()
{
    // Clients that go away halfway, in the head and in the body.
    for (const QByteArray &partial : { QByteArray("POST " + DebugPath + " HTTP/1.1\r\nContent-Le"),
             QByteArray("POST " + DebugPath + " HTTP/1.1\r\nContent-Length: 900\r\n\r\n<SOAP") }) {
        QTcpSocket socket;
        socket.connectToHost(QHostAddress::LocalHost, pPort);
        QVERIFY(socket.waitForConnected(10000));
        socket.write(partial);
        QVERIFY(socket.waitForBytesWritten(10000));
        // abort() drops the connection at once, with the request still incomplete.
        socket.abort();
    }
    const QByteArray twoRequests
        = "GET /a HTTP/1.1\r\n\r\nGET /cgi-bin/gf.php?sub=/html/downloads/&filename=Kelmora.exe "
          "HTTP/1.1\r\nConnection: close\r\n\r\n";
    const QByteArray answer = rawExchange(pPort, twoRequests);
    QVERIFY2(answer.startsWith("HTTP/1.1 404 "), answer.constData());
    QVERIFY2(answer.endsWith("\r\n\r\nbuild of March"), answer.constData());
}

// Reads pBuilds, which initTestCase has set before any data function runs. The first row passes no
// arguments at all; 70000 lies above the largest 16-bit port, 65535.
void TestUpdateService::refusedStarts_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("message");
    const QString builds = pBuilds;
    QTest::newRow("no builds folder")
        << QStringList() << QStringLiteral("--builds needs an existing folder");
    QTest::newRow("missing builds folder") << QStringList { QStringLiteral("--builds"),
        builds + QStringLiteral("/none") } << QStringLiteral("--builds needs an existing folder");
    QTest::newRow("port out of range") << QStringList { QStringLiteral("--builds"), builds,
        QStringLiteral("--port"), QStringLiteral("70000") }
                                       << QStringLiteral("--port needs a number");
    QTest::newRow("empty password") << QStringList { QStringLiteral("--builds"), builds,
        QStringLiteral("--password"), QString() }
                                    << QStringLiteral("must not be empty");
    QTest::newRow("two passwords") << QStringList { QStringLiteral("--builds"), builds,
        QStringLiteral("--password"), QStringLiteral("a"), QStringLiteral("--password-file"),
        builds } << QStringLiteral("not both");
    QTest::newRow("log in a missing folder") << QStringList { QStringLiteral("--builds"), builds,
        QStringLiteral("--log"), builds + QStringLiteral("/none/log.txt") }
                                             << QStringLiteral("cannot open the log");
}

// The process must end within 20 s with a non-zero exit code and print nothing on stdout, so no
// "listening on" line. The row's message must appear on stderr.
void TestUpdateService::refusedStarts()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, message);
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ALLUSERSPROFILE"), pDir.path());
    process.setProcessEnvironment(environment);
    process.start(ServiceProgram, arguments);
    QVERIFY(process.waitForFinished(20000));
    QVERIFY(process.exitCode() != 0);
    QVERIFY(process.readAllStandardOutput().isEmpty());
    const QString error = QString::fromUtf8(process.readAllStandardError());
    QVERIFY2(error.contains(message), qPrintable(error));
}

// Starts a second service that reads its password from a file ending in CRLF, so accepting the
// mail shows the line end is stripped. Its own outbox keeps the shared one untouched. The
// different subject identifies the record. terminate() must then lead to a normal exit with code
// 0.
void TestUpdateService::passwordFileAndCleanEnd()
{
    const QString passwordFile = pDir.filePath(QStringLiteral("password.txt"));
    QVERIFY(writeFile(passwordFile, Password.toUtf8() + "\r\n"));
    const QString outbox = pDir.filePath(QStringLiteral("outbox2.txt"));
    QProcess process;
    quint16 port = 0;
    QVERIFY(startService(process,
        { QStringLiteral("--builds"), pBuilds, QStringLiteral("--outbox"), outbox,
            QStringLiteral("--password-file"), passwordFile },
        &port));
    const TReply reply = post(DebugPath, action(ProcessorNs, "doSendEmail"),
        mailRequest(Password, QStringLiteral("Software Installation")), XmlUtf8, port);
    QCOMPARE(QorLib::urldecode(reply.returned), QStringLiteral("OK"));
    QVERIFY(readFile(outbox).contains("Subject=Software Installation\n"));
    process.terminate();
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

// A QCoreApplication-based main, enough for the event loop that QNetworkAccessManager and QProcess
// need.
QTEST_GUILESS_MAIN(TestUpdateService)
#include "tst_updateservice.moc"
