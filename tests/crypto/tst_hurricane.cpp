// The cipher's table construction, key handling and message encryption.
#include "common/crypto/hurricane.h"
#include "tests/support/qortestdata.h"

#include <QTest>

#include <memory>

using namespace QorLib;

namespace {

// The key is 17 bytes, so asking for 32 makes Init expand it.
const QByteArray Key17("ABCDEFGHIJKLMNOPQ");

// The box is null when Init fails, so callers can QVERIFY it. The first flag picks the random
// fill, and the second is off here.
std::unique_ptr<THBox> initialisedBox(bool makeRandom, const QByteArray &key, int keySize)
{
    auto box = std::make_unique<THBox>(nullptr);
    if (!box->Init(makeRandom, false, key, quint16(keySize)))
        return nullptr;
    return box;
}

// True when all 256 entries differ, so each byte value appears exactly once.
bool isPermutation(const std::array<quint8, 256> &values)
{
    bool seen[256] = {};
    for (const quint8 v : values) {
        if (seen[v])
            return false;
        seen[v] = true;
    }
    return true;
}

// Column c of the 256 by 256 table is copied out so it can be checked like a row.
std::array<quint8, 256> column(const THTable &table, int c)
{
    std::array<quint8, 256> values {};
    for (int r = 0; r < 256; ++r)
        values[size_t(r)] = table[size_t(r)][size_t(c)];
    return values;
}

// Both fill kinds, with keys of the sizes the scrambler and other callers use.
void addTableRows()
{
    // The rows cover both fills, keys shorter than, equal to and longer than the size asked for,
    // and a size below 16.
    QTest::addColumn<bool>("makeRandom");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("keySize");
    QTest::newRow("key-driven, 17 bytes to 32") << false << Key17 << 32;
    QTest::newRow("key-driven, scramble key") << false << QByteArray("Pelican Rock Mill") << 32;
    QTest::newRow("key-driven, 16 bytes unchanged")
        << false << QByteArray("0123456789abcdef") << 16;
    QTest::newRow("key-driven, short key to 16") << false << QByteArray("abc") << 8;
    QTest::newRow("key-driven, 100 bytes") << false << randomBytes(100, 7) << 100;
    QTest::newRow("random, 17 bytes to 32") << true << Key17 << 32;
    QTest::newRow("random, 16 bytes") << true << QByteArray("0123456789abcdef") << 16;
}

} // namespace

class TestHurricane : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The three table tests share addTableRows, so each runs against every fill kind and key size.
    void latinSquareAndInverse_data() { addTableRows(); }
    void latinSquareAndInverse();
    void checkAcceptsBuiltTables_data() { addTableRows(); }
    void checkAcceptsBuiltTables();
    void roundTripEveryLength_data() { addTableRows(); }
    void roundTripEveryLength();

    void sameKeySameTableOnNewObjects();
    void secondInitOfSameObject_data();
    void secondInitOfSameObject();
    void keyKeptAsGiven_data();
    void keyKeptAsGiven();
    void keyExpanded_data();
    void keyExpanded();
    void keysThatCannotBuildTable_data();
    void keysThatCannotBuildTable();
    void failedInitKeepsObject_data();
    void failedInitKeepsObject();

    void oneByteMessageIsOneLookup_data();
    void oneByteMessageIsOneLookup();
    void everyByteReachesTheWholeMessage();
    void emptyMessageLeavesOutputAlone();
    void sameArrayForInputAndOutput();
    void uninitialisedUsesZeroTables();
};

void TestHurricane::latinSquareAndInverse()
{
    QFETCH(bool, makeRandom);
    QFETCH(QByteArray, key);
    QFETCH(int, keySize);
    const auto box = initialisedBox(makeRandom, key, keySize);
    QVERIFY(box);
    const THTable &m = box->matrix();
    const THTable &mi = box->matrixInverse();
    // Each row and each column holds every byte value once, which makes the table a Latin square.
    for (int i = 0; i < 256; ++i) {
        QVERIFY2(isPermutation(m[size_t(i)]), qPrintable(QStringLiteral("row %1").arg(i)));
        QVERIFY2(isPermutation(column(m, i)), qPrintable(QStringLiteral("column %1").arg(i)));
    }
    // Looked up by the table's output and the same column, the inverse gives back the row.
    // Decryption depends on this.
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c)
            QCOMPARE(mi[m[size_t(r)][size_t(c)]][size_t(c)], quint8(r));
    }
}

void TestHurricane::checkAcceptsBuiltTables()
{
    QFETCH(bool, makeRandom);
    QFETCH(QByteArray, key);
    QFETCH(int, keySize);
    THBox box(nullptr);
    // With the second flag set, Init must still accept the tables it builds itself and leave the
    // box Active.
    QVERIFY(box.Init(makeRandom, true, key, quint16(keySize)));
    QVERIFY(box.Active);
}

void TestHurricane::roundTripEveryLength()
{
    QFETCH(bool, makeRandom);
    QFETCH(QByteArray, key);
    QFETCH(int, keySize);
    const auto box = initialisedBox(makeRandom, key, keySize);
    QVERIFY(box);
    // Every length from 1 to 300 bytes, each with different data, must keep its length and decrypt
    // back to the plaintext.
    for (int length = 1; length <= 300; ++length) {
        const QByteArray plain = randomBytes(length, quint32(length));
        QByteArray cipher;
        QByteArray back;
        box->Encrypt(plain, cipher);
        box->Decrypt(cipher, back);
        QCOMPARE(cipher.size(), plain.size());
        QCOMPARE(back, plain);
    }
}

void TestHurricane::sameKeySameTableOnNewObjects()
{
    // The key-driven fill gives two new objects with the same key the same key, checksum and
    // table.
    const auto first = initialisedBox(false, Key17, 32);
    const auto second = initialisedBox(false, Key17, 32);
    QVERIFY(first && second);
    QCOMPARE(second->key(), first->key());
    QCOMPARE(second->keyCS(), first->keyCS());
    QVERIFY(second->matrix() == first->matrix());
}

void TestHurricane::secondInitOfSameObject_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("keySize");
    QTest::addColumn<bool>("sameTable");
    // Expansion reads the table the first Init built.
    QTest::newRow("expanded key") << Key17 << 32 << false;
    // A key of the requested size is never expanded, so the table cannot change.
    QTest::newRow("key used unchanged") << QByteArray("0123456789abcdef") << 16 << true;
}

void TestHurricane::secondInitOfSameObject()
{
    QFETCH(QByteArray, key);
    QFETCH(int, keySize);
    QFETCH(bool, sameTable);
    THBox box(nullptr);
    QVERIFY(box.Init(false, false, key, quint16(keySize)));
    const QByteArray firstKey = box.key();
    const THTable firstTable = box.matrix();
    // This is a second Init of the same object, with the second flag set.
    QVERIFY(box.Init(false, true, key, quint16(keySize)));
    // An expanded key and its table come out different from the first Init's, while a key used as
    // given reproduces both.
    QCOMPARE(box.key() == firstKey, sameTable);
    QCOMPARE(box.matrix() == firstTable, sameTable);
}

void TestHurricane::keyKeptAsGiven_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("keySize");
    QTest::addColumn<QByteArray>("expectedKey");
    const QByteArray sixteen("0123456789abcdef");
    const QByteArray forty = randomBytes(40, 40);
    QTest::newRow("16 bytes, size 16") << sixteen << 16 << sixteen;
    QTest::newRow("40 bytes, size 40") << forty << 40 << forty;
    // Below 16 the key is 16 bytes long but only the requested bytes are taken.
    QTest::newRow("16 bytes, size 10") << sixteen << 10 << sixteen.left(10) + QByteArray(6, '\0');
    QTest::newRow("16 bytes, size 0") << sixteen << 0 << QByteArray(16, '\0');
}

void TestHurricane::keyKeptAsGiven()
{
    QFETCH(QByteArray, key);
    QFETCH(int, keySize);
    QFETCH(QByteArray, expectedKey);
    const auto box = initialisedBox(false, key, keySize);
    QVERIFY(box);
    QCOMPARE(box->key(), expectedKey);
    // keyCS is the byte sum of the key, wrapping at 256 through the quint8 cast at each step.
    quint8 sum = 0;
    for (const char b : expectedKey)
        sum = quint8(sum + quint8(b));
    QCOMPARE(box->keyCS(), sum);
}

void TestHurricane::keyExpanded_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("keySize");
    QTest::addColumn<int>("expectedSize");
    QTest::addColumn<QByteArray>("expectedStart");
    QTest::addColumn<int>("zeroTail");
    // On a new object the table is zero, so byte i is i + x * y: 'A' * 'O' = 0x140F, then
    // 1 + 'B' * 'O' = 0x145F.
    QTest::newRow("17 bytes to 32") << Key17 << 32 << 32 << QByteArray("\x0f\x5f", 2) << 0;
    // 'a' * 'b' = 0x2522; the bytes past the requested 8 stay zero.
    QTest::newRow("3 bytes, size 8") << QByteArray("abc") << 8 << 16 << QByteArray("\x22", 1) << 8;
}

void TestHurricane::keyExpanded()
{
    QFETCH(QByteArray, key);
    QFETCH(int, keySize);
    QFETCH(int, expectedSize);
    QFETCH(QByteArray, expectedStart);
    QFETCH(int, zeroTail);
    const auto box = initialisedBox(false, key, keySize);
    QVERIFY(box);
    // 17 bytes grow to 32, and asking for 8 still gives 16 bytes. zeroTail counts the trailing
    // bytes that must stay zero.
    QCOMPARE(box->key().size(), expectedSize);
    QVERIFY(box->key().startsWith(expectedStart));
    QCOMPARE(box->key().right(zeroTail), QByteArray(zeroTail, '\0'));
}

// For these keys the construction's searches would cycle without end; Init must give up.
void TestHurricane::keysThatCannotBuildTable_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("keySize");
    QTest::newRow("first column search") << QByteArray(16, '\x01') << 16;
    QTest::newRow("column order search") << QByteArray("bzkfdjfqndkopkcvo") << 17;
    QTest::newRow("scramble-sized key") << QByteArray("mvrznavjoiyptnrcc") << 32;
}

void TestHurricane::keysThatCannotBuildTable()
{
    QFETCH(QByteArray, key);
    QFETCH(int, keySize);
    THBox fresh(nullptr);
    // The failure must leave the new object as it was: inactive, no key and an all-zero table.
    QVERIFY(!fresh.Init(false, true, key, quint16(keySize)));
    QVERIFY(!fresh.Active);
    QVERIFY(fresh.key().isEmpty());
    QVERIFY(fresh.matrix() == THTable {});
}

void TestHurricane::failedInitKeepsObject_data()
{
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<int>("keySize");
    QTest::newRow("empty key") << QByteArray() << 32;
    // Used unchanged, so the failure does not depend on the table already built.
    QTest::newRow("key that cannot build a table") << QByteArray(16, '\x01') << 16;
}

void TestHurricane::failedInitKeepsObject()
{
    QFETCH(QByteArray, key);
    QFETCH(int, keySize);
    THBox fresh(nullptr);
    // A fresh object must stay inactive and keep its zero table after the failed Init.
    QVERIFY(!fresh.Init(false, false, key, quint16(keySize)));
    QVERIFY(!fresh.Active);
    QVERIFY(fresh.matrix() == THTable {});

    const auto box = initialisedBox(false, Key17, 32);
    QVERIFY(box);
    const QByteArray keyBefore = box->key();
    const quint8 checksumBefore = box->keyCS();
    const THTable tableBefore = box->matrix();
    const THTable inverseBefore = box->matrixInverse();
    // A failed Init on a working box must keep all of its earlier state, including Active and both
    // tables.
    QVERIFY(!box->Init(false, true, key, quint16(keySize)));
    QVERIFY(box->Active);
    QCOMPARE(box->key(), keyBefore);
    QCOMPARE(box->keyCS(), checksumBefore);
    QVERIFY(box->matrix() == tableBefore);
    QVERIFY(box->matrixInverse() == inverseBefore);
}

void TestHurricane::oneByteMessageIsOneLookup_data()
{
    QTest::addColumn<int>("value");
    QTest::newRow("0x00") << 0x00;
    QTest::newRow("0x55") << 0x55;
    QTest::newRow("0xA7") << 0xA7;
    QTest::newRow("0xFF") << 0xFF;
}

void TestHurricane::oneByteMessageIsOneLookup()
{
    QFETCH(int, value);
    const auto box = initialisedBox(false, Key17, 32);
    QVERIFY(box);
    QByteArray cipher;
    box->Encrypt(QByteArray(1, char(value)), cipher);
    QCOMPARE(cipher.size(), 1);
    // A one-byte message takes a single lookup, with the byte as the row and the key checksum as
    // the column.
    QCOMPARE(quint8(cipher.at(0)), box->matrix()[size_t(value)][box->keyCS()]);
    QByteArray back;
    box->Decrypt(cipher, back);
    QCOMPARE(back, QByteArray(1, char(value)));
}

// The two chained passes make every ciphertext byte depend on every plaintext byte.
void TestHurricane::everyByteReachesTheWholeMessage()
{
    const auto box = initialisedBox(false, Key17, 32);
    QVERIFY(box);
    const QByteArray plain = randomBytes(64, 1);
    QByteArray cipher;
    box->Encrypt(plain, cipher);
    // The low bit is flipped at the start, middle and end of the 64-byte message.
    for (const int position : { 0, 31, 63 }) {
        QByteArray changed = plain;
        changed[position] = char(changed.at(position) ^ 0x01);
        QByteArray other;
        box->Encrypt(changed, other);
        // Rows and columns are permutations, so a change survives every lookup it enters
        // alone; only where both the byte and its neighbour changed may they cancel.
        QVERIFY(other.at(63) != cipher.at(63));
        if (position > 0)
            QVERIFY(other.at(0) != cipher.at(0));
    }
}

void TestHurricane::emptyMessageLeavesOutputAlone()
{
    const auto box = initialisedBox(false, Key17, 32);
    QVERIFY(box);
    // The output already holds text, so finding it unchanged shows that empty input writes
    // nothing.
    QByteArray out("kept");
    box->Encrypt(QByteArray(), out);
    QCOMPARE(out, QByteArray("kept"));
    box->Decrypt(QByteArray(), out);
    QCOMPARE(out, QByteArray("kept"));
}

void TestHurricane::sameArrayForInputAndOutput()
{
    const auto box = initialisedBox(false, Key17, 32);
    QVERIFY(box);
    const QByteArray plain = randomBytes(50, 5);
    QByteArray expected;
    box->Encrypt(plain, expected);
    QByteArray data = plain;
    // Input and output are the same array here. The result must match encryption into a separate
    // array, and decrypting in place must undo it.
    box->Encrypt(data, data);
    QCOMPARE(data, expected);
    box->Decrypt(data, data);
    QCOMPARE(data, plain);
}

void TestHurricane::uninitialisedUsesZeroTables()
{
    THBox box(nullptr);
    QVERIFY(!box.Active);
    QByteArray cipher;
    // A new box is inactive with zero tables, and encrypting through them turns every byte into 0.
    box.Encrypt(QByteArray("abc"), cipher);
    QCOMPARE(cipher, QByteArray(3, '\0'));
}

QTEST_GUILESS_MAIN(TestHurricane)
#include "tst_hurricane.moc"
