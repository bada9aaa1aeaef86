// The cipher's stream operations and matrix files.
#include "common/crypto/hurricane.h"
#include "tests/support/qortestdata.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace QorLib;

namespace {

// Seventeen-byte key used by every box in these tests, so two boxes built from it report the same
// key checksum.
const QByteArray Key17("ABCDEFGHIJKLMNOPQ");

// Accepts writes until its capacity is used up, then fails, as a full disk does.
class FailDevice : public QIODevice
{
public:
    // Opens itself write-only on construction, because a QIODevice refuses writes until it is
    // open, so the stream call gets a device that is ready to use.
    explicit FailDevice(qint64 capacity)
        : pCapacity(capacity)
    {
        open(QIODevice::WriteOnly);
    }

protected:
    qint64 readData(char *, qint64) override { return -1; }
    // Accepts a write only while the running total stays within capacity. With 2000, a 1024-byte
    // write brings the total to 1024; a second one would reach 2048, so it returns -1 and counts
    // nothing.
    qint64 writeData(const char *, qint64 len) override
    {
        if (pWritten + len > pCapacity)
            return -1;
        pWritten += len;
        return len;
    }

private:
    qint64 pCapacity;
    qint64 pWritten = 0;
};

// Returns an empty array when the file cannot be opened, so a missing file and an empty one
// compare alike.
QByteArray fileBytes(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// True only when the whole array was written; a short write counts as failure.
bool writeFile(const QString &fileName, const QByteArray &data)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// Concatenates the rows in order, giving the byte layout that a saved matrix file is compared
// against.
QByteArray tableBytes(const THTable &table)
{
    QByteArray bytes;
    for (const auto &row : table)
        bytes.append(reinterpret_cast<const char *>(row.data()), qsizetype(row.size()));
    return bytes;
}

} // namespace

class TestHurricaneFile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void streamBlocks_data();
    void streamBlocks();
    void streamWriteFails();
    void streamMissing();

    void matrixFileRoundTrip();
    void matrixFileKeepsKeyAndChecksum();
    void unreadableMatrixFile_data();
    void unreadableMatrixFile();
    void matrixFileNotWritable();

private:
    std::unique_ptr<THBox> pBox;
    std::unique_ptr<QTemporaryDir> pDir;
};

// Runs before each test function, so every test gets a freshly initialised box and its own empty
// temporary folder.
void TestHurricaneFile::init()
{
    pBox = std::make_unique<THBox>(nullptr);
    QVERIFY(pBox->Init(false, false, Key17, 32));
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
}

// Rows give the input length, the size passed to both stream calls and the plaintext lengths of
// the blocks expected. Blocks hold at most 1024 bytes, so 2500 splits as 1024 + 1024 + 452, and a
// size of 1500 over 3000 input bytes stops after 1024 + 476.
void TestHurricaneFile::streamBlocks_data()
{
    QTest::addColumn<int>("inputLength");
    QTest::addColumn<int>("size");
    QTest::addColumn<QList<int>>("blocks");
    QTest::newRow("2500 bytes") << 2500 << 2500 << QList<int> { 1024, 1024, 452 };
    QTest::newRow("exactly one block") << 1024 << 1024 << QList<int> { 1024 };
    QTest::newRow("less than a block") << 100 << 100 << QList<int> { 100 };
    QTest::newRow("more input than size") << 3000 << 1500 << QList<int> { 1024, 476 };
    // A short read does not stop the loop; later blocks find what is left, then nothing.
    QTest::newRow("short input") << 1500 << 2500 << QList<int> { 1024, 476 };
    // Empty input, a zero size and a negative size all expect no blocks, so both stream calls must
    // return 0 and write nothing.
    QTest::newRow("empty input") << 0 << 2500 << QList<int> {};
    QTest::newRow("size zero") << 100 << 0 << QList<int> {};
    QTest::newRow("negative size") << 100 << -5 << QList<int> {};
}

// Each block is its own message: chaining restarts in every block.
void TestHurricaneFile::streamBlocks()
{
    QFETCH(int, inputLength);
    QFETCH(int, size);
    QFETCH(QList<int>, blocks);
    const QByteArray plain = randomBytes(inputLength, 3);
    QByteArray expected;
    // Ends as the sum of the block lengths, which is the count both stream calls must return; for
    // "short input" that is 1024 + 476 = 1500.
    int offset = 0;
    // Encrypts each block on its own and concatenates the results, which matches the stream output
    // only if the stream starts afresh in every block.
    for (const int length : blocks) {
        QByteArray block;
        pBox->Encrypt(plain.mid(offset, length), block);
        expected += block;
        offset += length;
    }

    QBuffer in;
    in.setData(plain);
    in.open(QIODevice::ReadOnly);
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QCOMPARE(pBox->EncryptStream(&in, &out, size), offset);
    QCOMPARE(out.data(), expected);

    // Decrypting with the same size must split on the same boundaries and give back exactly the
    // bytes that were consumed, such as the first 1500 of 3000.
    QBuffer cipherIn;
    cipherIn.setData(out.data());
    cipherIn.open(QIODevice::ReadOnly);
    QBuffer plainOut;
    plainOut.open(QIODevice::WriteOnly);
    QCOMPARE(pBox->DecryptStream(&cipherIn, &plainOut, size), offset);
    QCOMPARE(plainOut.data(), plain.left(offset));
}

// The device refuses writes past 2000 bytes, and the test expects -1 once a write is refused, not
// the count written so far.
void TestHurricaneFile::streamWriteFails()
{
    QBuffer in;
    in.setData(randomBytes(2500, 4));
    in.open(QIODevice::ReadOnly);
    FailDevice out(2000);
    QCOMPARE(pBox->EncryptStream(&in, &out, 2500), -1);
}

// A null input or a null output device makes either direction return -1.
void TestHurricaneFile::streamMissing()
{
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    QCOMPARE(pBox->EncryptStream(nullptr, &buffer, 10), -1);
    QCOMPARE(pBox->DecryptStream(&buffer, nullptr, 10), -1);
}

void TestHurricaneFile::matrixFileRoundTrip()
{
    const QString fileName = pDir->filePath(QStringLiteral("table.bin"));
    // The file already exists, so the save has to replace it; the comparison below shows that the
    // file then holds the table rows and nothing else.
    QVERIFY(writeFile(fileName, QByteArray("older and shorter contents")));
    THBox saved(nullptr);
    QVERIFY(saved.Init(true, true, Key17, 32));
    QVERIFY(saved.SaveMatrix(fileName));
    QCOMPARE(fileBytes(fileName), tableBytes(saved.matrix()));

    // Same key, so the same checksum, but another random table until the file is loaded.
    THBox loaded(nullptr);
    QVERIFY(loaded.Init(true, false, Key17, 32));
    QCOMPARE(loaded.keyCS(), saved.keyCS());
    QVERIFY(loaded.matrix() != saved.matrix());
    // Loading replaces both the table and its inverse; after that the two boxes encrypt alike and
    // each decrypts the other's output.
    QVERIFY(loaded.InitFromFile(fileName, Key17));
    QVERIFY(loaded.matrix() == saved.matrix());
    QVERIFY(loaded.matrixInverse() == saved.matrixInverse());

    const QByteArray message = randomBytes(200, 6);
    QByteArray savedCipher;
    QByteArray loadedCipher;
    saved.Encrypt(message, savedCipher);
    loaded.Encrypt(message, loadedCipher);
    QCOMPARE(loadedCipher, savedCipher);
    QByteArray back;
    loaded.Decrypt(savedCipher, back);
    QCOMPARE(back, message);
}

// The key is taken as given and the checksum is not recomputed: a new object keeps 0.
void TestHurricaneFile::matrixFileKeepsKeyAndChecksum()
{
    const QString fileName = pDir->filePath(QStringLiteral("table.bin"));
    // Saves the table of the box from init, whose key is Key17, and then loads it under a
    // different key.
    QVERIFY(pBox->SaveMatrix(fileName));
    THBox loaded(nullptr);
    QVERIFY(loaded.InitFromFile(fileName, QByteArray("abc")));
    QVERIFY(loaded.Active);
    QCOMPARE(loaded.key(), QByteArray("abc"));
    QCOMPARE(loaded.keyCS(), quint8(0));
    QByteArray cipher;
    loaded.Encrypt(QByteArray("x"), cipher);
    // For a one-byte message the first cipher byte is the saved table's entry at row 'x', column
    // 0, so the loaded box uses the file's table whatever key it was given.
    QCOMPARE(quint8(cipher.at(0)), pBox->matrix()[quint8('x')][0]);
}

// Three ways a load can fail: no file, an empty file, and a file one byte shorter than
// MatrixFileSize, which shows that a load needs the full size.
void TestHurricaneFile::unreadableMatrixFile_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<bool>("exists");
    QTest::newRow("missing") << QByteArray() << false;
    QTest::newRow("empty") << QByteArray() << true;
    QTest::newRow("one byte short") << randomBytes(MatrixFileSize - 1, 8) << true;
}

void TestHurricaneFile::unreadableMatrixFile()
{
    QFETCH(QByteArray, contents);
    QFETCH(bool, exists);
    const QString fileName = pDir->filePath(QStringLiteral("table.bin"));
    if (exists)
        QVERIFY(writeFile(fileName, contents));

    // A failed load on a new object leaves it inactive, with an empty key and empty tables.
    THBox fresh(nullptr);
    QVERIFY(!fresh.InitFromFile(fileName, Key17));
    QVERIFY(!fresh.Active);
    QVERIFY(fresh.key().isEmpty());
    QVERIFY(fresh.matrix() == THTable {});
    QVERIFY(fresh.matrixInverse() == THTable {});

    // A failed load on a box that is already active must leave its key, table, inverse and Active
    // flag as they were.
    const QByteArray keyBefore = pBox->key();
    const THTable tableBefore = pBox->matrix();
    const THTable inverseBefore = pBox->matrixInverse();
    QVERIFY(!pBox->InitFromFile(fileName, QByteArray("other")));
    QVERIFY(pBox->Active);
    QCOMPARE(pBox->key(), keyBefore);
    QVERIFY(pBox->matrix() == tableBefore);
    QVERIFY(pBox->matrixInverse() == inverseBefore);
}

void TestHurricaneFile::matrixFileNotWritable()
{
    // The folder in this path does not exist, so the save fails and must not leave a file behind.
    const QString fileName = pDir->filePath(QStringLiteral("no such folder/table.bin"));
    QVERIFY(!pBox->SaveMatrix(fileName));
    QVERIFY(!QFile::exists(fileName));
}

QTEST_GUILESS_MAIN(TestHurricaneFile)
#include "tst_hurricanefile.moc"
