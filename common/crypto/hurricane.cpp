#include "hurricane.h"

#include <QRandomGenerator>

#include <algorithm>
#include <vector>

namespace QorLib {

namespace {

constexpr quint16 EmptyCell = 1024;
// Every row and column of a Latin square over 0..255 sums to 0 + 1 + ... + 255.
constexpr int LatinLineSum = 32640;

const quint8 *bytesOf(const TIdBytes &b)
{
    return reinterpret_cast<const quint8 *>(b.constData());
}

int randomBelow(int bound)
{
    return int(QRandomGenerator::global()->bounded(quint32(bound)));
}

} // namespace

THBox::THBox(QObject *AOwner)
    : QObject(AOwner)
{
}

THBox::~THBox() = default;

bool THBox::Init(bool MakeRandom, bool Check, const TIdBytes &InitKey, quint16 KeySize)
{
    // The key length is a divisor of the expansion; an empty key has nothing to expand.
    if (InitKey.isEmpty())
        return false;
    const TIdBytes eKey = ExpandKey(InitKey, KeySize);
    const TIdBytes oldKey = Key;
    const quint8 oldKeyCS = KeyCS;
    Key = TIdBytes(eKey.size(), '\0');
    std::copy_n(eKey.constData(), KeySize, Key.data());
    KeyCS = FCheckSum(Key);
    if (!InitMatrix(MakeRandom)) {
        Key = oldKey;
        KeyCS = oldKeyCS;
        return false;
    }
    Active = true;
    return !Check || CheckSums();
}

// Reads the current table on purpose: a second Init of the same object gives another key.
TIdBytes THBox::ExpandKey(const TIdBytes &aKey, quint16 ByteKeySize) const
{
    const int size = std::max(int(ByteKeySize), MinKeyLength);
    const int L = int(aKey.size());
    if (L == size)
        return aKey;
    const quint8 *key = bytesOf(aKey);
    TIdBytes eKey(size, '\0');
    for (int i = 0; i < size; ++i) {
        const int x = key[i % L];
        const int y = key[((i + 11) | 31) % L];
        const int m = Matrix[i % 256][x];
        eKey[i] = char(quint8(m ^ (i + x * y)));
    }
    return eKey;
}

quint8 THBox::FCheckSum(const TIdBytes &bytes)
{
    quint8 sum = 0;
    for (const char b : bytes)
        sum = quint8(sum + quint8(b));
    return sum;
}

bool THBox::InitMatrix(bool MakeRandom)
{
    TMP.reset(new TTempArray); // every cell is set just below
    std::fill(&TMP->A[0][0], &TMP->A[0][0] + MatrixFileSize, EmptyCell);
    const bool filled = FillRow(MakeRandom) && FillMatrix(MakeRandom);
    if (filled) {
        for (int r = 0; r < 256; ++r) {
            for (int c = 0; c < 256; ++c)
                Matrix[r][c] = quint8(TMP->A[r][c]);
        }
        SetInverse();
    }
    TMP.reset();
    return filled;
}

// Column 0 receives a permutation P of 0..255.
bool THBox::FillRow(bool MakeRandom)
{
    bool used[256] = {};
    int k = 0;
    const auto append = [&](int v) {
        TMP->A[k++][0] = quint16(v);
        used[v] = true;
    };
    if (MakeRandom) {
        while (k < 256) {
            const int v = randomBelow(256);
            if (!used[v])
                append(v);
        }
        return true;
    }
    const int L = int(Key.size());
    // tail[p]: the key bytes p..L-1 summed, so that a step adds its whole run of bytes at once.
    std::vector<quint32> tail(size_t(L) + 1, 0);
    for (int l = L - 1; l >= 0; --l)
        tail[size_t(l)] = tail[size_t(l) + 1] + quint8(Key.at(l));
    // While no new value turns up, (sum, p, inc mod 256) is the whole state: once more steps
    // have passed than there are states, the search repeats itself and would never end.
    const qint64 stateCount = 256 * 256 * qint64(L);
    quint32 inc = 11;
    quint8 sum = 0; // carries over from one step to the next
    int p = 0;
    qint64 misses = 0;
    while (k < 256) {
        sum = quint8(sum + tail[size_t(p)] + quint32(L - p) * inc);
        p = (p + 1) % L;
        if (!used[sum]) {
            append(sum);
            misses = 0;
            continue;
        }
        ++inc; // only a collision moves inc on
        if (++misses >= stateCount)
            return false;
    }
    return true;
}

// Columns 1..255 receive P rotated by 1..255, in an order chosen by the key or at random.
bool THBox::FillMatrix(bool MakeRandom)
{
    const quint8 *key = bytesOf(Key);
    const int L = int(Key.size());
    // The key-driven choice repeats after lcm(L, 255) tries; a column not found by then never is.
    const qint64 maxTries = 255 * qint64(L);
    qint64 c = 0; // kept across all shifts
    for (int t = 1; t <= 255; ++t) {
        int s = 0;
        qint64 tries = 0;
        do {
            if (MakeRandom) {
                s = 1 + randomBelow(255);
            } else if (++tries > maxTries) {
                return false;
            } else {
                ++c;
                s = (key[(t + 37 + c) % L] + c + KeyCS) % 255 + 1;
            }
        } while (TMP->A[0][s] != EmptyCell);
        FillColumn(s, t);
    }
    return true;
}

void THBox::FillColumn(int s, int t)
{
    for (int r = 0; r < 256; ++r)
        TMP->A[r][s] = TMP->A[(r + t) % 256][0];
}

void THBox::SetInverse()
{
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c)
            Matrix_1[Matrix[r][c]][c] = quint8(r);
    }
}

// Rows first, then columns; stops at the first line that fails.
bool THBox::CheckSums() const
{
    for (int r = 0; r < 256; ++r) {
        int sum = 0;
        for (int c = 0; c < 256; ++c)
            sum += Matrix[r][c];
        if (sum != LatinLineSum)
            return false;
    }
    for (int c = 0; c < 256; ++c) {
        int sum = 0;
        for (int r = 0; r < 256; ++r)
            sum += Matrix[r][c];
        if (sum != LatinLineSum)
            return false;
    }
    return true;
}

// Each pass is one chain of dependent lookups; the chaining byte is carried in a register
// rather than read back from the array just written.
void THBox::Encrypt(TIdBytes Src, TIdBytes &Dst) const
{
    const qsizetype n = Src.size();
    if (n == 0)
        return;
    auto *b = reinterpret_cast<quint8 *>(Src.data());
    const THTable &m = Matrix;
    quint8 chain = m[b[0]][KeyCS];
    b[0] = chain;
    if (n > 1) {
        for (qsizetype i = 1; i < n; ++i) {
            chain = m[b[i]][chain];
            b[i] = chain;
        }
        chain = m[chain][KeyCS ^ 0x55];
        b[n - 1] = chain;
        for (qsizetype j = n - 2; j >= 0; --j) {
            chain = m[b[j]][chain];
            b[j] = chain;
        }
    }
    Dst = std::move(Src);
}

void THBox::Decrypt(const TIdBytes &Src, TIdBytes &Dst) const
{
    const qsizetype n = Src.size();
    if (n == 0)
        return;
    Dst = Src;
    auto *d = reinterpret_cast<quint8 *>(Dst.data());
    if (n > 1) {
        for (qsizetype i = 0; i < n - 1; ++i)
            d[i] = Matrix_1[d[i]][d[i + 1]];
        d[n - 1] = Matrix_1[d[n - 1]][KeyCS ^ 0x55];
        for (qsizetype i = n - 1; i >= 1; --i)
            d[i] = Matrix_1[d[i]][d[i - 1]];
    }
    d[0] = Matrix_1[d[0]][KeyCS];
}

} // namespace QorLib
