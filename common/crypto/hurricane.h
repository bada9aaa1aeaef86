#pragma once
// The Hurricane cipher: a symmetric, length-preserving cipher on byte strings built on a keyed
// 256 x 256 Latin square. Stored passwords depend on every detail of the table construction, so
// the algorithms here must stay bit for bit as they are.

#include <QByteArray>
#include <QObject>
#include <QString>

#include <array>
#include <memory>

class QIODevice;

namespace QorLib {

using TIdBytes = QByteArray;

constexpr int MinKeyLength = 16;
constexpr int FileBlockSize = 1024;
// Bytes of a matrix file: the table row by row, no header.
constexpr int MatrixFileSize = 256 * 256;

// Scratch table of the construction; 1024 marks an empty cell.
struct TTempArray {
    quint16 A[256][256];
};

// Table[r][c]: r is the data byte, c the chaining byte.
using THTable = std::array<std::array<quint8, 256>, 256>;

class THBox : public QObject
{
    Q_OBJECT

public:
    explicit THBox(QObject *AOwner = nullptr);
    ~THBox() override;

    // False when Check is set and the table is not a Latin square. Also false, with nothing
    // changed, when InitKey is empty or the key-driven construction can never complete for this
    // key (its searches would repeat forever).
    bool Init(bool MakeRandom, bool Check, const TIdBytes &InitKey, quint16 KeySize);

    // Neither checks Active: before initialisation they use the all-zero tables. An empty Src
    // leaves Dst as it was. Src and Dst may be the same array.
    void Encrypt(TIdBytes Src, TIdBytes &Dst) const;
    void Decrypt(const TIdBytes &Src, TIdBytes &Dst) const;

    // Size bytes in blocks of FileBlockSize, each an independent message. Returns the bytes read;
    // -1 when a stream is missing or a block cannot be written whole.
    qint32 EncryptStream(QIODevice *InStream, QIODevice *OutStream, qint32 Size);
    qint32 DecryptStream(QIODevice *InStream, QIODevice *OutStream, qint32 Size);

    // False when the file cannot be written whole; an existing file is then left as it was.
    bool SaveMatrix(const QString &FileName) const;
    // Loads a matrix file and takes InitKey unchanged; KeyCS keeps its value. False when the file
    // cannot be opened or holds fewer than MatrixFileSize bytes; nothing is changed then.
    bool InitFromFile(const QString &FileName, const TIdBytes &InitKey);

    // Read access for callers that inspect the construction.
    const TIdBytes &key() const { return Key; }
    quint8 keyCS() const { return KeyCS; }
    const THTable &matrix() const { return Matrix; }
    const THTable &matrixInverse() const { return Matrix_1; }

    bool Active = false;

private:
    TIdBytes ExpandKey(const TIdBytes &aKey, quint16 ByteKeySize) const;
    static quint8 FCheckSum(const TIdBytes &bytes);
    bool InitMatrix(bool MakeRandom);
    bool FillRow(bool MakeRandom);
    bool FillMatrix(bool MakeRandom);
    void FillColumn(int s, int t);
    bool CheckSums() const;
    void SetInverse();
    qint32 ProcessStream(QIODevice *InStream, QIODevice *OutStream, qint32 Size, bool encrypting);

    TIdBytes Key;
    quint8 KeyCS = 0;
    std::unique_ptr<TTempArray> TMP;
    THTable Matrix {};
    THTable Matrix_1 {};
};

} // namespace QorLib
