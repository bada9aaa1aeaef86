// How the client reads what the service answers: results, faults, failures of every kind and
// multipart attachment replies, from a scripted stand-in that also misbehaves.
#include "installer/soap/iprocessor.h"
#include "installer/soap/isimple_processor.h"
#include "installer/soap/soapmime.h"
#include "tst_soapserver.h"

#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

// Expected result of a stringReply row. Each value matches one catch handler in stringReply, and
// Result means the call must return normally with the expected text.
enum TOutcome { Result, Error, Fault, TypedFault };

// Namespace declaration for the IProcessor operation element, needed where a row writes the
// response element by hand instead of through soapresponse.
const QByteArray ProcessorNSDecl = "xmlns:NS1=\"urn:ProcessorIntf-IProcessor\"";

// Builds a SOAP 1.1 fault envelope. The detail is inserted verbatim after faultstring, so an empty
// detail gives a fault with only code and text, and a non-empty one must be a complete detail
// element.
QByteArray fault(const QByteArray &code, const QByteArray &text, const QByteArray &detail)
{
    return soapenvelope("<SOAP-ENV:Fault><faultcode>" + code + "</faultcode><faultstring>" + text
        + "</faultstring>" + detail + "</SOAP-ENV:Fault>");
}

// An attachment reply: the envelope as root part, the file as a second one.
QByteArray related(const QByteArray &boundary, const QByteArray &envelope, const QByteArray &file,
    const QByteArray &fileHeaders = "Content-Type: application/octet-stream\r\n"
                                    "Content-ID: <file1@kelmora>\r\n")
{
    // The CRLF before each delimiter belongs to the delimiter, not to the part, so the file bytes
    // end exactly where the next "--" boundary starts. With boundary b=1 the reply ends in
    // "\r\n--b=1--\r\n", the nine bytes after the file that the missing-closing-boundary row chops
    // off.
    return "--" + boundary
        + "\r\nContent-Type: text/xml; charset=utf-8\r\nContent-ID: <root>\r\n\r\n" + envelope
        + "\r\n--" + boundary + "\r\n" + fileHeaders + "\r\n" + file + "\r\n--" + boundary
        + "--\r\n";
}

// doGetFile result that points by cid to the Content-ID which related gives the file part by
// default, written without the angle brackets the header uses.
QByteArray attachmentreturn()
{
    return soapresponse("doGetFile", "<return href=\"cid:file1@kelmora\"/>");
}

} // namespace

// Data-driven checks of how replies are read. The network rows run through a scripted server, and
// the multipart and parameter rows call the MIME helpers directly.
class TestSoapReplies : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void stringReply_data();
    void stringReply();
    void refusedConnectionNamesTheEndpoint();
    void attachmentReply_data();
    void attachmentReply();
    void splitMultipart_data();
    void splitMultipart();
    void mimeParameter_data();
    void mimeParameter();

private:
    // Temporary folder used as the user's home. It lives as long as the test object, so the
    // environment set in initTestCase points at an existing folder for every test.
    QTemporaryDir pHome;
};

void TestSoapReplies::initTestCase()
{
    // If the folder could not be made, HOME would point at nothing, so the whole case stops here.
    QVERIFY(pHome.isValid());
    // The factories read the user's proxy settings: the user's folders lie inside the test.
    qputenv("HOME", QFile::encodeName(pHome.path()));
    // Only the environment names this folder. It is not created here.
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(pHome.filePath(QStringLiteral("Documents"))));
}

void TestSoapReplies::stringReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("expected"); // the result, or a part of the error message
    // Expected fault code, left empty for results and plain errors.
    QTest::addColumn<QString>("faultCode");

    // Wraps a body as an XML reply with the default status. Rows that need another status or
    // content type call xml with a status, or http, directly.
    const auto ok = [](const QByteArray &body) { return TSoapScriptedServer::xml(body); };
    QTest::newRow("plain return") << ok(soapreturn("doGetFileData", "1.4.2;Kelmora.exe"))
                                  << int(Result) << u"1.4.2;Kelmora.exe"_s << QString();
    QTest::newRow("return under another name")
        << ok(soapresponse("doGetFileData", "<Result xsi:type=\"xsd:string\">r</Result>"))
        << int(Result) << u"r"_s << QString();
    // A nil element and an empty one both must read as an empty result, not as an error.
    QTest::newRow("nil") << ok(soapresponse("doGetFileData", "<return xsi:nil=\"true\"/>"))
                         << int(Result) << QString() << QString();
    QTest::newRow("empty element")
        << ok(soapresponse("doGetFileData", "<return/>")) << int(Result) << QString() << QString();
    // Named entities, numeric references for CR and LF, UTF-8 text and CDATA must all be resolved.
    // The CDATA content comes back as the text "<x/>", not as an element.
    QTest::newRow("entities, CDATA and non-ASCII")
        << ok(soapreturn("doGetFileData",
               "a &lt; b &amp;&amp; c &gt; d &#13;&#10;Gr\xc3\xbc\xc3\x9f"
               "e \xe2\x82\xac<![CDATA[<x/>]]>"))
        << int(Result) << u"a < b && c > d \r\nGrüße €<x/>"_s << QString();
    // The return element refers by href "#1" to an element with id 1 that is placed after the
    // response inside the Body. The client must follow the reference and read that element's text.
    QTest::newRow("multi-reference result")
        << ok(soapresponse("doGetFileData", "<return href=\"#1\"/>")
                   .replace("</SOAP-ENV:Body>",
                       "<NS2:s id=\"1\" xmlns:NS2=\"urn:x\" xsi:type=\"xsd:string\">by ref</NS2:s>"
                       "</SOAP-ENV:Body>"))
        << int(Result) << u"by ref"_s << QString();
    // Fault text is unescaped like a result, so "&amp;" arrives as "&", and the code comes from
    // faultcode.
    QTest::newRow("generic fault, HTTP 500")
        << TSoapScriptedServer::xml(fault("SOAP-ENV:Server", "Database &amp; mail down", ""), 500)
        << int(Fault) << u"Database & mail down"_s << u"SOAP-ENV:Server"_s;
    // A detail holding the service's exception type in its namespace must raise the typed
    // exception. The message still comes from faultstring, and stringReply also checks FaultType.
    QTest::newRow("typed service fault")
        << TSoapScriptedServer::xml(fault("SOAP-ENV:Server", "Unknown program",
                                        "<detail><NS2:qorSimple_ProcessorException "
                                        "xmlns:NS2=\"urn:Simple_ProcessorIntf\" id=\"1\" "
                                        "xsi:type=\"NS2:qorSimple_ProcessorException\"/></detail>"),
               500)
        << int(TypedFault) << u"Unknown program"_s << u"SOAP-ENV:Server"_s;
    // No xsi:type attribute here. The element's own name and namespace are enough to make the
    // fault typed, and its text "why" does not replace the faultstring message.
    QTest::newRow("typed by element name only")
        << TSoapScriptedServer::xml(fault("SOAP-ENV:Client", "Bad value",
                                        "<detail><e:qorSimple_ProcessorException "
                                        "xmlns:e=\"urn:Simple_ProcessorIntf\">why</e:"
                                        "qorSimple_ProcessorException></detail>"),
               500)
        << int(TypedFault) << u"Bad value"_s << u"SOAP-ENV:Client"_s;
    // The same local name under another namespace URI must not count as the typed fault, so this
    // row falls back to the generic fault.
    QTest::newRow("same type name, another namespace") << TSoapScriptedServer::xml(
        fault("SOAP-ENV:Server", "Other",
            "<detail><o:qorSimple_ProcessorException xmlns:o=\"urn:other\"/>"
            "</detail>"),
        500) << int(Fault) << u"Other"_s << u"SOAP-ENV:Server"_s;
    // A fault is recognised by its content even when the status is 200.
    QTest::newRow("fault with status 200") << ok(fault("SOAP-ENV:Server", "Late", "")) << int(Fault)
                                           << u"Late"_s << u"SOAP-ENV:Server"_s;
    // A 500 status without a fault envelope is an error that names the status.
    QTest::newRow("HTTP 500 without fault")
        << TSoapScriptedServer::http(500, "text/html", "<html>oops</html>") << int(Error)
        << u"answered HTTP 500"_s << QString();
    QTest::newRow("HTTP 404") << TSoapScriptedServer::http(404, "text/plain", "no") << int(Error)
                              << u"answered HTTP 404"_s << QString();
    // A body that is not XML is rejected even with status 200.
    QTest::newRow("not XML") << TSoapScriptedServer::http(200, "text/plain", "Hello") << int(Error)
                             << u"is not a SOAP message"_s << QString();
    QTest::newRow("XML but no envelope") << ok("<?xml version=\"1.0\"?><html/>") << int(Error)
                                         << u"not a SOAP 1.1 envelope"_s << QString();
    // A SOAP 1.2 envelope namespace is refused with the same message as a document without an
    // envelope.
    QTest::newRow("SOAP 1.2 envelope") << ok(
        "<e:Envelope xmlns:e=\"http://www.w3.org/2003/05/soap-envelope\"><e:Body/></e:Envelope>")
                                       << int(Error) << u"not a SOAP 1.1 envelope"_s << QString();
    // An envelope whose Body has no element.
    QTest::newRow("empty body") << ok(soapenvelope("")) << int(Error) << u"has no body"_s
                                << QString();
    // The response element is present but has no child that could be the result.
    QTest::newRow("response without result")
        << ok(soapenvelope("<NS1:doGetFileDataResponse " + ProcessorNSDecl + "/>")) << int(Error)
        << u"holds no result of doGetFileData"_s << QString();
    // A DOCTYPE is refused even though its entity would resolve. mid(21) drops the first 21
    // characters of soapreturn's output, the length of the declaration written at the front here,
    // so this row's declaration stays first.
    QTest::newRow("document type declaration")
        << ok("<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY a \"aaaa\">]>"
               + soapreturn("doGetFileData", "&a;").mid(21))
        << int(Error) << u"document type declaration"_s << QString();
    // The reference points at id 9, and no element carries that id.
    QTest::newRow("multi-reference to nothing")
        << ok(soapresponse("doGetFileData", "<return href=\"#9\"/>")) << int(Error)
        << u"refers to a missing element #9"_s << QString();
    // A cid reference is an attachment, and doGetFileData expects text.
    QTest::newRow("attachment where text was expected")
        << ok(soapresponse("doGetFileData", "<return href=\"cid:x\"/>")) << int(Error)
        << u"where a text was expected"_s << QString();
    // One hundred nested elements inside the result must exceed the reader's depth limit rather
    // than be read.
    QTest::newRow("nested too deeply") << ok(soapresponse(
        "doGetFileData", QByteArray("<a>").repeated(100) + QByteArray("</a>").repeated(100)))
                                       << int(Error) << u"nested too deeply"_s << QString();
    // Cut off after the status: never read as a shorter result.
    QTest::newRow("body cut off") << QByteArray(
        "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 4000\r\n\r\n"
        + soapreturn("doGetFileData", "partial").left(200))
                                  << int(Error) << u"was cut off"_s << QString();
    // The expected text stops at the port, because the server picks its port at run time.
    QTest::newRow("dropped connection")
        << QByteArray("close") << int(Error) << u"Cannot reach the service at http://127.0.0.1:"_s
        << QString();
    // An empty script entry gets no answer. The message quotes the 300 ms Timeout that stringReply
    // sets, so changing that Timeout changes this row.
    QTest::newRow("silence past the time-out")
        << QByteArray() << int(Error) << u"did not answer within 300 ms"_s << QString();
}

void TestSoapReplies::stringReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(int, outcome);
    QFETCH(QString, expected);
    QFETCH(QString, faultCode);

    // One scripted reply, for the single call this test makes.
    TSoapScriptedServer server({ reply });
    // The transport is built by hand so that Timeout can be set. A short time-out keeps the
    // silence row quick.
    auto rio = std::make_shared<THTTPRIO>();
    rio->URL = server.url();
    rio->Timeout = 300;
    const IProcessorRef processor = std::make_shared<IProcessor>(rio);
    // Handlers are tried in order, so the typed fault comes before the generic fault and both come
    // before the general error. Otherwise an earlier, more general handler would take them.
    try {
        const QString result = processor->doGetFileData(u"pc=1"_s);
        // A row that expects an exception fails here if the call returns instead.
        QCOMPARE(int(Result), outcome);
        QCOMPARE(result, expected);
    } catch (const qorSimple_ProcessorException &e) {
        QCOMPARE(int(TypedFault), outcome);
        QCOMPARE(e.Message(), expected);
        QCOMPARE(e.FaultCode(), faultCode);
        // The typed exception reports the service's type name as its fault type.
        QCOMPARE(e.FaultType(), qorSimple_ProcessorException::TypeName());
    } catch (const ESOAPFault &e) {
        QCOMPARE(int(Fault), outcome);
        QCOMPARE(e.Message(), expected);
        QCOMPARE(e.FaultCode(), faultCode);
    } catch (const ESOAPError &e) {
        QCOMPARE(int(Error), outcome);
        // Errors are matched by substring, because their messages carry run-time parts such as the
        // URL and port.
        QVERIFY2(e.Message().contains(expected), qPrintable(e.Message()));
        // what() must give the same text as Message.
        QCOMPARE(QString::fromStdString(e.what()), e.Message());
    }
}

void TestSoapReplies::refusedConnectionNamesTheEndpoint()
{
    // Binding to any free port and closing it at once gives a local port with nothing listening,
    // so the connection is refused.
    QTcpServer closed;
    QVERIFY(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const QString url = u"http://127.0.0.1:%1/soap/ISimple_Processor"_s.arg(port);
    try {
        // Acknowledge serves only as a call that needs the service. The factory takes the address,
        // with false and null for its other arguments.
        GetISimple_Processor(false, url, nullptr, nullptr)->Acknowledge();
        // Reached only if the call returned without throwing.
        QFAIL("a call without a service succeeded");
    } catch (const ESOAPError &e) {
        // The message is the fixed prefix, then the exact URL, then ": " and the network layer's
        // reason.
        QVERIFY2(e.Message().startsWith(u"Cannot reach the service at "_s + url + u": "_s),
            qPrintable(e.Message()));
        // The reason is matched case-insensitively, because its wording comes from the network
        // layer.
        QVERIFY2(e.Message().contains(u"refused"_s, Qt::CaseInsensitive), qPrintable(e.Message()));
    }
}

void TestSoapReplies::attachmentReply_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("content"); // or a part of the error message
    QTest::addColumn<QString>("partType"); // empty when the call fails

    // The explicit length 26 keeps the embedded zero byte, where a C-string length would stop. The
    // bytes also include a CRLF followed by a line that starts like a delimiter but names another
    // boundary, so only the real b=1 delimiter may end the part.
    const QByteArray file("MZ\x00\x01\r\n--notthe boundary\r\n\xff", 26);
    // The boundary b=1 contains "=", so it is quoted. start names the root part by its Content-ID,
    // angle brackets included.
    const QByteArray type
        = "multipart/related; type=\"text/xml\"; boundary=\"b=1\"; start=\"<root>\"";
    QTest::newRow("binary part") << type << related("b=1", attachmentreturn(), file) << file
                                 << u"application/octet-stream"_s;
    // The media type is capitalised, the boundary unquoted and start absent. The reply must still
    // be read.
    QTest::newRow("unquoted boundary, no start")
        << QByteArray("Multipart/Related; boundary=MIMEb; type=text/xml")
        << related("MIMEb", attachmentreturn(), "abc") << QByteArray("abc")
        << u"application/octet-stream"_s;
    // A base64 part is decoded, skipping the CRLF inside the encoded text, and its own
    // Content-Type is reported.
    QTest::newRow("base64 part")
        << type
        << related("b=1", attachmentreturn(), "aGVs\r\nbG8=",
               "Content-Type: text/plain\r\nContent-Transfer-Encoding: base64\r\n"
               "Content-ID: <file1@kelmora>\r\n")
        << QByteArray("hello") << u"text/plain"_s;
    // An empty file part still counts as the attachment, with empty content.
    QTest::newRow("empty file") << type << related("b=1", attachmentreturn(), QByteArray())
                                << QByteArray() << u"application/octet-stream"_s;
    // The file part comes first and the root part second, joined by hand because related always
    // puts the root first.
    QByteArray rootSecond
        = "--b=1\r\nContent-Type: application/x-data\r\nContent-ID: <file1@kelmora>"
          "\r\n\r\nsecond-root\r\n--b=1\r\nContent-Type: text/xml\r\nContent-ID: "
          "<root>\r\n\r\n"
        + attachmentreturn() + "\r\n--b=1--";
    // The root must be chosen by the start parameter, not by position.
    QTest::newRow("root part named by start, not first")
        << type << rootSecond << QByteArray("second-root") << u"application/x-data"_s;
    // A nil result in plain XML succeeds with an empty attachment. The non-null empty partType
    // marks success without a part, which attachmentReply maps to an empty ContentId.
    QTest::newRow("nil result, plain XML")
        << QByteArray("text/xml") << soapresponse("doGetFile", "<return xsi:nil=\"true\"/>")
        << QByteArray() << u""_s;
    // chopped(9) removes "--b=1--\r\n" entirely, so the body ends right after the file with no
    // closing delimiter.
    QTest::newRow("missing closing boundary")
        << type << related("b=1", attachmentreturn(), file).chopped(9)
        << QByteArray("closing boundary") << QString();
    // Without a boundary parameter the body cannot be split, although it is well formed.
    QTest::newRow("no boundary parameter") << QByteArray("multipart/related; type=\"text/xml\"")
                                           << related("b=1", attachmentreturn(), "x")
                                           << QByteArray("boundary is missing") << QString();
    // The header says b=1 but the body is delimited by zz.
    QTest::newRow("boundary never occurs") << type << related("zz", attachmentreturn(), "x")
                                           << QByteArray("boundary never occurs") << QString();
    // No part carries the Content-ID that start names.
    QTest::newRow("start names no part")
        << QByteArray("multipart/related; boundary=b; start=\"<nope>\"")
        << related("b", attachmentreturn(), "x") << QByteArray("root part <nope> is missing")
        << QString();
    // The only non-root part has Content-ID other, so the cid reference in the result finds
    // nothing.
    QTest::newRow("referenced part missing")
        << type
        << related("b=1", attachmentreturn(), "x",
               "Content-Type: text/plain\r\nContent-ID: <other>\r\n")
        << QByteArray("lacks its attachment <file1@kelmora>") << QString();
    // An inline text result where doGetFile needs an attachment reference.
    QTest::newRow("plain text result, no attachment")
        << QByteArray("text/xml") << soapreturn("doGetFile", "inline")
        << QByteArray("carries no attachment") << QString();
}

void TestSoapReplies::attachmentReply()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, content);
    QFETCH(QString, partType);

    // Status 200 with the row's Content-Type, so only the body and that header decide the outcome.
    TSoapScriptedServer server({ TSoapScriptedServer::http(200, contentType, body) });
    // Built by the factory with its default settings, unlike stringReply's hand-made transport.
    const IProcessorRef processor = GetIProcessor(false, server.url(), nullptr, nullptr);
    try {
        const TSOAPAttachment attachment = processor->doGetFile(u"Kelmora.exe"_s);
        // A null partType means the row expects failure, so reaching this line is wrong.
        QVERIFY2(!partType.isNull(), "a broken reply was read");
        QCOMPARE(attachment.Content, content);
        QCOMPARE(attachment.ContentType, partType);
        QCOMPARE(attachment.ContentId, partType.isEmpty() ? QString() : u"file1@kelmora"_s);
    } catch (const ESOAPError &e) {
        // Success rows carry a non-null partType, so an exception there fails with its message
        // shown.
        QVERIFY2(partType.isNull(), qPrintable(e.Message()));
        // On failure the content column holds a fragment of the expected message.
        QVERIFY2(e.Message().contains(QString::fromUtf8(content)), qPrintable(e.Message()));
    }
}

// The multipart reader's edges, without the network.
void TestSoapReplies::splitMultipart_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("boundary");
    // An empty list means the body must be refused, so a success row needs at least one entry.
    QTest::addColumn<QList<QByteArray>>("contents"); // empty: the body is refused

    // The preamble before the first delimiter and the epilogue after the closing one are dropped.
    // The CRLF before each delimiter is not part of the content.
    QTest::newRow("preamble and epilogue")
        << QByteArray("ignored\r\n--b\r\n\r\none\r\n--b\r\n\r\ntwo\r\n--b--\r\nafter")
        << QByteArray("b") << QList<QByteArray> { "one", "two" };
    // Bare LF line ends are accepted, and the X-A header is skipped before the content.
    QTest::newRow("LF line ends") << QByteArray("--b\nX-A: 1\n\none\n--b--") << QByteArray("b")
                                  << QList<QByteArray> { "one" };
    // Spaces and tabs after the boundary, before the line end, are allowed.
    QTest::newRow("padding after a delimiter") << QByteArray("--b  \t\r\n\r\none\r\n--b--")
                                               << QByteArray("b") << QList<QByteArray> { "one" };
    // "--bb" starts with the boundary but is not followed by a line end, padding or "--", so it
    // stays inside the content.
    QTest::newRow("boundary as a prefix inside content")
        << QByteArray("--b\r\n\r\nx\r\n--bb\r\ny\r\n--b--") << QByteArray("b")
        << QList<QByteArray> { "x\r\n--bb\r\ny" };
    // A delimiter counts only at the start of a line.
    QTest::newRow("delimiter not at a line start")
        << QByteArray("--b\r\n\r\nx --b\r\n--b--") << QByteArray("b")
        << QList<QByteArray> { "x --b" };
    // {""} is one empty part, not the empty list that means refusal.
    QTest::newRow("empty content right after the headers")
        << QByteArray("--b\r\nA: 1\r\n\r\n--b--") << QByteArray("b") << QList<QByteArray> { "" };
    // Every row from here on must be refused, each cut off at a different point.
    QTest::newRow("body ends inside the headers")
        << QByteArray("--b\r\nContent-Type: x") << QByteArray("b") << QList<QByteArray>();
    QTest::newRow("body ends after the delimiter")
        << QByteArray("--b") << QByteArray("b") << QList<QByteArray>();
    QTest::newRow("body ends in a carriage return after the delimiter")
        << QByteArray("--b\r") << QByteArray("b") << QList<QByteArray>();
    QTest::newRow("only a closing delimiter")
        << QByteArray("--b--") << QByteArray("b") << QList<QByteArray>();
    QTest::newRow("content without an end")
        << QByteArray("--b\r\n\r\nabc") << QByteArray("b") << QList<QByteArray>();
    // An empty boundary is refused.
    QTest::newRow("empty boundary")
        << QByteArray("--\r\n\r\nx\r\n----") << QByteArray() << QList<QByteArray>();
    // 71 characters is one past the 70 allowed, so a body that otherwise splits cleanly is
    // refused.
    QTest::newRow("boundary over 70 characters")
        << QByteArray("--" + QByteArray(71, 'b') + "\r\n\r\nx\r\n--" + QByteArray(71, 'b') + "--")
        << QByteArray(71, 'b') << QList<QByteArray>();
    QTest::newRow("empty body") << QByteArray() << QByteArray("b") << QList<QByteArray>();
}

void TestSoapReplies::splitMultipart()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, boundary);
    QFETCH(QList<QByteArray>, contents);

    QList<TMimePart> parts;
    QString error;
    // Fills parts and error and reports success.
    const bool ok = SplitMultipart(body, boundary, parts, error);
    // Success exactly when the row lists contents.
    QCOMPARE(ok, !contents.isEmpty());
    // Error text is set exactly when the split fails.
    QCOMPARE(error.isEmpty(), ok);
    QList<QByteArray> got;
    for (const TMimePart &part : parts)
        got.append(part.Content);
    // Contents are compared only on success, so parts left behind by a failed split are not
    // checked.
    if (ok)
        QCOMPARE(got, contents);
}

void TestSoapReplies::mimeParameter_data()
{
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("value");

    QTest::newRow("quoted") << QByteArray("multipart/related; boundary=\"a b\"")
                            << QByteArray("boundary") << QByteArray("a b");
    QTest::newRow("name ignores case") << QByteArray("x/y; BOUNDARY=abc ; start=<r>")
                                       << QByteArray("boundary") << QByteArray("abc");
    // The semicolon and escaped quote inside start's quoted value must not end it, so the boundary
    // parameter after it is still found.
    QTest::newRow("semicolon and escape inside quotes")
        << QByteArray("x/y; start=\"<a;\\\"b>\"; boundary=q") << QByteArray("boundary")
        << QByteArray("q");
    // The backslash escape is removed from the returned value.
    QTest::newRow("quoted value with escape")
        << QByteArray("x/y; start=\"<a;\\\"b>\"") << QByteArray("start") << QByteArray("<a;\"b>");
    // An unclosed quote yields everything after it up to the end.
    QTest::newRow("unclosed quote")
        << QByteArray("x/y; boundary=\"abc") << QByteArray("boundary") << QByteArray("abc");
    // The last three rows must give an empty value.
    QTest::newRow("missing") << QByteArray("x/y; type=text/xml") << QByteArray("boundary")
                             << QByteArray();
    QTest::newRow("no parameters") << QByteArray("x/y") << QByteArray("boundary") << QByteArray();
    QTest::newRow("ends after the equals sign")
        << QByteArray("x/y; boundary=") << QByteArray("boundary") << QByteArray();
}

void TestSoapReplies::mimeParameter()
{
    QFETCH(QByteArray, header);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, value);
    // MimeParameter looks only at the parameters after the media type.
    QCOMPARE(MimeParameter(header, name), value);
}

QTEST_GUILESS_MAIN(TestSoapReplies)
#include "tst_soapreplies.moc"
