// Machine translation: the text's encoding in the request, reading the reply, and calls over
// verified TLS to a local endpoint that answers, fails or is not trusted.
#include "common/lib/platform/qoriniprofile.h"
#include "installer/langedit/translateu.h"
#include "tst_translateserver.h"

#include <QTemporaryDir>
#include <QTest>

using namespace Kelmora;

// Runs the pure functions encodetranslatetext and translationfromreply over data rows, and runs
// translatetext over TLS against an in-process TTranslateServer. The network tests need a CA made
// with openssl in initTestCase, and they skip when none could be made.
class TestTranslate : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void encodes_data();
    void encodes();
    void readsreply_data();
    void readsreply();
    void translates_data();
    void translates();
    void failures_data();
    void failures();
    void hostsetting();

private:
    // Holds the CA folders ("ca", and "other" made by failures) and is removed with the test
    // object.
    QTemporaryDir pDir;
    QorTest::TTestCA pCA;
    // Set only after the CA has been made and trusted; translates and failures skip while it is
    // false.
    bool pHaveCA = false;
};

void TestTranslate::initTestCase()
{
    QVERIFY(pDir.isValid());
    // A missing openssl is no failure: the function returns early, pHaveCA stays false, and only
    // the network tests skip.
    if (!QorTest::missingTool(QStringLiteral("openssl")).isEmpty())
        return;
    QString error;
    QVERIFY2(pCA.make(pDir.filePath(QStringLiteral("ca")), error), qPrintable(error));
    // Adds the CA to the process-wide default TLS configuration, so translatetext's verified
    // connection accepts the server certificate it signed.
    QVERIFY(trusttestca(pCA));
    pHaveCA = true;
}

void TestTranslate::encodes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("plain") << QStringLiteral("Hello") << QByteArray("Hello");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("blank and tab") << QStringLiteral("a b\tc") << QByteArray("a%20b%09c");
    // Characters that have a meaning in a query pass unescaped, so "&" and "=" reach the server
    // raw; the "ampersand cuts the text" row of translates_data shows what follows from that.
    QTest::newRow("query characters stay")
        << QStringLiteral("a&b=c+d/e?f") << QByteArray("a&b=c+d/e?f");
    QTest::newRow("unsafe characters") << QStringLiteral("*<>#{}|\\^[]\"`")
                                       << QByteArray("%2A%3C%3E%23%7B%7D%7C%5C%5E%5B%5D%22%60");
    // An existing %XX escape is passed on as it is, while a "%" without two hex digits after it
    // becomes %25, as the next two rows show.
    QTest::newRow("valid escape kept") << QStringLiteral("100%2F") << QByteArray("100%2F");
    QTest::newRow("lone percent") << QStringLiteral("100% sure") << QByteArray("100%25%20sure");
    QTest::newRow("percent at the end") << QStringLiteral("5%") << QByteArray("5%25");
    QTest::newRow("non-ASCII as UTF-8")
        << QStringLiteral("Grüße €") << QByteArray("Gr%C3%BC%C3%9Fe%20%E2%82%AC");
    // The "/r/n" markers are plain slashes and letters, so they pass unchanged and the server can
    // split the text on them.
    QTest::newRow("line-break markers")
        << QStringLiteral("File/r/nEdit/r/n") << QByteArray("File/r/nEdit/r/n");
}

void TestTranslate::encodes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, sent);
    QCOMPARE(encodetranslatetext(text), sent);
}

void TestTranslate::readsreply_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("result");
    // Only the first quoted string of the nested arrays is taken; "File", null and "en" are
    // ignored.
    QTest::newRow("translation") << QByteArray("[[[\"Datei\",\"File\",null]],null,\"en\"]")
                                 << QStringLiteral("Datei");
    QTest::newRow("only the first string")
        << QByteArray("[[[\"Eins. \",\"One. \"],[\"Zwei\",\"Two\"]]]") << QStringLiteral("Eins. ");
    QTest::newRow("UTF-8") << QByteArray("[[[\"Schlie\xc3\x9f"
                                         "en\",\"Close\"]]]")
                           << QStringLiteral("Schließen");
    // A backslash-escaped quote does not end the string, and it comes back unescaped.
    QTest::newRow("escaped quote kept whole")
        << QByteArray("[[[\"Er sagt \\\"Ja\\\"\",\"x\"]]]") << QStringLiteral("Er sagt \"Ja\"");
    QTest::newRow("unicode escape")
        << QByteArray("[[[\"a\\u003db\",\"x\"]]]") << QStringLiteral("a=b");
    // A readable but empty translation gives an empty string, not the fallback, unlike the
    // unreadable bodies below.
    QTest::newRow("empty translation") << QByteArray("[[[\"\",\"x\"]]]") << QString();
    // When the body does not start with the expected nesting, or its string has no closing quote,
    // the fallback argument "input" is returned.
    QTest::newRow("error page") << QByteArray("<html>Too many requests</html>")
                                << QStringLiteral("input");
    QTest::newRow("no closing quote") << QByteArray("[[[\"Datei") << QStringLiteral("input");
    QTest::newRow("empty body") << QByteArray() << QStringLiteral("input");
    QTest::newRow("other JSON") << QByteArray("[[\"Datei\"]]") << QStringLiteral("input");
}

void TestTranslate::readsreply()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, result);
    // The second argument is the fallback that comes back when the body cannot be read.
    QCOMPARE(translationfromreply(body, QStringLiteral("input")), result);
}

void TestTranslate::translates_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("word") << QStringLiteral("File") << QStringLiteral("de-File")
                          << QByteArray("/translate_a/single?client=gtx&sl=en&tl=de&dt=t&q=File");
    QTest::newRow("batch with markers")
        << QStringLiteral("Open file/r/nSave/r/n") << QStringLiteral("de-Open file/r/nde-Save/r/n")
        << QByteArray("/translate_a/single?client=gtx&sl=en&tl=de&dt=t&q=Open%20file/r/nSave/r/n");
    // The raw "&" ends the q item when the server parses the query, so it sees only "Fish " and
    // answers "de-Fish ".
    QTest::newRow("ampersand cuts the text")
        << QStringLiteral("Fish & Chips") << QStringLiteral("de-Fish ")
        << QByteArray("/translate_a/single?client=gtx&sl=en&tl=de&dt=t&q=Fish%20&%20Chips");
    // An empty text is still sent as an empty q, and the empty answer gives an empty result.
    QTest::newRow("empty text") << QString() << QString()
                                << QByteArray("/translate_a/single?client=gtx&sl=en&tl=de&dt=t&q=");
}

void TestTranslate::translates()
{
    QFETCH(QString, text);
    QFETCH(QString, result);
    QFETCH(QByteArray, target);
    if (!pHaveCA)
        QSKIP("openssl is needed for the test CA (Debian package openssl)");
    TTranslateServer server;
    QVERIFY(server.start(pCA));
    // The watch clicks OK on each warning dialog and counts it; a successful call must show none.
    TWarningWatch warnings;
    QCOMPARE(
        translatetext(QStringLiteral("en"), QStringLiteral("de"), text, server.host()), result);
    QCOMPARE(warnings.count, 0);
    QCOMPARE(server.requestlines.size(), 1);
    // The whole request line is compared, so the order of sl, tl, dt and q and the exact escaping
    // are all fixed by the target column.
    QCOMPARE(server.requestlines.first(), "GET " + target + " HTTP/1.1");
}

void TestTranslate::failures_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("warningsshown");
    QTest::newRow("server error") << QByteArray(
        "HTTP/1.1 500 Internal Server Error\r\n"
        "Content-Length: 4\r\nConnection: close\r\n\r\noops")
                                  << 1;
    QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n"
                                             "Connection: close\r\n\r\n")
                               << 1;
    // The head announces 99 bytes, but only "[[[" follows before the server disconnects, so the
    // body is cut short.
    QTest::newRow("dropped") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 99\r\n\r\n[[[") << 1;
    // An error page with a success status is no failure, just no translation.
    QTest::newRow("error page") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 14\r\n"
                                              "Connection: close\r\n\r\n<html>no</html")
                                << 0;
    QTest::newRow("nobody listening") << QByteArray() << 1;
    // "untrusted" is a marker, not bytes to send: the server gets a certificate from a second CA
    // that trusttestca never added.
    QTest::newRow("untrusted certificate") << QByteArray("untrusted") << 1;
}

void TestTranslate::failures()
{
    QFETCH(QByteArray, answer);
    QFETCH(int, warningsshown);
    if (!pHaveCA)
        QSKIP("openssl is needed for the test CA (Debian package openssl)");
    QorTest::TTestCA otherCA;
    QString error;
    TTranslateServer server;
    if (answer == "untrusted") {
        QVERIFY2(otherCA.make(pDir.filePath(QStringLiteral("other")), error), qPrintable(error));
        QVERIFY(server.start(otherCA));
    } else {
        QVERIFY(server.start(pCA));
        // Every request to this server is answered with these bytes instead of the generated
        // reply.
        server.fixedanswer = answer;
    }
    // For the empty answer the call goes to a port from freeLocalPort instead of the server's
    // port.
    const QString host = answer.isEmpty()
        ? QStringLiteral("127.0.0.1:%1").arg(QorTest::freeLocalPort())
        : server.host();
    TWarningWatch warnings;
    const QString text = QStringLiteral("Open file/r/nSave/r/n");
    // On every failure the input comes back unchanged, whether a warning was shown or not.
    QCOMPARE(translatetext(QStringLiteral("en"), QStringLiteral("de"), text, host), text);
    QCOMPARE(warnings.count, warningsshown);
}

void TestTranslate::hostsetting()
{
    const QString ini = pDir.filePath(QStringLiteral("Kelmora.ini"));
    // No ini file exists at this point, so the built-in default host is returned.
    QCOMPARE(translatehost(ini), QStringLiteral("translate.googleapis.com"));
    QorLib::TQorIniFile file(ini);
    // The value is written with blanks around it, and translatehost returns it trimmed.
    QVERIFY(file.WriteString(QStringLiteral("Languages"), QStringLiteral("TranslateHost"),
        QStringLiteral(" translate.example.org:8443 ")));
    QCOMPARE(translatehost(ini), QStringLiteral("translate.example.org:8443"));
}

QTEST_MAIN(TestTranslate)
#include "tst_translate.moc"
