#pragma once
// Where the web update finds the maker's site and whom it trusts: section [Update] of the
// machine-wide "Kelmora.ini", beside the scramble key, so that only an administrator changes it.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace Kelmora {

struct TUpdateSettings {
    QString WebHost; // host, or host:port, of the service and the download script
    QString WebFolder; // the server folder of downloads, sent with every check
    QString Sender; // "From=" of the e-mail reports
    QString ServicePassword; // scrambled
    QByteArray SigningKey; // the minisign public key builds must be signed with
    QString CAFile; // extra certificates to trust, for proxies that inspect TLS
    QString ReportTo; // recipient of the reports of unattended runs; none when empty
    qint64 MaxDownloadBytes = 0; // the largest build a download takes

    // The settings file and the values in its [Update] section, defaults for those missing.
    static QString settingsfile();
    static TUpdateSettings read();
    static TUpdateSettings read(const QString &aIniFile);

    QString endpoint() const;
    // The download script's address; neither part is encoded.
    QString downloadurl(const QString &aWebFolder, const QString &aFileName) const;
};

} // namespace Kelmora
