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
};

struct TSignatureResult {
    TSignatureCheck check = TSignatureCheck::NoKey;
    QString trustedComment; // only when Good
    // What went wrong, in words naming the file; empty when Good.
    QString message;

    bool good() const { return check == TSignatureCheck::Good; }
};

// `publicKey` is the key as minisign prints it (the Base64 line, or the whole ".pub" file with its
// comment line). `signatureFile` is usually fileName + ".minisig".
TSignatureResult verifysignature(
    const QString &fileName, const QString &signatureFile, const QByteArray &publicKey);

} // namespace QorLib
