#pragma once
// tnewsoftware keeps the suite's programs current from the maker's web site: it asks the web
// service which programs have newer builds, downloads a build with its signature through the
// download script, installs it with the installer's own routine (ten backups) once the signature
// verifies, and reports downloads and installations by e-mail with a local log of each report.

#include "updatesettings.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QLabel;
class QProgressBar;
class QTemporaryDir;

namespace Kelmora {

class tnewsoftware
{
public:
    // How a failure the user must see is shown; the window's warning dialog by default, the error
    // output for unattended runs.
    using Warner = std::function<void(const QString &aMessage)>;

    tnewsoftware();
    explicit tnewsoftware(const TUpdateSettings &aSettings, Warner aWarner = Warner());
    ~tnewsoftware();
    tnewsoftware(const tnewsoftware &) = delete;
    tnewsoftware &operator=(const tnewsoftware &) = delete;

    // Fills toinstalllist with the reply records of the programs that are newer on the server.
    bool checknewsoftware(const QString &exepath, const QString &aWebFolder, QLabel &alabel);
    // Downloads exename and its signature into exefolder; reports by e-mail when emailto is set.
    bool getnewsoftware(const QString &exefolder, const QString &exename, const QString &webfolder,
        const QString &emailto, const QString &emailnotes);
    // Installs a downloaded build whose signature verifies; the live build and its backups stay
    // as they were when anything fails. Always logged; reported when emailname is set.
    bool installnewsoftware(const QString &downloadfolder, const QString &livefolder,
        const QString &exename, const QString &emailname, const QString &emailbody,
        const QString &sitename);
    void CheckInstaller(const QString &ExePath, QLabel &Alab);
    void LaunchInstaller(const QString &ThisProgram, QLabel &Alab);
    QString logfolder();
    const TUpdateSettings &settings() const { return pSettings; }
    // Where builds for `livefolder` are downloaded: its "new" folder where this run may write it,
    // else a folder private to this run, from which the privileged helper takes them.
    QString stagingfolder(const QString &livefolder);

    QProgressBar *AProgressbar = nullptr;
    // How a status line reads in the window's language; as made when not set.
    std::function<QString(const QString &aText)> Wording;
    QStringList toinstalllist;
    QString errorstr;

    // The updater program and the download folder of its flow.
    static QString updatername() { return QStringLiteral("QorInstaller.exe"); }

private:
    enum class TServiceCall { CheckFiles, SendEmail };
    QString callservice(TServiceCall aCall, const QString &aRequest) const;
    void checkone(const QString &localFolder, const QString &webFolder, const QString &name,
        QLabel &alabel);
    void listifnewer(const QString &localFolder, const QString &asked, const QString &line,
        QLabel &alabel);
    bool download(const QString &url, const QString &tempFile);
    bool downloadsignature(const QString &url, const QString &exename, const QString &tempFile);
    bool putinplace(const QString &tempFile, const QString &target);
    bool verified(const QString &file);
    bool verifiedbuild(const QString &downloaded, const QString &live);
    void showdebug(const QString &aText) const;
    void tell(QLabel &aLabel, const QString &aText) const;
    void lognotupdated(const QString &exename);
    bool installwithrights(const QString &downloaded, const QString &live, const QString &exename);
    QString tempdownload();
    void reportfailure(const QString &aMessage);
    void sendreport(const QString &aLogHead, const QString &aEmail, const QString &aSubject,
        const QStringList &aBody);
    void logtoboth(const QStringList &aLines);

    TUpdateSettings pSettings;
    Warner pWarner;
    // Started without a window: a warner of its own was given.
    bool pUnattended = false;
    QString flogfolder;
    std::unique_ptr<QTemporaryDir> pPrivateStaging;
    std::unique_ptr<QTemporaryDir> pDownloads;
};

// The pieces of a request and of a reply, as the service reads and writes them.
QString requestcode();
QString encoderequest(const QString &aText);
QString decodereply(const QString &aText);
// Base64 of the text's bytes (one byte a character below 256, else two, high first), standard
// alphabet, no "=" fill and no line breaks.
QString base64body(const QString &aText);

} // namespace Kelmora
