// TQorPost against real servers: nginx over HTTPS with a throw-away CA, and tinyproxy asking for
// basic authentication. Each test makes its own CA, so trusting one in an earlier test (the trust
// is process-wide) never makes a later certificate trusted.
#include "common/crypto/qorscramble.h"
#include "common/lib/qorfiles.h"
#include "common/net/qornettls.h"
#include "common/net/qorpost.h"
#include "common/net/qorweblines.h"
#include "scriptedserver.h"
#include "tests/servers/qortestservers.h"
#include "tests/support/qortestdata.h"

#include <QApplication>
#include <QDir>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace QorTest;

namespace {

// What the target holds before each download; a failing row expects these bytes still there.
const QByteArray OldBytes = "the build in place";
// The download script's URL up to the file name. sub names the folder below the site root, and
// each request appends the name after filename=.
const QString DownloadScript = QStringLiteral("/cgi-bin/gf.php?sub=/html/downloads/&filename=");

// Files of the target's folder left by a download besides the target itself.
QStringList leftovers(const QString &folder)
{
    // Files ending in .$$$ in the folder; after any download, good or failed, none may remain.
    return QDir(folder).entryList({ QStringLiteral("*.$$$") }, QDir::Files);
}

// Reads every transfer log below the documents path, which init points into the test's folder.
QString transferlog()
{
    const QString folder = QorLib::MyDocumentsPath() + QStringLiteral("QorPost");
    QString text;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        text += QString::fromUtf8(readfile(folder + QLatin1Char('/') + name));
    return text;
}

} // namespace

// initTestCase skips every test when missingServerTools reports a missing tool.
class TestQorPostServers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void getFileOverHttps_data();
    void getFileOverHttps();
    void getFileFromACompressingSite_data();
    void getFileFromACompressingSite();
    void openUrlAndPostXmlOverHttps_data();
    void openUrlAndPostXmlOverHttps();
    void getFileThroughTheProxy_data();
    void getFileThroughTheProxy();
    void trustExtraCaFile_data();
    void trustExtraCaFile();

private:
    QString path(const QString &name) const { return pDir->filePath(name); }
    // A CA for aServerName, trusted or not, and nginx serving the site folder with it.
    bool startsite(const QString &aServerName, bool aTrusted, TNginxOptions aOptions);
    bool writeproxysettings(quint16 aPort, const QString &aUser, const QString &aPassword);

    std::unique_ptr<QTemporaryDir> pDir;
    // Released at the start of each init, so one test's server never serves the next.
    std::unique_ptr<TNginxServer> pNginx;
    // Remade for every site and every trust test, so each test has its own CA.
    TTestCA pCA;
};

void TestQorPostServers::initTestCase()
{
    if (const QString why = missingServerTools(); !why.isEmpty())
        QSKIP(qPrintable(why));
    // Web loading is switched on once, before the first test; the tests load files and lines over
    // HTTP and HTTPS.
    QorNet::enablewebloading();
}

void TestQorPostServers::init()
{
    // The old server goes before pDir is replaced, since its files lie in the old folder, which is
    // deleted with it.
    pNginx.reset();
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
    // The per-user data folder (proxy settings, transfer log) lies inside the test.
    qputenv("HOME", QFile::encodeName(pDir->path()));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(path(QStringLiteral("Documents"))));
    QVERIFY(QDir().mkpath(path(QStringLiteral("www/html/downloads"))));
    // Two different Kelmora.exe files, so a test can tell whether a request reached the site root
    // or the downloads folder.
    QVERIFY(writefile(path(QStringLiteral("www/Kelmora.exe")), "build from the site root"));
    QVERIFY(
        writefile(path(QStringLiteral("www/html/downloads/Kelmora.exe")), "build from downloads"));
    // Lies outside the downloads folder, for the row that tries to climb out of it.
    QVERIFY(writefile(path(QStringLiteral("www/secret.txt")), "outside the downloads folder"));
    // 3 MiB and 17 bytes of generated data, the file for the TLS row.
    QVERIFY(writefile(path(QStringLiteral("www/big.exe")), randomBytes(3 * 1024 * 1024 + 17, 61)));
}

bool TestQorPostServers::startsite(
    const QString &aServerName, bool aTrusted, TNginxOptions aOptions)
{
    QString error;
    aOptions.documentRoot = path(QStringLiteral("www"));
    pNginx = std::make_unique<TNginxServer>(path(QStringLiteral("nginx")));
    // Each step runs only if the one before it succeeded. The CA is trusted only when aTrusted is
    // set, and nginx starts with the CA last. The reason for the first failure goes to the
    // warning.
    const bool started = pCA.make(path(QStringLiteral("ca")), error, aServerName)
        && (!aTrusted || QorNet::trustextracafile(pCA.caFile(), error))
        && pNginx->start(pCA, aOptions, error);
    if (!started)
        qWarning("%s", qPrintable(error));
    return started;
}

bool TestQorPostServers::writeproxysettings(
    quint16 aPort, const QString &aUser, const QString &aPassword)
{
    const QString text
        = QStringLiteral("[PROXY]\r\nHOST=127.0.0.1\r\nPORT=%1\r\nUSER=%2\r\nPASS=%3\r\n")
              .arg(aPort)
              .arg(aUser, QorLib::encrypt(aPassword));
    QDir().mkpath(QorLib::MyDocumentsPath());
    return writefile(
        QorLib::MyDocumentsPath() + QStringLiteral("ProxySettings.ini"), text.toUtf8());
}

void TestQorPostServers::getFileOverHttps_data()
{
    QTest::addColumn<QString>("serverName"); // the name the server's certificate is made for
    QTest::addColumn<bool>("trusted"); // its CA trusted through trustextracafile
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("request");
    QTest::addColumn<QString>("served"); // the file expected in the target, empty: the old one kept

    const QString local = TTestCA::localhost();
    const QString ip = QStringLiteral("127.0.0.1");
    const QString exe = QStringLiteral("/Kelmora.exe");
    QTest::newRow("trusted CA") << local << true << ip << exe << "www/Kelmora.exe";
    QTest::newRow("trusted CA, host by name") << local << true << local << exe << "www/Kelmora.exe";
    QTest::newRow("3 MiB over TLS") << local << true << ip << "/big.exe"
                                    << "www/big.exe";
    QTest::newRow("download script")
        << local << true << ip << DownloadScript + QStringLiteral("Kelmora.exe")
        << "www/html/downloads/Kelmora.exe";
    // The failing rows are an untrusted CA, a certificate made for another name, a redirect to
    // plain HTTP, a missing file and an escape from the script's folder. Each keeps the old bytes.
    QTest::newRow("CA not trusted") << local << false << ip << exe << "";
    QTest::newRow("certificate for another host") << "kelmora.example" << true << ip << exe << "";
    QTest::newRow("redirect to plain http") << local << true << ip << "/insecure/Kelmora.exe"
                                            << "";
    QTest::newRow("404") << local << true << ip << "/missing.exe"
                         << "";
    QTest::newRow("download script: no climbing out of its folder")
        << local << true << ip << "/cgi-bin/gf.php?sub=/html/downloads/../../&filename=secret.txt"
        << "";
}

void TestQorPostServers::getFileOverHttps()
{
    QFETCH(QString, serverName);
    QFETCH(bool, trusted);
    QFETCH(QString, host);
    QFETCH(QString, request);
    QFETCH(QString, served);

    TNginxOptions options;
    // Requests under /insecure/ are answered with a redirect to plain HTTP, as the redirect row
    // expects.
    options.redirectPrefix = QStringLiteral("/insecure/");
    QVERIFY(startsite(serverName, trusted, options));
    const QString target = path(QStringLiteral("local/Kelmora.exe"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("local"))));
    // The target exists before the download, so a failure must leave these bytes and not an empty
    // or partial file.
    QVERIFY(writefile(target, OldBytes));

    TQorPost post;
    // httpsUrl builds the address from the row's host, either the IP or the localhost name, and
    // the certificate's name is checked against it.
    const bool good = post.GetFile(pNginx->httpsUrl(request, host), target);
    QCOMPARE(good, !served.isEmpty());
    QCOMPARE(readfile(target), served.isEmpty() ? OldBytes : readfile(path(served)));
    // No temporary file remains beside the target after a good or a failed download.
    QCOMPARE(leftovers(path(QStringLiteral("local"))), QStringList());
    QVERIFY2(good || !post.ReportError().isEmpty(), "a failure gives its reason");
    // A refused redirect never reaches the plain listener.
    if (request.startsWith(QLatin1String("/insecure/")))
        QVERIFY2(!pNginx->accessLog().contains(QLatin1String("GET /Kelmora.exe ")),
            qPrintable(pNginx->accessLog()));
}

void TestQorPostServers::getFileFromACompressingSite_data()
{
    QTest::addColumn<QString>("name"); // below www/
    QTest::addColumn<bool>("secure");
    QTest::addColumn<bool>("script"); // through the download script

    for (const bool secure : { true, false }) {
        const char *scheme = secure ? "https" : "http";
        for (const char *name : { "suite.progstxt", "notes.txt", "reply.xml", "Kelmora.exe" })
            QTest::addRow("%s, %s", scheme, name) << QString::fromLatin1(name) << secure << false;
        QTest::addRow("%s, suite.progstxt through the download script", scheme)
            << QStringLiteral("html/downloads/suite.progstxt") << secure << true;
    }
}

// Sites compress text for clients that accept it; the transfers ask for the file as it is, so
// the announced length is the file's and the whole-length check holds.
void TestQorPostServers::getFileFromACompressingSite()
{
    QFETCH(QString, name);
    QFETCH(bool, secure);
    QFETCH(bool, script);

    // 2000 lines, each ending in CR LF; the last holds the number 1999.
    QByteArray text;
    for (int i = 0; i < 2000; ++i)
        text += "Kelmora.exe=" + QByteArray::number(i) + "|16/12/2026 21:25:39\r\n";
    QVERIFY(writefile(path(QStringLiteral("www/") + name), text));
    TNginxOptions options;
    // Plain HTTP as well as HTTPS, with gzip switched on for both.
    options.plainHttp = true;
    options.gzip = true;
    QVERIFY(startsite(TTestCA::localhost(), true, options));
    // Through the script only the file name is passed; the script's sub points at html/downloads,
    // where that row's file lies.
    const QString request = script
        ? DownloadScript + QFileInfo(name).fileName()
        : QLatin1Char('/') + name;
    const QString url = secure ? pNginx->httpsUrl(request) : pNginx->httpUrl(request);
    const QString target = path(QStringLiteral("local.txt"));

    TQorPost post;
    QVERIFY2(post.GetFile(url, target), qPrintable(post.ReportError()));
    QCOMPARE(readfile(target), text);
    // Sent as it is: nginx logs the bytes of the body it sent (once the reply is out).
    QTRY_VERIFY2(pNginx->accessLog().contains(QStringLiteral(" 200 %1\n").arg(text.size())),
        qPrintable(pNginx->accessLog()));

    QStringList lines;
    // Loads the same URL as lines: 2000 come back.
    QorLib::LoadLinesFromFile(lines, url);
    QCOMPARE(lines.size(), 2000);
    // The last line is the one written last, without its CR LF.
    QCOMPARE(lines.last(), QStringLiteral("Kelmora.exe=1999|16/12/2026 21:25:39"));
}

void TestQorPostServers::openUrlAndPostXmlOverHttps_data()
{
    QTest::addColumn<bool>("trusted");
    QTest::newRow("trusted CA") << true;
    QTest::newRow("CA not trusted") << false;
}

// The web service sits behind the site's HTTPS; nginx passes the SOAP calls to it.
void TestQorPostServers::openUrlAndPostXmlOverHttps()
{
    QFETCH(bool, trusted);
    TScriptedServer service("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 7\r\n\r\n"
                            "<done/>");
    TNginxOptions options;
    options.proxyPassPrefix = QStringLiteral("/cgi-bin/qorinstaller/qorwscgi.exe/soap");
    options.proxyPassPort = service.serverPort();
    QVERIFY(startsite(TTestCA::localhost(), trusted, options));
    QVERIFY(writefile(path(QStringLiteral("www/index.html")), "<html>Kelmora</html>"));
    QVERIFY(writefile(path(QStringLiteral("call.xml")), "<Envelope>FindNewBuild</Envelope>"));

    TQorPost post;
    // Without a trusted CA, OpenURL returns false with code 0 and no reply text.
    QCOMPARE(post.OpenURL(pNginx->httpsUrl(QStringLiteral("/"))), trusted);
    QCOMPARE(post.ResponseCode, trusted ? 200 : 0);
    QCOMPARE(post.ReplyStr, trusted ? QStringLiteral("<html>Kelmora</html>") : QString());

    post.setusername(QStringLiteral("svc"), QStringLiteral("svc-pw"));
    const QString soap = pNginx->httpsUrl(options.proxyPassPrefix);
    // PostXML throws instead of returning when the CA is not trusted, and the service is never
    // reached.
    if (!trusted) {
        QVERIFY_THROWS_EXCEPTION(
            EQorPostError, post.PostXML(soap, path(QStringLiteral("call.xml"))));
        QCOMPARE(service.requests.size(), 0);
        return;
    }
    QCOMPARE(post.PostXML(soap, path(QStringLiteral("call.xml"))), QStringLiteral("<done/>"));
    QCOMPARE(service.requests.size(), 1);
    const QByteArray call = service.requests.first();
    // The path and the Basic header reach the service unchanged through nginx.
    QVERIFY2(call.startsWith("POST /cgi-bin/qorinstaller/qorwscgi.exe/soap "), call.constData());
    QVERIFY(call.toLower().contains("content-type: text/xml"));
    QVERIFY(call.contains("Authorization: Basic " + QByteArray("svc:svc-pw").toBase64()));
    QVERIFY(call.endsWith("<Envelope>FindNewBuild</Envelope>"));
}

void TestQorPostServers::getFileThroughTheProxy_data()
{
    QTest::addColumn<bool>("secure");
    QTest::addColumn<QString>("password"); // the one in the proxy settings file
    QTest::addColumn<bool>("good");

    // The proxy always expects anna with this password; the rows vary only what the settings file
    // holds.
    const QString right = QStringLiteral("Pr0xy-pw");
    QTest::newRow("http, right password") << false << right << true;
    QTest::newRow("https through CONNECT, right password") << true << right << true;
    QTest::newRow("http, wrong password") << false << "wrong-pw" << false;
    QTest::newRow("https, wrong password") << true << "wrong-pw" << false;
    QTest::newRow("http, no password") << false << "" << false;
}

void TestQorPostServers::getFileThroughTheProxy()
{
    QFETCH(bool, secure);
    QFETCH(QString, password);
    QFETCH(bool, good);

    TNginxOptions options;
    options.plainHttp = true;
    QVERIFY(startsite(TTestCA::localhost(), true, options));
    TTinyProxy proxy(path(QStringLiteral("tinyproxy")));
    QString error;
    // tinyproxy is given nginx's HTTPS port in its last argument, the port the CONNECT rows go to.
    QVERIFY2(proxy.start(QStringLiteral("anna"), QStringLiteral("Pr0xy-pw"), error,
                 { pNginx->httpsPort() }),
        qPrintable(error));
    QVERIFY(writeproxysettings(proxy.port(), QStringLiteral("anna"), password));
    const QString target = path(QStringLiteral("Kelmora.exe"));
    QVERIFY(writefile(target, OldBytes));

    const QString exe = QStringLiteral("/Kelmora.exe");
    // HTTP goes to the proxy as a GET of the full URL, and HTTPS as a CONNECT to host and port, as
    // the log check below expects.
    const QString url = secure ? pNginx->httpsUrl(exe) : pNginx->httpUrl(exe);
    {
        TQorPost post;
        QCOMPARE(post.GetFile(url, target), good);
    }
    // A refused proxy login leaves the old bytes and no temporary file.
    QCOMPARE(readfile(target), good ? readfile(path(QStringLiteral("www/Kelmora.exe"))) : OldBytes);
    QCOMPARE(leftovers(pDir->path()), QStringList());
    // The request went through the proxy, whether it was let through or refused.
    const QString seen = secure ? QStringLiteral("CONNECT 127.0.0.1:%1").arg(pNginx->httpsPort())
                                : QStringLiteral("GET %1").arg(url);
    QVERIFY2(proxy.log().contains(seen), qPrintable(proxy.log()));
    // nginx sees the download only when the proxy let it through.
    QCOMPARE(pNginx->accessLog().contains(QLatin1String("GET /Kelmora.exe")), good);

    const QString log = transferlog();
    // The transfer log names the proxy's port but never the password, plain or scrambled.
    QVERIFY2(log.contains(QString::number(proxy.port())), qPrintable(log));
    if (!password.isEmpty()) {
        QVERIFY(!log.contains(password));
        QVERIFY(!log.contains(QorLib::encrypt(password)));
    }
}

void TestQorPostServers::trustExtraCaFile_data()
{
    QTest::addColumn<QString>("file"); // "ca": the test CA's certificate
    QTest::addColumn<bool>("added");
    QTest::addColumn<QString>("reason"); // a word of the reason given

    // Failing rows must name a word of their reason: the missing file's name, or No PEM
    // certificate, which a file holding a key or a foreign PEM block also gets.
    QTest::newRow("CA certificate") << "ca" << true << "";
    QTest::newRow("two certificates in one file") << "both.pem" << true << "";
    QTest::newRow("missing file") << "none.pem" << false << "none.pem";
    QTest::newRow("not a certificate") << "text.pem" << false << "No PEM certificate";
    QTest::newRow("a private key") << "ca/server.key" << false << "No PEM certificate";
}

// Added to the system's CAs, never replacing them: other sites must still verify.
void TestQorPostServers::trustExtraCaFile()
{
    QFETCH(QString, file);
    QFETCH(bool, added);
    QFETCH(QString, reason);

    QString error;
    // Only the CA's files are needed here, so no site is started.
    QVERIFY2(pCA.make(path(QStringLiteral("ca")), error), qPrintable(error));
    QVERIFY(writefile(path(QStringLiteral("text.pem")), "-----BEGIN NOTHING-----\nabc\n"));
    // The CA's certificate followed by the server's, both PEM, in one file.
    QVERIFY(writefile(
        path(QStringLiteral("both.pem")), readfile(pCA.caFile()) + readfile(pCA.certFile())));
    const QString name = file == QLatin1String("ca") ? pCA.caFile() : path(file);
    // The default configuration's CA list before the call, kept to compare against afterwards.
    const QList<QSslCertificate> before
        = QSslConfiguration::defaultConfiguration().caCertificates();

    QCOMPARE(QorNet::trustextracafile(name, error), added);
    const QList<QSslCertificate> after = QSslConfiguration::defaultConfiguration().caCertificates();
    if (!added) {
        QVERIFY2(error.contains(reason), qPrintable(error));
        // A refused file leaves the list exactly as it was.
        QCOMPARE(after, before);
        return;
    }
    // Checked with the CA file's first certificate, and then with each system CA in turn.
    QVERIFY(after.contains(QSslCertificate::fromPath(pCA.caFile()).value(0)));
    for (const QSslCertificate &system : QSslConfiguration::systemCaCertificates())
        QVERIFY2(after.contains(system), qPrintable(system.subjectDisplayName()));
}

QTEST_MAIN(TestQorPostServers)
#include "tst_qorpostservers.moc"
