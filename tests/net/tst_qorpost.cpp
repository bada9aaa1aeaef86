// TQorPost's downloads against an in-process server that answers as scripted (short bodies,
// dropped connections, chunked replies, silence), its hashes, proxy settings file and log.
#include "common/crypto/qorscramble.h"
#include "common/net/qorpost.h"
#include "scriptedserver.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

// Each test runs in a fresh temporary folder that also holds the per-user data, so the proxy
// settings and logs of one test never reach the next.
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
    void postRawSettingsStayForLaterRequests();
    void everyTransferAsksForTheIdentityEncoding_data();
    void everyTransferAsksForTheIdentityEncoding();
    void postsWaitForASlowService_data();
    void postsWaitForASlowService();
    void aFileOfTheFormThatCannotBeReadFailsThePost_data();
    void aFileOfTheFormThatCannotBeReadFailsThePost();
    void uploadsDriveTheBar_data();
    void uploadsDriveTheBar();
    void openUrlLogsAFailedTry_data();
    void openUrlLogsAFailedTry();
    void hashes();
    void proxySettingsNeverLogThePassword();

private:
    // Paths of the test's files, all inside the folder made by init.
    QString path(const QString &name) const { return pDir->filePath(name); }
    // Every transfer log line written so far.
    QString transferlog() const;
    std::unique_ptr<QTemporaryDir> pDir;
};

// Concatenates every file of the log folder below the Documents path that init points into the
// temporary folder.
QString TestQorPost::transferlog() const
{
    const QString folder = path(QStringLiteral("Documents/Corvane/QorPost"));
    QString text;
    for (const QString &name : QDir(folder).entryList(QDir::Files))
        text += QString::fromUtf8(readfile(folder + QLatin1Char('/') + name));
    return text;
}

namespace {

// A complete reply with a two-byte body, which PostXML returns as the string ok.
const QByteArray OkAnswer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok";

// The request's head, its header names in lower case.
QByteArray headof(const QByteArray &request)
{
    // Cuts the request at the blank line, then lowers each header name up to its first colon and
    // leaves the value as sent. Splitting on LF keeps each line's CR, so a line rendered as name,
    // value and CR LF matches only that exact value.
    const QByteArray head = request.left(request.indexOf("\r\n\r\n"));
    QByteArray lowered;
    for (const QByteArray &line : head.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        lowered += (colon < 0 ? line : line.left(colon).toLower() + line.mid(colon)) + '\n';
    }
    return lowered;
}

} // namespace

void TestQorPost::init()
{
    // A new folder for every test; the previous one is deleted when its QTemporaryDir is replaced.
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
    // The per-user data folder (proxy settings, transfer log) lies inside the test.
    qputenv("HOME", QFile::encodeName(pDir->path()));
    // transferlog and the proxy test read the log from Documents/Corvane/QorPost below this
    // folder.
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(pDir->filePath(QStringLiteral("Documents"))));
}

void TestQorPost::getFile_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QByteArray>("expected"); // the target afterwards

    // What the target holds before the download; every failing row expects it unchanged.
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
    // An empty answer makes the server keep silent, so only the 500 ms time-out set in getFile
    // ends this row.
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
    // Starts at the opposite of the expected result, so the final comparison passes only on the
    // value GetFile returns.
    bool result = !good;
    {
        // The object is destroyed before the checks below, so the folder listing sees what remains
        // once it is gone.
        TQorPost post;
        post.setTimeout(500);
        result = post.GetFile(server.url(), target);
        // ReportError is empty exactly on success, and it gives a reason on every failure row.
        QCOMPARE(post.ReportError().isEmpty(), good);
    }
    QCOMPARE(result, good);
    QCOMPARE(readfile(target), expected);
    // The target must be the only file left, with no partial or temporary download beside it. The
    // Documents folder is a directory and is not listed.
    QCOMPARE(QDir(pDir->path()).entryList(QDir::Files), QStringList { QStringLiteral("Kelmora.exe") });
}

void TestQorPost::getFileOntoNewTarget()
{
    TScriptedServer server("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    TQorPost post;
    QVERIFY(!post.GetFile(server.url(), path(QStringLiteral("new.exe"))));
    // A failed download creates no target where there was none.
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("new.exe"))));
}

void TestQorPost::getFileDrivesTheCallersBar()
{
    // 300000 bytes, announced in Content-Length, which the bar takes as its maximum.
    const QByteArray body(300000, 'b');
    TScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 300000\r\n\r\n" + body);
    QProgressBar bar;
    int seen = 0;
    // Records the highest value ever set on the bar, which must reach the full length.
    connect(&bar, &QProgressBar::valueChanged, &bar, [&seen](int value) { seen = std::max(seen, value); });
    TQorPost post(&bar);
    // Given the bar at construction, GetFile drives it.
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
    // Headers are kept as name=value lines, with the blank that followed the original colon.
    QVERIFY2(post.Headers.contains(QStringLiteral("X-Time= 10=15=00")),
        qPrintable(post.Headers.join(QLatin1Char('|'))));

    // The same object is reused: a 404 returns false but still records the status.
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
    // The second argument shows up as the form field named customer, with Acme as its value, and
    // stays for later posts.
    QVERIFY(post.PostFile(path(QStringLiteral("one.txt")), QStringLiteral("Acme")));
    QCOMPARE(post.ResponseCode, 200);
    QVERIFY(post.PostFile(path(QStringLiteral("two.txt"))));
    QCOMPARE(server.requests.size(), 2);
    // Only the second request is checked. It must hold the earlier field and file as well as the
    // new file, each file typed as octet-stream.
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
    // With no site nothing is sent and ResponseCode stays 0. A missing file also fails before any
    // request. Only the refusing server gets a request, which it answers with 500.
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
    // An empty site leaves the object without one.
    post.SetSite(site.isEmpty() ? QString() : server.url(QStringLiteral("/upload")));
    QVERIFY(!post.PostFile(path(file)));
    QCOMPARE(post.ResponseCode, code);
    // Status 0 means the post stopped before sending anything.
    QCOMPARE(server.requests.size(), code == 0 ? 0 : 1);
}

void TestQorPost::postRawWithBasicAuthentication()
{
    TScriptedServer server("HTTP/1.1 200 OK\r\nContent-Length: 7\r\n\r\n<ok/>\r\n");
    QVERIFY(writefile(path(QStringLiteral("envelope.xml")), "<Envelope/>"));
    TQorPost post;
    // The password holds a colon. The Basic header encodes user, colon and password as one string,
    // so svc:pw:1 is sent in Base64 as it stands.
    post.setusername(QStringLiteral("svc"), QStringLiteral("pw:1"));
    QCOMPARE(post.PostXML(server.url(QStringLiteral("/soap")), path(QStringLiteral("envelope.xml"))),
        QStringLiteral("<ok/>\r\n"));
    const QByteArray request = server.requests.value(0);
    QVERIFY(request.contains("Authorization: Basic " + QByteArray("svc:pw:1").toBase64()));
    QVERIFY(request.toLower().contains("content-type: text/xml"));
    // The file's bytes form the body as they are, not wrapped in a form.
    QVERIFY(request.endsWith("<Envelope/>"));

    // Where the other transfers return false, PostXML throws EQorPostError on a dropped
    // connection.
    TScriptedServer dropping("close");
    QVERIFY_THROWS_EXCEPTION(EQorPostError,
        post.PostXML(dropping.url(QStringLiteral("/soap")), path(QStringLiteral("envelope.xml"))));
}

// Credentials and content type of a raw post stay on the object; the credentials only for the
// site they were given for.
void TestQorPost::postRawSettingsStayForLaterRequests()
{
    TScriptedServer service(OkAnswer);
    TScriptedServer other(OkAnswer);
    QVERIFY(writefile(path(QStringLiteral("envelope.xml")), "<Envelope/>"));
    QVERIFY(writefile(path(QStringLiteral("one.txt")), "first file"));
    // Ends in CR LF, so it matches a whole header line as headof renders it.
    const QByteArray authorization
        = "authorization: Basic " + QByteArray("svc:pw").toBase64() + "\r\n";
    TQorPost post;
    post.setusername(QStringLiteral("svc"), QStringLiteral("pw"));
    QCOMPARE(post.PostXML(service.url(QStringLiteral("/soap")), path(QStringLiteral("envelope.xml"))),
        QStringLiteral("ok"));
    // Clearing the user does not take the header away: requests 1 and 2 below still carry it.
    post.setusername(QString(), QString());

    QVERIFY(post.OpenURL(service.url(QStringLiteral("/"))));
    QVERIFY(post.GetFile(service.url(), path(QStringLiteral("got.exe"))));
    post.SetSite(service.url(QStringLiteral("/upload")));
    QVERIFY(post.PostFile(path(QStringLiteral("one.txt"))));
    QVERIFY(post.OpenURL(other.url(QStringLiteral("/"))));

    // The requests to service are PostXML, OpenURL, GetFile and PostFile; index 0 is the raw post
    // itself.
    QCOMPARE(service.requests.size(), 4);
    // The OpenURL and GetFile requests carry both the credentials and the raw post's text/xml
    // type.
    for (int i = 1; i < 3; ++i) {
        const QByteArray head = headof(service.requests.at(i));
        QVERIFY2(head.contains(authorization), head.constData());
        QVERIFY2(head.contains("content-type: text/xml"), head.constData());
    }
    // The form keeps its own type, which carries its boundary.
    const QByteArray form = headof(service.requests.at(3));
    QVERIFY2(form.contains(authorization), form.constData());
    QVERIFY2(form.contains("content-type: multipart/form-data; boundary="), form.constData());
    // Another site never sees them.
    QCOMPARE(other.requests.size(), 1);
    const QByteArray elsewhere = headof(other.requests.first());
    QVERIFY2(!elsewhere.contains("authorization:"), elsewhere.constData());
    // The raw post's type still goes to the other site; only the credentials are held back.
    QVERIFY2(elsewhere.contains("content-type: text/xml"), elsewhere.constData());
}

void TestQorPost::everyTransferAsksForTheIdentityEncoding_data()
{
    QTest::addColumn<QString>("transfer");
    // One row per transfer method; PostNoFile sends only the extra field added in the test.
    for (const char *transfer : { "GetFile", "OpenURL", "PostFile", "PostNoFile", "PostXML" })
        QTest::newRow(transfer) << QString::fromLatin1(transfer);
}

// Asked for gzip, a server sends no length of the file, and a good download would be refused.
void TestQorPost::everyTransferAsksForTheIdentityEncoding()
{
    QFETCH(QString, transfer);
    TScriptedServer server(OkAnswer);
    QVERIFY(writefile(path(QStringLiteral("one.txt")), "first file"));
    TQorPost post;
    post.SetSite(server.url(QStringLiteral("/upload")));
    // Gives PostNoFile a field to send.
    post.AddExtraField(QStringLiteral("customer"), QStringLiteral("Acme"));
    bool good = false;
    if (transfer == QLatin1String("GetFile"))
        good = post.GetFile(server.url(), path(QStringLiteral("got.exe")));
    else if (transfer == QLatin1String("OpenURL"))
        good = post.OpenURL(server.url());
    else if (transfer == QLatin1String("PostFile"))
        good = post.PostFile(path(QStringLiteral("one.txt")));
    else if (transfer == QLatin1String("PostNoFile"))
        good = post.PostNoFile();
    else
        good = post.PostXML(server.url(), path(QStringLiteral("one.txt"))) == QLatin1String("ok");
    QVERIFY(good);
    QCOMPARE(server.requests.size(), 1);
    const QByteArray head = headof(server.requests.first());
    // The lowered name and the exact value followed by CR LF, so a value such as identity, gzip
    // would not match.
    QVERIFY2(head.contains("accept-encoding: identity\r\n"), head.constData());
}

void TestQorPost::postsWaitForASlowService_data()
{
    QTest::addColumn<QString>("transfer");
    for (const char *transfer : { "PostFile", "PostXML" })
        QTest::newRow(transfer) << QString::fromLatin1(transfer);
}

// The read time-out is the downloads'; a service may think longer before it answers a post.
void TestQorPost::postsWaitForASlowService()
{
    QFETCH(QString, transfer);
    // The server answers 6000 ms after the request, beyond the 5000 ms read time-out checked
    // below, so the posts must wait longer than the downloads do.
    TScriptedServer slow(OkAnswer, 6000);
    QVERIFY(writefile(path(QStringLiteral("one.txt")), "first file"));
    TQorPost post;
    QCOMPARE(post.Timeout(), 5000);
    if (transfer == QLatin1String("PostFile")) {
        post.SetSite(slow.url(QStringLiteral("/upload")));
        QVERIFY2(post.PostFile(path(QStringLiteral("one.txt"))), qPrintable(post.ReportError()));
        QCOMPARE(post.ResponseCode, 200);
    } else {
        QString reply;
        // A time-out would show here as an exception.
        QVERIFY_THROWS_NO_EXCEPTION(
            reply = post.PostXML(slow.url(QStringLiteral("/soap")), path(QStringLiteral("one.txt"))));
        QCOMPARE(reply, QStringLiteral("ok"));
    }
}

void TestQorPost::aFileOfTheFormThatCannotBeReadFailsThePost_data()
{
    QTest::addColumn<QString>("posted");     // the file PostFile is given; "" for PostNoFile
    QTest::addColumn<QString>("unreadable"); // the file of the form that cannot be read

    // In the first row the posted name is a folder. In the others, one.txt was posted once and
    // then removed, so it sits in the form but cannot be read.
    QTest::newRow("a folder in the file's place") << "folder.txt" << "folder.txt";
    QTest::newRow("a file of an earlier post removed") << "two.txt" << "one.txt";
    QTest::newRow("no file posted, an earlier one removed") << "" << "one.txt";
}

// Sent without the file, the form would pass for posted.
void TestQorPost::aFileOfTheFormThatCannotBeReadFailsThePost()
{
    QFETCH(QString, posted);
    QFETCH(QString, unreadable);
    TScriptedServer server(OkAnswer);
    QVERIFY(writefile(path(QStringLiteral("one.txt")), "first file"));
    QVERIFY(writefile(path(QStringLiteral("two.txt")), "second file"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder.txt"))));
    TQorPost post;
    post.SetSite(server.url(QStringLiteral("/upload")));
    // The earlier post succeeds with one.txt, which stays in the form; then the file is removed.
    if (unreadable == QLatin1String("one.txt")) {
        QVERIFY(post.PostFile(path(QStringLiteral("one.txt"))));
        QVERIFY(QFile::remove(path(QStringLiteral("one.txt"))));
    }
    // Requests sent so far: 1 after the earlier post, otherwise 0. The failing post must add none.
    const qsizetype sent = server.requests.size();

    const bool good = posted.isEmpty() ? post.PostNoFile() : post.PostFile(path(posted));

    QVERIFY(!good);
    QCOMPARE(post.ResponseCode, 0);
    QCOMPARE(server.requests.size(), sent);
    // The reason names the unreadable file in ReportError, in ResponseText and, once Savelog has
    // run, in the transfer log.
    QVERIFY2(post.ReportError().contains(path(unreadable)), qPrintable(post.ReportError()));
    QVERIFY2(post.ResponseText.contains(path(unreadable)), qPrintable(post.ResponseText));
    post.Savelog();
    QVERIFY2(transferlog().contains(QStringLiteral("Cannot read ") + path(unreadable)),
        qPrintable(transferlog()));
}

void TestQorPost::uploadsDriveTheBar_data()
{
    QTest::addColumn<QString>("transfer");
    for (const char *transfer : { "PostFile", "PostXML" })
        QTest::newRow(transfer) << QString::fromLatin1(transfer);
}

void TestQorPost::uploadsDriveTheBar()
{
    QFETCH(QString, transfer);
    // 2 MiB, so the bar maximum must be at least 2097152 and below 2098176, leaving room for the
    // form's part headers.
    const QByteArray body(2 * 1024 * 1024, 'u');
    QVERIFY(writefile(path(QStringLiteral("big.txt")), body));
    TScriptedServer server(OkAnswer);
    QProgressBar bar;
    int seen = 0;
    connect(&bar, &QProgressBar::valueChanged, &bar, [&seen](int value) { seen = std::max(seen, value); });
    TQorPost post(&bar);
    if (transfer == QLatin1String("PostFile")) {
        post.SetSite(server.url(QStringLiteral("/upload")));
        QVERIFY(post.PostFile(path(QStringLiteral("big.txt"))));
    } else {
        QCOMPARE(post.PostXML(server.url(), path(QStringLiteral("big.txt"))), QStringLiteral("ok"));
    }
    // The bar counts what was sent: the file and, for the form, its part headers.
    QVERIFY2(bar.maximum() >= body.size(), qPrintable(QString::number(bar.maximum())));
    QVERIFY(bar.maximum() < body.size() + 1024);
    // The bar ends full, and the highest value ever set is that same maximum.
    QCOMPARE(bar.value(), bar.maximum());
    QCOMPARE(seen, bar.maximum());
}

void TestQorPost::openUrlLogsAFailedTry_data()
{
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<bool>("good");
    QTest::addColumn<QString>("failedLine"); // "" for none

    QTest::newRow("200") << OkAnswer << true << "";
    QTest::newRow("404") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n")
                         << false << "Failed: 404: Not Found";
    QTest::newRow("500") << QByteArray("HTTP/1.1 500 Server Error\r\nContent-Length: 0\r\n\r\n")
                         << false << "Failed: 500: Server Error";
    // A dropped connection has no status: code 0 and empty text.
    QTest::newRow("dropped connection") << QByteArray("close") << false << "Failed: 0: ";
}

// An error status is a failed try as much as a dropped connection: both lines are logged.
void TestQorPost::openUrlLogsAFailedTry()
{
    QFETCH(QByteArray, answer);
    QFETCH(bool, good);
    QFETCH(QString, failedLine);
    TScriptedServer server(answer);
    const QString url = server.url(QStringLiteral("/"));
    {
        // The log is read only after this object has gone out of scope.
        TQorPost post;
        QCOMPARE(post.OpenURL(url), good);
    }
    const QString log = transferlog();
    // The Tried line appears exactly on failure, whatever the cause.
    QCOMPARE(log.contains(QStringLiteral("Tried: ") + url + QStringLiteral(" but failed.")), !good);
    if (!good)
        QVERIFY2(log.contains(failedLine), qPrintable(log));
    else
        QVERIFY2(!log.contains(QStringLiteral("Failed: ")), qPrintable(log));
}

void TestQorPost::hashes()
{
    TQorPost post;
    QVERIFY(writefile(path(QStringLiteral("a.exe")), "abc"));
    // The digest is compared as upper-case hexadecimal.
    QCOMPARE(post.HashFile(path(QStringLiteral("a.exe"))),
        QStringLiteral("900150983CD24FB0D6963F7D28E17F72"));
    // A missing file gives No File instead of a digest, so two missing files compare equal while
    // an existing file and a missing one differ.
    QCOMPARE(post.HashFile(path(QStringLiteral("none.exe"))), QStringLiteral("No File"));
    QVERIFY(post.CompareFiles(path(QStringLiteral("none.exe")), path(QStringLiteral("nix.exe"))));
    QVERIFY(!post.CompareFiles(path(QStringLiteral("a.exe")), path(QStringLiteral("none.exe"))));
    // Writes the digest, followed by CR LF, to a file with the same base name ending in .md5.
    post.md5File(path(QStringLiteral("a.exe")));
    QCOMPARE(readfile(path(QStringLiteral("a.md5"))), QByteArray("900150983CD24FB0D6963F7D28E17F72\r\n"));
}

// The log says whether a proxy password is set, never the password, not even scrambled.
void TestQorPost::proxySettingsNeverLogThePassword()
{
    const QString password = QStringLiteral("Proxy pw 7");
    // HOST has blanks around the name, and the log is expected to show proxy.site. The password is
    // stored scrambled with QorLib::encrypt.
    QVERIFY(writefile(path(QStringLiteral("proxy.ini")),
        "[PROXY]\r\nHOST= proxy.site \r\nPORT=8080\r\nUSER=anna\r\nPASS="
            + QorLib::encrypt(password).toLatin1() + "\r\n"));
    QVERIFY(writefile(path(QStringLiteral("blank.ini")), "[PROXY]\r\nHOST=  \r\n"));
    QString logname;
    {
        TQorPost post;
        post.setProxyINI(path(QStringLiteral("proxy.ini")));
        QCOMPARE(post.ProxyINI(), path(QStringLiteral("proxy.ini")));
        // A file whose HOST is blank is not taken: ProxyINI still names the first file.
        post.setProxyINI(path(QStringLiteral("blank.ini")));
        QCOMPARE(post.ProxyINI(), path(QStringLiteral("proxy.ini")));
        post.Savelog();
    }
    const QStringList logs = QDir(pDir->filePath(QStringLiteral("Documents/Corvane/QorPost")))
                                 .entryList(QDir::Files);
    // Savelog leaves exactly one log file, with a name ending in .qorpost.log.
    QCOMPARE(logs.size(), 1);
    QVERIFY(logs.first().endsWith(QStringLiteral(".qorpost.log")));
    const QByteArray log
        = readfile(pDir->filePath(QStringLiteral("Documents/Corvane/QorPost/") + logs.first()));
    QVERIFY2(log.contains("proxy.site") && log.contains("8080") && log.contains("Password set"),
        log.constData());
    QVERIFY(!log.contains(password.toLatin1()));
    QVERIFY(!log.contains(QorLib::encrypt(password).toLatin1()));
}

// QTEST_MAIN builds a QApplication, which the QProgressBar widgets of the bar tests need.
QTEST_MAIN(TestQorPost)
#include "tst_qorpost.moc"
