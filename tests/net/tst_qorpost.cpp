// TQorPost's downloads against an in-process server that answers as scripted (short bodies,
// dropped connections, chunked replies, silence), its hashes, proxy settings file and log.
#include "qorpost.h"
#include "scriptedserver.h"
#include "qorscramble.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

class TestQorPost : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void getFile_data();
    void getFile();
    void getFileOntoNewTarget();
    void getFileDrivesTheCallersBar();
    void openUrlKeepsHeaders();
    void postFileSendsTheWholeForm();
    void postFileFailures_data();
    void postFileFailures();
    void postRawWithBasicAuthentication();
    void hashes();
    void proxySettingsNeverLogThePassword();

private:
    QString path(const QString &name) const { return pDir->filePath(name); }
    std::unique_ptr<QTemporaryDir> pDir;
};

void TestQorPost::init()
{
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
    // The per-user data folder (proxy settings, transfer log) lies inside the test.
    qputenv("HOME", QFile::encodeName(pDir->path()));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(pDir->filePath(QStringLiteral("Documents"))));
}

void TestQorPost::getFile_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QByteArray>("expected"); // the target afterwards

    const QByteArray old = "previous build";
    QTest::newRow("whole body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nnew build")
                                << true << QByteArray("new build");
    // Qt cannot tell a chunked body that ended from one cut off (see the next row), so no
    // chunked reply counts.
    QTest::newRow("chunked, ended properly")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                      "4\r\nnew \r\n5\r\nbuild\r\n0\r\n\r\n")
        << false << old;
    // A short or missing body must never take the place of a good file.
    QTest::newRow("short body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 90\r\n\r\nnew b")
                                << false << old;
    QTest::newRow("chunked, cut off")
        << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n4\r\nnew \r\n")
        << false << old;
    QTest::newRow("no length, closed") << QByteArray("HTTP/1.1 200 OK\r\n\r\nnew build") << false
                                       << old;
    QTest::newRow("204 no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false
                                    << old;
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone")
                         << false << old;
    QTest::newRow("dropped connection") << QByteArray("close") << false << old;
    QTest::newRow("silent server") << QByteArray() << false << old;
}

void TestQorPost::getFile()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, good);
    QFETCH(QByteArray, expected);
    TScriptedServer server(answer);
    const QString target = path(QStringLiteral("Kelmora.exe"));
    QVERIFY(writefile(target, "previous build"));
    // The current folder is one the downloader must not need.
    QVERIFY(QDir::setCurrent(QStringLiteral("/")));
    bool result = !good;
    {
        TQorPost post;
        post.setTimeout(500);
        result = post.GetFile(server.url(), target);
        QCOMPARE(post.ReportError().isEmpty(), good);
    }
    QCOMPARE(result, good);
    QCOMPARE(readfile(target), expected);
    QCOMPARE(QDir(pDir->path()).entryList(QDir::Files), QStringList { QStringLiteral("Kelmora.exe") });
}

void TestQorPost::getFileOntoNewTarget()
{
    TScriptedServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    TQorPost post;
    QVERIFY(!post.GetFile(server.url(), path(QStringLiteral("new.exe"))));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("new.exe"))));
}

void TestQorPost::getFileDrivesTheCallersBar()
{
    const QByteArray body(300000, 'b');
    TScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + body);
    QProgressBar bar;
    int seen = 0;
    connect(&bar, &QProgressBar::valueChanged, &bar, [&seen](int value) { seen = std::max(seen, value); });
    TQorPost post(&bar);
    QVERIFY(post.GetFile(server.url(), path(QStringLiteral("big.exe"))));
    QCOMPARE(bar.maximum(), 300000);
    QCOMPARE(bar.value(), 300000);
    QCOMPARE(seen, 300000);
    QCOMPARE(readfile(path(QStringLiteral("big.exe"))), body);
}

// Every ":" of a header line becomes "=", also inside the value.
void TestQorPost::openUrlKeepsHeaders()
{
    TScriptedServer server("HTTP/1.1 200 OK\r\nX-Time: 10:15:00\r\nContent-Length: 5\r\n\r\nhello");
    TQorPost post;
    QVERIFY(post.OpenURL(server.url(QStringLiteral("/"))));
    QCOMPARE(post.ResponseCode, 200);
    QCOMPARE(post.ResponseText, QStringLiteral("OK"));
    QCOMPARE(post.ReplyStr, QStringLiteral("hello"));
    QVERIFY2(post.Headers.contains(QStringLiteral("X-Time= 10=15=00")),
        qPrintable(post.Headers.join(QLatin1Char('|'))));

    TScriptedServer missing("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    QVERIFY(!post.OpenURL(missing.url(QStringLiteral("/"))));
    QCOMPARE(post.ResponseCode, 404);
}

// A second PostFile of the same object sends the first file again, and the fields added before.
void TestQorPost::postFileSendsTheWholeForm()
{
    TScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
    QVERIFY(writefile(path(QStringLiteral("one.txt")), "first file"));
    QVERIFY(writefile(path(QStringLiteral("two.txt")), "second file"));
    TQorPost post;
    post.SetSite(server.url(QStringLiteral("/upload")));
    QVERIFY(post.PostFile(path(QStringLiteral("one.txt")), QStringLiteral("Acme")));
    QCOMPARE(post.ResponseCode, 200);
    QVERIFY(post.PostFile(path(QStringLiteral("two.txt"))));
    QCOMPARE(server.requests.size(), 2);
    const QByteArray second = server.requests.at(1);
    QVERIFY(second.startsWith("POST /upload "));
    QVERIFY(second.toLower().contains("content-type: multipart/form-data; boundary="));
    QVERIFY(second.contains("name=\"customer\"") && second.contains("Acme"));
    QVERIFY(second.contains("name=\"file\"; filename=\"one.txt\"") && second.contains("first file"));
    QVERIFY(second.contains("filename=\"two.txt\"") && second.contains("second file"));
    QVERIFY(second.contains("application/octet-stream"));
}

void TestQorPost::postFileFailures_data()
{
    QTest::addColumn<QString>("site"); // "server": the scripted server
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("code");
    QTest::newRow("no site") << "" << "one.txt" << 0;
    QTest::newRow("missing file") << "server" << "none.txt" << 0;
    QTest::newRow("server refuses") << "server" << "one.txt" << 500;
}

void TestQorPost::postFileFailures()
{
    QFETCH(QString, site);
    QFETCH(QString, file);
    QFETCH(int, code);
    TScriptedServer server("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 0\r\n\r\n");
    QVERIFY(writefile(path(QStringLiteral("one.txt")), "first file"));
    TQorPost post;
    post.SetSite(site.isEmpty() ? QString() : server.url(QStringLiteral("/upload")));
    QVERIFY(!post.PostFile(path(file)));
    QCOMPARE(post.ResponseCode, code);
    QCOMPARE(server.requests.size(), code == 0 ? 0 : 1);
}

void TestQorPost::postRawWithBasicAuthentication()
{
    TScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n<ok/>\r\n");
    QVERIFY(writefile(path(QStringLiteral("envelope.xml")), "<Envelope/>"));
    TQorPost post;
    post.setusername(QStringLiteral("svc"), QStringLiteral("pw:1"));
    QCOMPARE(post.PostXML(server.url(QStringLiteral("/soap")), path(QStringLiteral("envelope.xml"))),
        QStringLiteral("<ok/>\r\n"));
    const QByteArray request = server.requests.value(0);
    QVERIFY(request.contains("Authorization: Basic " + QByteArray("svc:pw:1").toBase64()));
    QVERIFY(request.toLower().contains("content-type: text/xml"));
    QVERIFY(request.endsWith("<Envelope/>"));

    TScriptedServer dropping("close");
    QVERIFY_THROWS_EXCEPTION(EQorPostError,
        post.PostXML(dropping.url(QStringLiteral("/soap")), path(QStringLiteral("envelope.xml"))));
}

void TestQorPost::hashes()
{
    TQorPost post;
    QVERIFY(writefile(path(QStringLiteral("a.exe")), "abc"));
    QCOMPARE(post.HashFile(path(QStringLiteral("a.exe"))),
        QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    QCOMPARE(post.HashFile(path(QStringLiteral("none.exe"))), QStringLiteral("No File"));
    QVERIFY(post.CompareFiles(path(QStringLiteral("none.exe")), path(QStringLiteral("nix.exe"))));
    QVERIFY(!post.CompareFiles(path(QStringLiteral("a.exe")), path(QStringLiteral("none.exe"))));
    post.md5File(path(QStringLiteral("a.exe")));
    QCOMPARE(readfile(path(QStringLiteral("a.md5"))), QByteArray("900150983CD24FB0D6963F7D28E17F72\r\n"));
}

// The log says whether a proxy password is set, never the password, not even scrambled.
void TestQorPost::proxySettingsNeverLogThePassword()
{
    const QString password = QStringLiteral("Proxy pw 7");
    QVERIFY(writefile(path(QStringLiteral("proxy.ini")),
        "[PROXY]\r\nHOST= proxy.site \r\nPORT=8080\r\nUSER=anna\r\nPASS="
            + QorLib::encrypt(password).toLatin1() + "\r\n"));
    QVERIFY(writefile(path(QStringLiteral("blank.ini")), "[PROXY]\r\nHOST=  \r\n"));
    QString logname;
    {
        TQorPost post;
        post.setProxyINI(path(QStringLiteral("proxy.ini")));
        QCOMPARE(post.ProxyINI(), path(QStringLiteral("proxy.ini")));
        post.setProxyINI(path(QStringLiteral("blank.ini")));
        QCOMPARE(post.ProxyINI(), path(QStringLiteral("proxy.ini")));
        post.Savelog();
    }
    const QStringList logs = QDir(pDir->filePath(QStringLiteral("Documents/Corvane/QorPost")))
                                 .entryList(QDir::Files);
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.first().endsWith(QStringLiteral(".qorpost.log")));
    const QByteArray log
        = readfile(pDir->filePath(QStringLiteral("Documents/Corvane/QorPost/") + logs.first()));
    QVERIFY2(log.contains("proxy.site") && log.contains("8080") && log.contains("Password set"),
        log.constData());
    QVERIFY(!log.contains(password.toLatin1()));
    QVERIFY(!log.contains(QorLib::encrypt(password).toLatin1()));
}

QTEST_MAIN(TestQorPost)
#include "tst_qorpost.moc"
