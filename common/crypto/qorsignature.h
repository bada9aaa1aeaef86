#pragma once
// The authenticity check of downloaded programs: a detached signature in minisign's format
// (Ed25519 over the BLAKE2b-512 hash of the file, as `minisign -Sm FILE` writes it by default) and
// the signature over its trusted comment, checked against the one public key the site trusts.

#include <QByteArray>
#include <QString>

namespace QorLib {

enum class TSignatureCheck {
    Good,
    NoKey, // no trusted key is configured
    BadKey, // the configured key is not a minisign public key
    NoSignature, // the signature file is missing or cannot be read
    BadSignatureFile, // it is not a minisign signature, or of the legacy unhashed kind
    OtherKey, // signed, but with another key
    BadSignature, // the file or its trusted comment does not match the signature
    UnreadableFile, // the signed file itself cannot be read
    NoStamp, // the trusted comment names no file or no signed time
    OtherFile, // signed for a file of another name
    NotNewer, // signed no later than the build in place
};

struct TSignatureResult {
    TSignatureCheck check = TSignatureCheck::NoKey;
    QString trustedComment; // only when Good
    // What went wrong, in words naming the file; empty when Good.
    QString message;

    bool good() const { return check == TSignatureCheck::Good; }
};

// `publicKey` is the key as minisign prints it (the Base64 line, or the whole ".pub" file with its
// comment line). `signatureFile` is usually fileName + ".minisig". Messages name the file as
// `shownName` when it is given (a staged copy's own name means nothing to a reader).
TSignatureResult verifysignature(const QString &fileName, const QString &signatureFile,
    const QByteArray &publicKey, const QString &shownName = QString());

// What a trusted comment states, as minisign writes it by default:
// "timestamp:<unix time>\tfile:<name>\thashed". Missing parts stay empty, or -1.
struct TSignedStamp {
    QString file;
    qint64 timestamp = -1;
};
TSignedStamp signedstamp(const QString &trustedComment);
// The trusted comment of a signature file, as it stands (not checked); empty when there is none.
QString trustedcommentof(const QString &signatureFile);

// What a downloaded build must pass before it replaces the live one: its signature verifies; its
// trusted comment names `targetName` (letter case as on disk), so that one program's build and
// signature cannot be installed as another; and it was signed later than the build in place,
// whose kept signature is `liveSignatureFile` (none there: the first signed build is taken).
TSignatureResult verifybuild(const QString &fileName, const QString &signatureFile,
    const QByteArray &publicKey, const QString &targetName, const QString &liveSignatureFile);

} // namespace QorLib
