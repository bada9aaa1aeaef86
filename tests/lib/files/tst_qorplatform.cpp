// The platform layer's non-process half: error codes, folders, the 8-bit code page, native files.
#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "filefixtures.h"

#include <QHostAddress>

#include <cerrno>

using namespace FileFixtures;
using namespace QorLib::Platform;

class TestQorPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void errorCodes_data();
    void errorCodes();
    void errorDescriptions_data();
    void errorDescriptions();
    void environment();
    void specialFolders();
    void codePageRoundTrip_data();
    void codePageRoundTrip();
    void machineQuestions();
    void nativeFileResults_data();
    void nativeFileResults();
    void renameNeverReplaces();
    void copyFromCopiesEverything();
    void fileTimeCopied();

private:
    QTemporaryDir pDir;
    QString path(const QString &name) const { return pDir.path() + QLatin1Char('/') + name; }
};

// mapErrno turns errno values into the library's codes, and several errno values share one code.
// For example, EACCES, EPERM, EROFS and EISDIR all give 5.
void TestQorPlatform::errorCodes_data()
{
    QTest::addColumn<int>("errnoValue");
    QTest::addColumn<int>("expected");
    QTest::newRow("success") << 0 << 0;
    QTest::newRow("ENOENT") << ENOENT << 2;
    QTest::newRow("ENOTDIR") << ENOTDIR << 3;
    QTest::newRow("EACCES") << EACCES << 5;
    QTest::newRow("EPERM") << EPERM << 5;
    QTest::newRow("EROFS") << EROFS << 5;
    QTest::newRow("EBUSY") << EBUSY << 32;
    QTest::newRow("ETXTBSY") << ETXTBSY << 32;
    QTest::newRow("EEXIST") << EEXIST << 80;
    QTest::newRow("ENOSPC") << ENOSPC << 112;
    QTest::newRow("EDQUOT") << EDQUOT << 112;
    QTest::newRow("EFBIG") << EFBIG << 112;
    QTest::newRow("EISDIR") << EISDIR << 5;
    QTest::newRow("EIO") << EIO << 1117;
    QTest::newRow("EXDEV") << EXDEV << 17;
    QTest::newRow("ENOTEMPTY") << ENOTEMPTY << 145;
    QTest::newRow("EPIPE") << EPIPE << 109;
    QTest::newRow("EMFILE") << EMFILE << 4;
    QTest::newRow("EBADF") << EBADF << 6;
    QTest::newRow("EINVAL") << EINVAL << 87;
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << 206;
    QTest::newRow("ELOOP") << ELOOP << 1921;
    QTest::newRow("ENOEXEC") << ENOEXEC << 193;
    QTest::newRow("ESTALE") << ESTALE << 59;
    // Outside every code the programs test for, whatever the errno.
    QTest::newRow("ENOMSG, unmapped") << ENOMSG << (0x20000000 + ENOMSG);
    // An unmapped errno comes back as 0x20000000 plus the errno, so the errno can be recovered by
    // subtraction.
    QTest::newRow("EPROTO, unmapped") << EPROTO << (0x20000000 + EPROTO);
}

void TestQorPlatform::errorCodes()
{
    QFETCH(int, errnoValue);
    QFETCH(int, expected);
    QCOMPARE(mapErrno(errnoValue), expected);
    // Every code, mapped or not, must have a non-empty description.
    QVERIFY(!errorDescription(expected).isEmpty());
}

void TestQorPlatform::errorDescriptions_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");
    QTest::newRow("missing file") << 2 << "file not found";
    QTest::newRow("denied") << 5 << "access denied";
    QTest::newRow("disk full") << 112 << "disk full";
    // A code without its own text is described as "error " followed by the code in decimal.
    QTest::newRow("unmapped") << (0x20000000 + ENOMSG)
                              << QStringLiteral("error %1").arg(0x20000000 + ENOMSG);
}

void TestQorPlatform::errorDescriptions()
{
    QFETCH(int, code);
    QFETCH(QString, expected);
    QCOMPARE(errorDescription(code), expected);
}

void TestQorPlatform::environment()
{
    // The "=" inside the value checks that the value is read whole.
    qputenv("KELMORA_TEST_VARIABLE", "value with = sign");
    QCOMPARE(environmentVariable(QStringLiteral("KELMORA_TEST_VARIABLE")),
        QStringLiteral("value with = sign"));
    qunsetenv("KELMORA_TEST_VARIABLE");
    // An unset variable reads as an empty string.
    QCOMPARE(environmentVariable(QStringLiteral("KELMORA_TEST_VARIABLE")), QString());
    QCOMPARE(pathDelimiter(), QStringLiteral("/"));
    QCOMPARE(executableSuffix(), QString());

    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", pDir.path().toLocal8Bit());
    const QString temp = tempFolder();
    qputenv("TMPDIR", saved);
    // tempFolder returns TMPDIR as given, without the trailing delimiter that TempPath adds.
    QCOMPARE(temp, pDir.path());
}

void TestQorPlatform::specialFolders()
{
    QTemporaryDir home;
    qputenv("HOME", home.path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    QCOMPARE(specialFolder(CsidlPersonal), home.path() + QStringLiteral("/Documents"));
    QCOMPARE(specialFolder(CsidlCommonDocuments), QStringLiteral("/var/lib/kelmora/Documents"));
    // An id with no mapping, here 26, gives an empty string.
    QCOMPARE(specialFolder(26), QString());
}

void TestQorPlatform::codePageRoundTrip_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("ASCII") << "Folder=\\\\srv\\progs";
    QTest::newRow("accented") << QStringLiteral("Gr\u00fc\u00dfe, caf\u00e9");
    QTest::newRow("empty") << "";
}

void TestQorPlatform::codePageRoundTrip()
{
    QFETCH(QString, text);
    // The text must survive toSystem8Bit and fromSystem8Bit unchanged, including accented letters
    // and the empty string.
    QCOMPARE(fromSystem8Bit(toSystem8Bit(text)), text);
}

// The answers depend on the machine, so only their form is checked. The address may be empty, but
// if present it must parse as IPv4.
void TestQorPlatform::machineQuestions()
{
    QVERIFY(!debuggerAttached());
    QVERIFY(!localHostName().isEmpty());
    const QString ip = localIPv4();
    QVERIFY2(ip.isEmpty() || QHostAddress(ip).protocol() == QAbstractSocket::IPv4Protocol,
        qPrintable(ip));
}

// open returns 0 on success and a library code otherwise. A missing file or folder on the way
// gives 2, a path below a plain file 3, a folder opened as a file 5, and CreateNew on an existing
// name 80.
void TestQorPlatform::nativeFileResults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("how");
    QTest::addColumn<int>("expected");
    QTest::newRow("read an existing file") << "file" << int(OpenFor::Read) << 0;
    QTest::newRow("read a missing file") << "missing" << int(OpenFor::Read) << 2;
    QTest::newRow("read a folder") << "folder" << int(OpenFor::Read) << 5;
    QTest::newRow("read below a file") << "file/x" << int(OpenFor::Read) << 3;
    QTest::newRow("write into a missing folder") << "no/x" << int(OpenFor::Write) << 2;
    QTest::newRow("append to a folder") << "folder" << int(OpenFor::Append) << 5;
    QTest::newRow("create a taken name") << "file" << int(OpenFor::CreateNew) << 80;
    QTest::newRow("create a free name") << "fresh" << int(OpenFor::CreateNew) << 0;
}

void TestQorPlatform::nativeFileResults()
{
    QFETCH(QString, name);
    QFETCH(int, how);
    QFETCH(int, expected);
    QVERIFY(writeBytes(path(QStringLiteral("file")), "content"));
    QVERIFY(QDir().mkpath(path(QStringLiteral("folder"))));
    // "fresh" is removed so CreateNew finds the name free, even after the row that created it.
    QFile::remove(path(QStringLiteral("fresh")));
    NativeFile file;
    QCOMPARE(file.open(path(name), OpenFor(how)), expected);
    QCOMPARE(file.isOpen(), expected == 0);
    // close returns 0 whether or not the open succeeded, and leaves the file closed.
    QCOMPARE(file.close(), 0);
    QVERIFY(!file.isOpen());

    FileStatus status;
    QCOMPARE(fileStatus(path(QStringLiteral("folder")), status), 0);
    QVERIFY(status.isFolder && !status.isRegularFile);
    // removeFile refuses a folder with 5.
    QCOMPARE(removeFile(path(QStringLiteral("folder"))), 5);
    // A failed fileStatus still fills the structure, with exists false.
    QCOMPARE(fileStatus(path(QStringLiteral("missing")), status), 2);
    QVERIFY(!status.exists);
}

// renameFile refuses an existing target with 80 and leaves it untouched. replaceFile overwrites
// the target, and the source name is gone afterwards.
void TestQorPlatform::renameNeverReplaces()
{
    QVERIFY(writeBytes(path(QStringLiteral("a")), "a"));
    QVERIFY(writeBytes(path(QStringLiteral("b")), "b"));
    QCOMPARE(renameFile(path(QStringLiteral("a")), path(QStringLiteral("b"))), 80);
    QCOMPARE(readBytes(path(QStringLiteral("b"))), QByteArray("b"));
    QCOMPARE(replaceFile(path(QStringLiteral("a")), path(QStringLiteral("b"))), 0);
    QCOMPARE(readBytes(path(QStringLiteral("b"))), QByteArray("a"));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("a"))));
}

void TestQorPlatform::copyFromCopiesEverything()
{
    QByteArray content;
    // The 300000 bytes cycle through "a" to "z", so a copy that stops short or repeats a block
    // shows in the comparison.
    for (int i = 0; i < 300000; ++i)
        content += char('a' + i % 26);
    QVERIFY(writeBytes(path(QStringLiteral("big")), content));
    NativeFile in;
    NativeFile out;
    QCOMPARE(in.open(path(QStringLiteral("big")), OpenFor::Read), 0);
    QCOMPARE(out.open(path(QStringLiteral("big-copy")), OpenFor::Write), 0);
    QVERIFY(out.isRegularFile());
    QCOMPARE(out.copyFrom(in), 0);
    QCOMPARE(out.close(), 0);
    QCOMPARE(readBytes(path(QStringLiteral("big-copy"))), content);
}

void TestQorPlatform::fileTimeCopied()
{
    QVERIFY(writeBytes(path(QStringLiteral("src")), "s"));
    QVERIFY(writeBytes(path(QStringLiteral("dst")), "d"));
    // The 250 milliseconds check that the time is copied below whole seconds. A missing source
    // makes copyFileTime return false.
    const QDateTime old(QDate(2021, 6, 1), QTime(8, 0, 0, 250));
    QVERIFY(setModified(path(QStringLiteral("src")), old));
    QVERIFY(copyFileTime(path(QStringLiteral("src")), path(QStringLiteral("dst"))));
    QCOMPARE(QFileInfo(path(QStringLiteral("dst"))).lastModified(), old);
    QVERIFY(!copyFileTime(path(QStringLiteral("missing")), path(QStringLiteral("dst"))));
}

QTEST_GUILESS_MAIN(TestQorPlatform)
#include "tst_qorplatform.moc"
