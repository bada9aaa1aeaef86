// What the client puts on the wire for the operations of both interfaces, read back strictly as a
// service would, and the operation tables that decide it.
#include "installer/soap/iprocessor.h"
#include "installer/soap/isimple_processor.h"
#include "tst_soapserver.h"

#include <QXmlStreamReader>
#include <QtTest>

#include <functional>

using namespace Qt::StringLiterals;

using TCall = std::function<QString(const QString &url)>;
// Registers the std::function type so a QTest data column can carry the call to make.
Q_DECLARE_METATYPE(TCall)

namespace {

// A request must use the SOAP 1.1 envelope and encoding namespaces, with xsi and xsd types.
const QString EnvNS = QStringLiteral("http://schemas.xmlsoap.org/soap/envelope/");
const QString EncNS = QStringLiteral("http://schemas.xmlsoap.org/soap/encoding/");
const QString XsdNS = QStringLiteral("http://www.w3.org/2001/XMLSchema");
const QString XsiNS = QStringLiteral("http://www.w3.org/2001/XMLSchema-instance");
// The namespace each interface's operation element must carry. request compares it with the row's
// ns column.
const QString ProcessorNS = QStringLiteral("urn:ProcessorIntf-IProcessor");
const QString SimpleNS = QStringLiteral("urn:Simple_ProcessorIntf-ISimple_Processor");

// The call as a service reads it: operation element, then each argument's name and text.
struct TReadCall {
    // Namespace URI of the element found first inside Body.
    QString operationNS;
    QString operation;
    // The encodingStyle attribute in the envelope namespace on the operation element, empty when
    // absent.
    QString encodingStyle;
    // Parallel lists: names[i] is the local name of the i-th argument and texts[i] its text.
    QStringList names;
    QStringList texts;
    // Empty when the body passed every check, otherwise the first problem found.
    QString error;
};

// Reads the next start element, failing on anything but whitespace before it.
bool nextelement(QXmlStreamReader &r, TReadCall &call)
{
    // Comments and processing instructions pass silently, whitespace is allowed, and any other
    // text fails.
    while (!r.atEnd()) {
        r.readNext();
        if (r.isStartElement())
            return true;
        if (r.isCharacters() && !r.isWhitespace()) {
            call.error = QStringLiteral("text outside the arguments");
            return false;
        }
    }
    // Reached when the document ended or the reader failed before another start element.
    call.error = QStringLiteral("ended early: ") + r.errorString();
    return false;
}

// Each argument: unqualified, typed xsd:string, text only.
bool readarguments(QXmlStreamReader &r, QMap<QString, QString> prefixes, TReadCall &call)
{
    // readNextStartElement returns false at the operation element's end tag, so only its direct
    // children are read.
    while (r.readNextStartElement()) {
        // prefixes is a copy, so declarations met here never reach the caller's map.
        for (const auto &decl : r.namespaceDeclarations())
            prefixes.insert(decl.prefix().toString(), decl.namespaceUri().toString());
        // xsi:type is looked up by namespace URI, so any prefix bound to that URI works.
        const QString type = r.attributes().value(XsiNS, QStringLiteral("type")).toString();
        const qsizetype colon = type.indexOf(QLatin1Char(':'));
        // The type's prefix is resolved through the declarations seen so far. For example,
        // "xsd:string" passes only if xsd is bound to XsdNS, and a namespaced argument fails even
        // when its type is right.
        if (!r.namespaceUri().isEmpty() || colon < 0 || prefixes.value(type.left(colon)) != XsdNS
            || type.mid(colon + 1) != QLatin1String("string")) {
            call.error = QStringLiteral("argument ") + r.qualifiedName().toString()
                + QStringLiteral(" of type ") + type;
            return false;
        }
        call.names.append(r.name().toString());
        // A child element inside an argument sets a reader error, which ends the loop and the
        // result.
        call.texts.append(r.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement));
    }
    // True only if the loop ended at the operation's end tag without a reader error.
    return !r.hasError();
}

TReadCall readcall(const QByteArray &body)
{
    TReadCall call;
    // The declaration must be the very first bytes, so a byte-order mark or leading whitespace
    // fails.
    if (!body.startsWith("<?xml")) {
        call.error = QStringLiteral("no XML declaration");
        return call;
    }
    QXmlStreamReader r(body);
    QMap<QString, QString> prefixes;
    // Moves to the next start element, records its namespace declarations and requires the given
    // name and namespace.
    const auto expect = [&](const QString &ns, const QString &name) {
        if (!nextelement(r, call))
            return false;
        for (const auto &decl : r.namespaceDeclarations())
            prefixes.insert(decl.prefix().toString(), decl.namespaceUri().toString());
        if (r.namespaceUri() == ns && r.name() == name)
            return true;
        call.error = QStringLiteral("unexpected ") + r.qualifiedName().toString();
        return false;
    };
    // Envelope, then Body, then the operation, with nothing in between. A Header element would be
    // reported as unexpected.
    if (!expect(EnvNS, QStringLiteral("Envelope")) || !expect(EnvNS, QStringLiteral("Body"))
        || !nextelement(r, call))
        return call;
    call.operationNS = r.namespaceUri().toString();
    call.operation = r.name().toString();
    call.encodingStyle = r.attributes().value(EnvNS, QStringLiteral("encodingStyle")).toString();
    // readarguments leaves no message when the reader itself failed, so the reader's text is used.
    if (!readarguments(r, prefixes, call) && call.error.isEmpty())
        call.error = r.errorString();
    // Nothing but the closing tags may follow.
    while (call.error.isEmpty() && !r.atEnd()) {
        // Stops at the first extra start element. End tags and whitespace pass.
        r.readNext();
        if (r.isStartElement())
            call.error = QStringLiteral("a second element in the body");
    }
    // Catches a malformed tail, such as a missing closing tag.
    if (call.error.isEmpty() && r.hasError())
        call.error = r.errorString();
    return call;
}

} // namespace

// Checks request bodies and headers against what a service would accept, and the operation tables
// behind them.
class TestSoapRequests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void request_data();
    void request();
    void operationTable_data();
    void operationTable();
    void contentTypeWithoutUtf8Flag();
    void textXmlCannotCarry();

private:
    QTemporaryDir pHome;
};

void TestSoapRequests::initTestCase()
{
    QVERIFY(pHome.isValid());
    // The factories read the user's proxy settings: the user's folders lie inside the test.
    qputenv("HOME", QFile::encodeName(pHome.path()));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(pHome.filePath(QStringLiteral("Documents"))));
}

void TestSoapRequests::request_data()
{
    QTest::addColumn<TCall>("call");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("ns");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QStringList>("texts");

    // XML specials, both quote kinds, non-ASCII and one character outside the BMP, which QString
    // holds as a surrogate pair, all must come back unchanged.
    const QString hard = QStringLiteral("a < b & c > d \"q\" 'a' Grüße € \U0001F600");
    // Each row's call returns the client's result, which request compares with the scripted
    // "done".
    QTest::newRow("IProcessor doGetFileData") << TCall([hard](const QString &url) {
        return GetIProcessor(false, url)->doGetFileData(hard);
    }) << "urn:ProcessorIntf-IProcessor#doGetFileData"
                                              << ProcessorNS << "doGetFileData"
                                              << QStringList { u"Value"_s } << QStringList { hard };
    QTest::newRow("ISimple_Processor doGetFileData")
        << TCall([](const QString &url) {
               return GetISimple_Processor(false, url)->doGetFileData(QStringLiteral("pc=1"));
           })
        << "urn:Simple_ProcessorIntf-ISimple_Processor#doGetFileData" << SimpleNS << "doGetFileData"
        << QStringList { u"Value"_s } << QStringList { u"pc=1"_s };
    // doGetWIP names its argument "value" in lower case, unlike most operations.
    QTest::newRow("IProcessor doGetWIP, lower-case value")
        << TCall([](const QString &url) { return GetIProcessor(false, url)->doGetWIP(u"w1"_s); })
        << "urn:ProcessorIntf-IProcessor#doGetWIP" << ProcessorNS << "doGetWIP"
        << QStringList { u"value"_s } << QStringList { u"w1"_s };
    QTest::newRow("ISimple_Processor doGetTrackB2BString, lower-case value")
        << TCall([](const QString &url) {
               return GetISimple_Processor(false, url)->doGetTrackB2BString(u"t"_s);
           })
        << "urn:Simple_ProcessorIntf-ISimple_Processor#doGetTrackB2BString" << SimpleNS
        << "doGetTrackB2BString" << QStringList { u"value"_s } << QStringList { u"t"_s };
    // The three arguments must appear in this order.
    QTest::newRow("IProcessor doInsertOrderWithAuth keeps its order")
        << TCall([](const QString &url) {
               return GetIProcessor(false, url)
                   ->doInsertOrderWithAuth(u"anna"_s, u"pw&1"_s, u"<order/>"_s);
           })
        << "urn:ProcessorIntf-IProcessor#doInsertOrderWithAuth" << ProcessorNS
        << "doInsertOrderWithAuth" << QStringList { u"aUser"_s, u"aPass"_s, u"Value"_s }
        << QStringList { u"anna"_s, u"pw&1"_s, u"<order/>"_s };
    // An operation without arguments is sent as an empty operation element.
    QTest::newRow("IProcessor Acknowledge, no arguments")
        << TCall([](const QString &url) { return GetIProcessor(false, url)->Acknowledge(); })
        << "urn:ProcessorIntf-IProcessor#Acknowledge" << ProcessorNS << "Acknowledge"
        << QStringList() << QStringList();
    QTest::newRow("ISimple_Processor defaultAction, no arguments")
        << TCall(
               [](const QString &url) { return GetISimple_Processor(false, url)->defaultAction(); })
        << "urn:Simple_ProcessorIntf-ISimple_Processor#defaultAction" << SimpleNS << "defaultAction"
        << QStringList() << QStringList();
    // doGetConvVersion takes Value on IProcessor but nothing on ISimple_Processor.
    QTest::newRow("IProcessor doGetConvVersion takes Value")
        << TCall([](const QString &url) {
               return GetIProcessor(false, url)->doGetConvVersion(u"x"_s);
           })
        << "urn:ProcessorIntf-IProcessor#doGetConvVersion" << ProcessorNS << "doGetConvVersion"
        << QStringList { u"Value"_s } << QStringList { u"x"_s };
    QTest::newRow("ISimple_Processor doGetConvVersion takes none")
        << TCall([](const QString &url) {
               return GetISimple_Processor(false, url)->doGetConvVersion();
           })
        << "urn:Simple_ProcessorIntf-ISimple_Processor#doGetConvVersion" << SimpleNS
        << "doGetConvVersion" << QStringList() << QStringList();
    // Mail text keeps its line ends: a bare CR would be lost to XML's line-end rule.
    const QString mail = QStringLiteral("line one\r\nline two\rthree\n\ttabbed  ");
    QTest::newRow("IProcessor doSendEmail, line ends and blanks")
        << TCall(
               [mail](const QString &url) { return GetIProcessor(false, url)->doSendEmail(mail); })
        << "urn:ProcessorIntf-IProcessor#doSendEmail" << ProcessorNS << "doSendEmail"
        << QStringList { u"Value"_s } << QStringList { mail };
    // An empty text still sends the Value element, which is read back as empty.
    QTest::newRow("IProcessor doSendEmail, empty text")
        << TCall(
               [](const QString &url) { return GetIProcessor(false, url)->doSendEmail(QString()); })
        << "urn:ProcessorIntf-IProcessor#doSendEmail" << ProcessorNS << "doSendEmail"
        << QStringList { u"Value"_s } << QStringList { QString() };
}

void TestSoapRequests::request()
{
    QFETCH(TCall, call);
    QFETCH(QString, action);
    QFETCH(QString, ns);
    QFETCH(QString, operation);
    QFETCH(QStringList, names);
    QFETCH(QStringList, texts);

    // The reply answers under the row's operation name.
    TSoapScriptedServer server(
        { TSoapScriptedServer::xml(soapreturn(operation.toUtf8(), "done")) });
    QCOMPARE(call(server.url()), QStringLiteral("done"));
    // Exactly one request per call.
    QCOMPARE(server.requests.size(), 1);
    const TCapturedRequest request(server.requests.first());
    QCOMPARE(request.method, QByteArray("POST"));
    // Both interfaces post to the same target, including the ISimple_Processor rows.
    QCOMPARE(request.target, QByteArray("/soap/IProcessor"));
    // The SOAPAction value is quoted, and header names are looked up in lower case.
    QCOMPARE(request.headers.value("soapaction"), '"' + action.toUtf8() + '"');
    // Factory-built clients send the charset. Compare contentTypeWithoutUtf8Flag, where the bare
    // transport does not.
    QCOMPARE(request.headers.value("content-type"), QByteArray("text/xml; charset=utf-8"));

    const TReadCall read = readcall(request.body);
    // On failure the body is printed beside the reason.
    QVERIFY2(read.error.isEmpty(),
        qPrintable(read.error + QLatin1Char('\n') + QString::fromUtf8(request.body)));
    QCOMPARE(read.operationNS, ns);
    QCOMPARE(read.operation, operation);
    // The operation element must declare SOAP encoding.
    QCOMPARE(read.encodingStyle, EncNS);
    QCOMPARE(read.names, names);
    QCOMPARE(read.texts, texts);
}

// The operations whose place or shape differs between the interfaces, as the service lists them.
void TestSoapRequests::operationTable_data()
{
    QTest::addColumn<bool>("simple");
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("slot");
    QTest::addColumn<QStringList>("names");
    // Whether the operation's result is an attachment rather than text.
    QTest::addColumn<bool>("attachment");

    const QStringList value { u"Value"_s };
    // Slots are positions in the interface's operation list, starting at 0.
    QTest::newRow("IProcessor first") << false << "Acknowledge" << 0 << QStringList() << false;
    QTest::newRow("IProcessor auth") << false << "doInsertOrderWithAuth" << 5
                                     << QStringList { u"aUser"_s, u"aPass"_s, u"Value"_s } << false;
    QTest::newRow("IProcessor first attachment") << false << "doGetLensdata" << 9 << value << true;
    QTest::newRow("IProcessor dogetTrackdata") << false << "dogetTrackdata" << 16 << value << true;
    QTest::newRow("IProcessor doGetConvVersion")
        << false << "doGetConvVersion" << 22 << value << false;
    QTest::newRow("IProcessor doGetCommunity")
        << false << "doGetCommunity" << 25 << QStringList() << false;
    QTest::newRow("IProcessor doDownloadOrderfile")
        << false << "doDownloadOrderfile" << 53 << value << true;
    QTest::newRow("IProcessor doGetOPCfile") << false << "doGetOPCfile" << 62 << value << true;
    QTest::newRow("IProcessor doGetFileData") << false << "doGetFileData" << 64 << value << false;
    QTest::newRow("IProcessor doGetFile") << false << "doGetFile" << 65 << value << true;
    QTest::newRow("IProcessor doSendEmail") << false << "doSendEmail" << 77 << value << false;
    QTest::newRow("IProcessor doGetWIP")
        << false << "doGetWIP" << 87 << QStringList { u"value"_s } << false;
    QTest::newRow("IProcessor last") << false << "doGetAvailability" << 91 << value << false;
    QTest::newRow("ISimple defaultAction")
        << true << "defaultAction" << 2 << QStringList() << false;
    QTest::newRow("ISimple auth") << true << "doInsertOrderWithAuth" << 6
                                  << QStringList { u"aUser"_s, u"aPass"_s, u"Value"_s } << false;
    QTest::newRow("ISimple doGetConvVersion")
        << true << "doGetConvVersion" << 15 << QStringList() << false;
    QTest::newRow("ISimple doGetAllVersion") << true << "doGetAllVersion" << 18 << value << false;
    QTest::newRow("ISimple doGetTrackB2BString")
        << true << "doGetTrackB2BString" << 29 << QStringList { u"value"_s } << false;
    QTest::newRow("ISimple doGetFileData") << true << "doGetFileData" << 55 << value << false;
    QTest::newRow("ISimple doSendEmail") << true << "doSendEmail" << 67 << value << false;
    QTest::newRow("ISimple last") << true << "doGetAvailability" << 78 << value << false;
}

void TestSoapRequests::operationTable()
{
    QFETCH(bool, simple);
    QFETCH(QString, operation);
    QFETCH(int, slot);
    QFETCH(QStringList, names);
    QFETCH(bool, attachment);

    const TSoapInterfaceInfo &info = simple ? ISimple_Processor::Info() : IProcessor::Info();
    // 92 and 79 operations. The "last" rows use 91 and 78, the final index of each table.
    QCOMPARE(int(info.Operations.size()), simple ? 79 : 92);
    const TSoapOperation &op = info.Operations.at(size_t(slot));
    QCOMPARE(op.Name, operation);
    QCOMPARE(op.ArgNames, names);
    // The result kind decides whether a reply is read as text or as an attachment.
    QCOMPARE(op.Result == TSoapResultKind::Attachment, attachment);
    // Each name once: a slot is found by its name.
    int same = 0;
    for (const TSoapOperation &other : info.Operations)
        same += other.Name == operation;
    QCOMPARE(same, 1);
}

void TestSoapRequests::contentTypeWithoutUtf8Flag()
{
    // The reply is scripted under Getversion's operation name.
    TSoapScriptedServer server({ TSoapScriptedServer::xml(soapreturn("Getversion", "7")) });
    auto rio = std::make_shared<THTTPRIO>();
    rio->URL = server.url();
    // Built on a bare transport rather than by a factory. This is the case that sends no charset.
    IProcessor processor(rio);
    QCOMPARE(processor.Getversion(), QStringLiteral("7"));
    // requests.value(0) yields an empty capture when nothing arrived, so the comparison fails
    // rather than crashing.
    QCOMPARE(TCapturedRequest(server.requests.value(0)).headers.value("content-type"),
        QByteArray("text/xml"));
}

// A control character cannot be written in XML 1.0: refused before anything is sent.
void TestSoapRequests::textXmlCannotCarry()
{
    TSoapScriptedServer server({ TSoapScriptedServer::xml(soapreturn("doSendEmail", "sent")) });
    const IProcessorRef processor = GetIProcessor(false, server.url());
    // A BEL control character and a lone high surrogate followed by text. XML 1.0 can carry
    // neither.
    for (const QString &text : { QStringLiteral("bell \a"), QString(QChar(0xD800)) + u"lone"_s }) {
        try {
            processor->doSendEmail(text);
            QFAIL("sent text XML cannot carry");
        } catch (const ESOAPError &e) {
            // The message names both the argument and the operation.
            QVERIFY2(e.Message().contains(QLatin1String("Value of doSendEmail")),
                qPrintable(e.Message()));
        }
    }
    // The text was refused before anything reached the server.
    QVERIFY(server.requests.isEmpty());
}

QTEST_GUILESS_MAIN(TestSoapRequests)
#include "tst_soaprequests.moc"
