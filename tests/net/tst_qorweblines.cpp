// The line loaders reading web addresses through TQorPost: lines arrive, the temporary download
// never stays behind, and a failed download reads as a load error naming the address.
#include "common/lib/qorfiles.h"
#include "common/net/qorweblines.h"
#include "scriptedserver.h"

#include <QDir>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

using namespace QorLib;

// Each test function, and each data row, runs against a scripted server and a fresh temporary home
// directory.
class TestQorWebLines : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void loadsLines_data();
    void loadsLines();
    void failedDownloads_data();
    void failedDownloads();
    void barShownOnlyWhileLoading();

private:
    QStringList leftInDownloads() const;
    // Replaced in init for each row. QTemporaryDir removes its directory when destroyed, so the
    // previous row's folder is gone by then.
    std::unique_ptr<QTemporaryDir> pDir;
};

void TestQorWebLines::initTestCase()
{
    // Runs once before all tests, so web loading is switched on for every test function.
    QorNet::enablewebloading();
}

void TestQorWebLines::init()
{
    // init runs before every row. The home and documents variables point into a new directory, so
    // leftInDownloads starts from an empty folder and files from one row can neither satisfy nor
    // spoil the next.
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
    qputenv("HOME", QFile::encodeName(pDir->path()));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(pDir->filePath(QStringLiteral("Documents"))));
}

QStringList TestQorWebLines::leftInDownloads() const
{
    // "downloads" is appended with no separator, so MyDocumentsPath() is expected to end in one.
    // Only files are listed, and a folder that does not exist gives an empty list, which is the
    // passing result.
    return QDir(MyDocumentsPath() + QStringLiteral("downloads")).entryList(QDir::Files);
}

QByteArray reply(const QByteArray &body)
{
    // Content-Length is taken from the body's size. The CR LF row's 25 bytes give "Content-Length:
    // 25", and an empty body gives "Content-Length: 0" with nothing after the blank line.
    return "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n"
        + body;
}

void TestQorWebLines::loadsLines_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("expected");
    // CR LF endings must be stripped, a leading UTF-8 byte order mark dropped with "ö" decoded,
    // and an empty body must read as an empty list.
    QTest::newRow("CR LF lines") << QByteArray("Kelmora.exe\r\ndbxmys.dll\r\n")
                                 << QStringList { QStringLiteral("Kelmora.exe"), QStringLiteral("dbxmys.dll") };
    QTest::newRow("UTF-8 mark") << QByteArray("\xEF\xBB\xBFKelmöra.exe\n")
                                << QStringList { QStringLiteral("Kelmöra.exe") };
    QTest::newRow("empty list") << QByteArray() << QStringList();
}

void TestQorWebLines::loadsLines()
{
    QFETCH(QByteArray, body);
    QFETCH(QStringList, expected);
    TScriptedServer server(reply(body));
    // Replacing the first four characters swaps "http" for "HTTP", so each row is also run with
    // the scheme in upper case.
    for (const QString &scheme : { QStringLiteral("http"), QStringLiteral("HTTP") }) {
        const QString url = server.url(QStringLiteral("/list.progstxt")).replace(0, 4, scheme);
        // The list starts non-empty, so the comparison proves the loader replaces its contents
        // rather than appending to them.
        QStringList t { QStringLiteral("left over") };
        LoadLinesFromFile(t, url);
        QCOMPARE(t, expected);
        QCOMPARE(QorLibiostatus, 0);

        t = QStringList { QStringLiteral("left over") };
        LoadLinesIntoStrings(&t, url);
        QCOMPARE(t, expected);
        // Neither loader may leave its temporary download behind after a successful read.
        QCOMPARE(leftInDownloads(), QStringList());
    }
}

void TestQorWebLines::failedDownloads_data()
{
    QTest::addColumn<QByteArray>("answer");
    // A 404, a body 46 bytes shorter than its announced Content-Length of 50, and the scripted
    // answer "close".
    QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    QTest::newRow("short body") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nKelm");
    QTest::newRow("dropped connection") << QByteArray("close");
}

void TestQorWebLines::failedDownloads()
{
    QFETCH(QByteArray, answer);
    TScriptedServer server(answer);
    const QString url = server.url(QStringLiteral("/list.progstxt"));
    QStringList t { QStringLiteral("left over") };
    // A failure empties the list, sets QorLibiostatus to -4 and puts the address into
    // QorCopyfileerrormess; the message is printed when the check fails.
    LoadLinesFromFile(t, url);
    QVERIFY(t.isEmpty());
    QCOMPARE(QorLibiostatus, -4);
    QVERIFY2(QorCopyfileerrormess.contains(url), qPrintable(QorCopyfileerrormess));
    QCOMPARE(leftInDownloads(), QStringList());

    t = QStringList { QStringLiteral("left over") };
    // The other loader must also empty the list and leave no file, but its status is not checked.
    LoadLinesIntoStrings(&t, url);
    QVERIFY(t.isEmpty());
    QCOMPARE(leftInDownloads(), QStringList());
}

void TestQorWebLines::barShownOnlyWhileLoading()
{
    // A body of 200000 bytes with no line break, which comes back as a single line.
    const QByteArray body(200000, 'x');
    TScriptedServer server(reply(body));
    QProgressBar bar;
    // The bar starts hidden. Afterwards it must be hidden again and must show its maximum, so the
    // load reported progress to the end.
    bar.hide();
    QStringList t;
    loadlinesfromweb(t, server.url(QStringLiteral("/big.txt")), &bar);
    QCOMPARE(t.size(), 1);
    QVERIFY(!bar.isVisible());
    QCOMPARE(bar.value(), bar.maximum());
}

QTEST_MAIN(TestQorWebLines)
#include "tst_qorweblines.moc"
