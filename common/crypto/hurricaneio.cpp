// The cipher's stream and matrix-file operations.
#include "hurricane.h"

#include <QFile>
#include <QIODevice>
#include <QSaveFile>

namespace QorLib {

qint32 THBox::EncryptStream(QIODevice *InStream, QIODevice *OutStream, qint32 Size)
{
    return ProcessStream(InStream, OutStream, Size, true);
}

qint32 THBox::DecryptStream(QIODevice *InStream, QIODevice *OutStream, qint32 Size)
{
    return ProcessStream(InStream, OutStream, Size, false);
}

// Every block is one message, so chaining restarts in each. A short read does not end the loop:
// later blocks read whatever is left.
qint32 THBox::ProcessStream(QIODevice *InStream, QIODevice *OutStream, qint32 Size, bool encrypting)
{
    // A missing stream gives -1; a Size of 0 or less reads nothing and gives 0.
    if (!InStream || !OutStream)
        return -1;
    if (Size <= 0)
        return 0;
    // Size 2500 gives two full blocks and a last block of 452; Size 2048 gives rest 0, and the
    // third pass stops at once.
    const qint32 blocks = Size / FileBlockSize;
    const qint32 rest = Size % FileBlockSize;
    qint32 result = 0;
    for (qint32 i = 0; i <= blocks; ++i) {
        const qint32 wanted = i < blocks ? FileBlockSize : rest;
        if (wanted == 0)
            break;
        // A short read is processed as it is; an empty read is skipped without being counted.
        const TIdBytes block = InStream->read(wanted);
        if (block.isEmpty())
            continue;
        TIdBytes done;
        if (encrypting)
            Encrypt(block, done);
        else
            Decrypt(block, done);
        // Blocks already written stay written when a later block fails.
        if (OutStream->write(done) != done.size())
            return -1;
        // Counts the bytes read, which equal the bytes written because the cipher keeps the
        // length.
        result += qint32(block.size());
    }
    return result;
}

bool THBox::SaveMatrix(const QString &FileName) const
{
    // QSaveFile writes to a temporary file and only commit replaces the target, so a failed write
    // leaves any existing file untouched.
    QSaveFile file(FileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    for (const auto &row : Matrix) {
        const auto *data = reinterpret_cast<const char *>(row.data());
        if (file.write(data, qint64(row.size())) != qint64(row.size())) {
            file.cancelWriting();
            return false;
        }
    }
    return file.commit();
}

bool THBox::InitFromFile(const QString &FileName, const TIdBytes &InitKey)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Bytes past the first MatrixFileSize are ignored, and the table is not checked to be a Latin
    // square.
    const QByteArray data = file.read(MatrixFileSize);
    if (data.size() != MatrixFileSize)
        return false;
    const auto *cells = reinterpret_cast<const quint8 *>(data.constData());
    for (int r = 0; r < 256; ++r) {
        for (int c = 0; c < 256; ++c)
            Matrix[r][c] = cells[r * 256 + c];
    }
    // The inverse is rebuilt from the loaded table, so Decrypt undoes Encrypt with it.
    SetInverse();
    Key = InitKey;
    Active = true;
    return true;
}

} // namespace QorLib
