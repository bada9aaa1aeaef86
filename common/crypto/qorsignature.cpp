/*
 * Checks a downloaded file against a detached signature in minisign's format and a configured
 * public key, then checks what the signed comment says about the build. The public key is split
 * into a key id and 32 key bytes. The signature file is parsed into its signed-hash signature,
 * trusted comment and global signature. Verification checks the key, the file, the key id, the
 * BLAKE2b-512 hash of the file and both Ed25519 signatures, stopping at the first failure.
 * verifybuild adds the name and time checks from the trusted comment, comparing the time with the
 * comment of the signature kept beside the live build.
 */
#include "qorsignature.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QRegularExpression>

#include <openssl/evp.h>

#include <memory>

namespace QorLib {

namespace {

constexpr int kAlgorithmSize = 2;
constexpr int kKeyIdSize = 8;
constexpr int kPublicKeySize = 32;
constexpr int kSignatureSize = 64;
// Files are hashed in 1,048,576-byte reads, so a large download is never held in memory at once.
constexpr int kHashBlock = 1 << 20;
// The two-byte tag that opens the decoded signature line must be "ED" for the hashed form, while a
// public key's tag must be "Ed"; an "Ed" signature is rejected as an unusable signature file.
const QByteArray kHashedAlgorithm = QByteArrayLiteral("ED");
const QByteArray kKeyAlgorithm = QByteArrayLiteral("Ed");
// The first and third lines of a signature file must start with these prefixes; only the text
// after the trusted prefix is kept and signed.
const QByteArray kUntrusted = QByteArrayLiteral("untrusted comment:");
const QByteArray kTrusted = QByteArrayLiteral("trusted comment: ");

// A parsed public key: the 8-byte id that a signature must carry and the 32 raw Ed25519 key bytes.
struct TPublicKey {
    QByteArray keyId;
    QByteArray key;
};

// One parsed signature file: the tag and key id from its second line, the 64-byte signature over
// the file hash, the trusted comment as raw bytes, and the 64-byte signature over signature plus
// comment.
struct TSignatureFile {
    QByteArray algorithm;
    QByteArray keyId;
    QByteArray signature;
    QByteArray trustedComment;
    QByteArray globalSignature;
};

using TPkey = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using TMdContext = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

// Any invalid Base64 gives an empty array, which then fails every size check below rather than
// decoding partly.
QByteArray decodedbase64(const QByteArray &text)
{
    const auto decoded = QByteArray::fromBase64Encoding(
        text.trimmed(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    return decoded ? *decoded : QByteArray();
}

// The Base64 line of a key, with or without the ".pub" file's comment line.
bool parsepublickey(const QByteArray &text, TPublicKey &key)
{
    QByteArray line = text.trimmed();
    // With a comment line, everything after the first newline is kept; with no newline, indexOf
    // gives -1, so mid(0) keeps the whole text and the decode then fails the size check.
    if (line.startsWith(kUntrusted))
        line = line.mid(line.indexOf('\n') + 1).trimmed();
    const QByteArray raw = decodedbase64(line);
    // A key decodes to exactly 2 + 8 + 32 = 42 bytes; any other length or tag is rejected.
    if (raw.size() != kAlgorithmSize + kKeyIdSize + kPublicKeySize
        || raw.left(kAlgorithmSize) != kKeyAlgorithm)
        return false;
    key.keyId = raw.mid(kAlgorithmSize, kKeyIdSize);
    key.key = raw.mid(kAlgorithmSize + kKeyIdSize);
    return true;
}

// Splits on LF and drops a trailing CR from each line, so files with CRLF line ends parse the
// same.
QList<QByteArray> signaturelines(const QByteArray &text)
{
    QList<QByteArray> lines = text.split('\n');
    for (QByteArray &line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // Trailing blank lines are dropped, so a file ending in a newline still counts as four lines.
    while (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

bool parsesignature(const QByteArray &text, TSignatureFile &signature)
{
    const QList<QByteArray> lines = signaturelines(text);
    // Exactly four lines: untrusted comment, signature, trusted comment, global signature; extra
    // lines make the file unusable.
    if (lines.size() != 4 || !lines.at(0).startsWith(kUntrusted)
        || !lines.at(2).startsWith(kTrusted))
        return false;
    const QByteArray raw = decodedbase64(lines.at(1));
    // The signature line must decode to 2 + 8 + 64 = 74 bytes.
    if (raw.size() != kAlgorithmSize + kKeyIdSize + kSignatureSize)
        return false;
    signature.algorithm = raw.left(kAlgorithmSize);
    signature.keyId = raw.mid(kAlgorithmSize, kKeyIdSize);
    signature.signature = raw.mid(kAlgorithmSize + kKeyIdSize);
    signature.trustedComment = lines.at(2).mid(kTrusted.size());
    signature.globalSignature = decodedbase64(lines.at(3));
    // Succeeds only when the fourth line decodes to a 64-byte global signature.
    return signature.globalSignature.size() == kSignatureSize;
}

// The BLAKE2b-512 hash of a file, read in blocks; empty when it cannot be read.
QByteArray filehash(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    TMdContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_blake2b512(), nullptr) != 1)
        return {};
    while (!file.atEnd()) {
        const QByteArray block = file.read(kHashBlock);
        // read() gives an empty block both at a real error and at a short read, so only an error
        // reported by the device ends hashing with an empty result.
        if (block.isEmpty() && file.error() != QFileDevice::NoError)
            return {};
        if (EVP_DigestUpdate(context.get(), block.constData(), size_t(block.size())) != 1)
            return {};
    }
    // The buffer is sized for the largest digest OpenSSL can produce and cut to the length it
    // reports, 64 bytes for BLAKE2b-512.
    QByteArray hash(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int size = 0;
    if (EVP_DigestFinal_ex(context.get(), reinterpret_cast<unsigned char *>(hash.data()), &size)
        != 1)
        return {};
    hash.truncate(int(size));
    return hash;
}

// Ed25519 takes the whole message in one call, so the init gets no digest and verification uses
// the one-shot EVP_DigestVerify; a key that is not 32 bytes fails to load and gives false.
bool ed25519verify(const QByteArray &key, const QByteArray &message, const QByteArray &signature)
{
    TPkey pkey(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr,
                   reinterpret_cast<const unsigned char *>(key.constData()), size_t(key.size())),
        &EVP_PKEY_free);
    TMdContext context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!pkey || !context
        || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1)
        return false;
    return EVP_DigestVerify(context.get(),
               reinterpret_cast<const unsigned char *>(signature.constData()),
               size_t(signature.size()),
               reinterpret_cast<const unsigned char *>(message.constData()),
               size_t(message.size()))
        == 1;
}

// A failed result, with an empty trusted comment.
TSignatureResult fails(TSignatureCheck check, const QString &message)
{
    return { check, QString(), message };
}

} // namespace

// Checks run from cheapest to dearest: the key text, the signature file and its key id, and only
// then reading and hashing the signed file.
TSignatureResult verifysignature(const QString &fileName, const QString &signatureFile,
    const QByteArray &publicKey, const QString &shownName)
{
    const QString name = shownName.isEmpty() ? QFileInfo(fileName).fileName() : shownName;
    if (publicKey.trimmed().isEmpty())
        return fails(TSignatureCheck::NoKey,
            QStringLiteral("No trusted signing key is configured: ") + name
                + QStringLiteral(" cannot be checked"));
    TPublicKey key;
    if (!parsepublickey(publicKey, key))
        return fails(TSignatureCheck::BadKey,
            QStringLiteral("The configured signing key is not a minisign public key"));
    QFile file(signatureFile);
    if (!file.open(QIODevice::ReadOnly))
        return fails(TSignatureCheck::NoSignature,
            QStringLiteral("The signature of ") + name + QStringLiteral(" is missing: ")
                + signatureFile);
    TSignatureFile signature;
    // At most 64 KiB of the signature file is read, so a huge file cannot be loaded whole; an
    // unhashed "Ed" signature fails here as well.
    if (!parsesignature(file.read(64 * 1024), signature) || signature.algorithm != kHashedAlgorithm)
        return fails(TSignatureCheck::BadSignatureFile,
            QStringLiteral("Not a usable signature of ") + name + QStringLiteral(": ")
                + signatureFile);
    // A key-id mismatch is reported before the file is hashed, so the large file is never read for
    // the wrong key.
    if (signature.keyId != key.keyId)
        return fails(TSignatureCheck::OtherKey,
            name + QStringLiteral(" is signed with another key than the trusted one"));
    const QByteArray hash = filehash(fileName);
    if (hash.isEmpty())
        return fails(TSignatureCheck::UnreadableFile, QStringLiteral("Cannot read ") + fileName);
    // The trusted comment is signed together with the file's signature, so it cannot be swapped.
    if (!ed25519verify(key.key, hash, signature.signature)
        || !ed25519verify(
            key.key, signature.signature + signature.trustedComment, signature.globalSignature))
        return fails(TSignatureCheck::BadSignature,
            QStringLiteral("The signature of ") + name + QStringLiteral(" does not match it"));
    // Only this path fills the trusted comment, decoded from UTF-8.
    return { TSignatureCheck::Good, QString::fromUtf8(signature.trustedComment), QString() };
}

namespace {

// Formats seconds since the epoch in UTC, with day first and a 24-hour clock.
QString signedtime(qint64 timestamp)
{
    return QDateTime::fromSecsSinceEpoch(timestamp, Qt::UTC).toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"))
        + QStringLiteral(" UTC");
}

} // namespace

// The comment is split on runs of whitespace. For "timestamp:100\tfile:app.exe\thashed" this gives
// file "app.exe" and timestamp 100; a later part of the same kind replaces an earlier one.
TSignedStamp signedstamp(const QString &trustedComment)
{
    TSignedStamp stamp;
    for (const QString &part : trustedComment.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
        if (part.startsWith(QLatin1String("file:")))
            stamp.file = part.mid(5);
        bool ok = false;
        // A part that is not a timestamp gives -1 with ok false; a timestamp that does not parse,
        // or is negative, leaves the stamp as it was.
        const qint64 time = part.startsWith(QLatin1String("timestamp:")) ? part.mid(10).toLongLong(&ok) : -1;
        if (ok && time >= 0)
            stamp.timestamp = time;
    }
    return stamp;
}

// Reads only the third line's prefix, without the four-line or signature checks, because it is
// used just to read the time of the build already in place.
QString trustedcommentof(const QString &signatureFile)
{
    QFile file(signatureFile);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QList<QByteArray> lines = signaturelines(file.read(64 * 1024));
    return lines.size() > 2 && lines.at(2).startsWith(kTrusted)
        ? QString::fromUtf8(lines.at(2).mid(kTrusted.size()))
        : QString();
}

// Runs verifysignature with targetName as the shown name, then the stamp checks, and returns the
// same Good result when all of them pass.
TSignatureResult verifybuild(const QString &fileName, const QString &signatureFile,
    const QByteArray &publicKey, const QString &targetName, const QString &liveSignatureFile)
{
    TSignatureResult result = verifysignature(fileName, signatureFile, publicKey, targetName);
    if (!result.good())
        return result;
    const TSignedStamp stamp = signedstamp(result.trustedComment);
    if (stamp.file.isEmpty() || stamp.timestamp < 0)
        return fails(TSignatureCheck::NoStamp,
            QStringLiteral("The signature of ") + targetName
                + QStringLiteral(" names no file and signed time (it was made with a trusted "
                                 "comment of its own): it is not installed"));
    if (stamp.file != targetName)
        return fails(TSignatureCheck::OtherFile,
            QStringLiteral("The build offered as ") + targetName + QStringLiteral(" was signed as ")
                + stamp.file + QStringLiteral(": it is not installed"));
    // With no live signature file, live is -1 and the exists test skips the time check. With one,
    // a stamp of 200 against a live 200 fails, as does any live file whose comment gives no time
    // but still exists, since no stamp here is below -1.
    const qint64 live = signedstamp(trustedcommentof(liveSignatureFile)).timestamp;
    if (QFileInfo::exists(liveSignatureFile) && stamp.timestamp <= live)
        return fails(TSignatureCheck::NotNewer,
            QStringLiteral("The web site's build of ") + targetName + QStringLiteral(" was signed ")
                + signedtime(stamp.timestamp) + QStringLiteral(", not later than the installed build (signed ")
                + signedtime(live) + QStringLiteral("): it is not installed"));
    return result;
}

} // namespace QorLib
