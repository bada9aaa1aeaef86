/*
 * Builds a local update site for tests in the given folder. start() makes two minisign key pairs
 * ("site" and "other") without passwords and a test CA. It then launches the update service on a
 * port the service picks itself, puts nginx in front of it over HTTPS with /cgi-bin/ proxied to
 * that port, and writes the [Update] settings into the allusers folder. publish() then places
 * builds, with chosen modification times and optional signatures, in the downloads folder that
 * both nginx and the service are given. start() must run before publish() or writesettings(),
 * which need the keys and the CA file.
 */
#pragma once
// A whole update site on this machine: the stand-in update service behind nginx over HTTPS with a
// throw-away CA, builds signed by the real minisign tool, and the machine-wide [Update] settings
// that point the installer at it. Everything lives in the folder the test gives.

#include "tests/servers/qortestservers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <memory>

inline QByteArray readall(const QString &path)
{
    // Returns the literal "<missing>" when the file cannot be opened, so a missing file can be
    // told apart from an empty one.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Flushed first: a later flush would stamp the file with the present time.
inline bool writeat(const QString &path, const QByteArray &bytes, const QDateTime &time)
{
    // Returns false at the first of open, short write, flush or time stamp that fails; a file that
    // failed part-way may be left truncated or partly written.
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size()
        && file.flush() && file.setFileTime(time, QFileDevice::FileModificationTime);
}

class TUpdateSite
{
public:
    explicit TUpdateSite(const QString &aFolder)
        : pFolder(aFolder)
        , pNginx(aFolder + QStringLiteral("/nginx"))
    {
    }
    ~TUpdateSite()
    {
        // Only a running service is stopped: terminate asks it to end, and the wait gives it up to
        // 5 s before the QProcess member is destroyed.
        if (pService.state() != QProcess::NotRunning) {
            pService.terminate();
            pService.waitForFinished(5000);
        }
    }

    // Empty when every tool is here, else why not (for a QSKIP).
    static QString missingTools()
    {
        // The server tools are checked first, so their reason is reported before any complaint
        // about minisign.
        if (const QString why = QorTest::missingServerTools(); !why.isEmpty())
            return why;
        if (QStandardPaths::findExecutable(QStringLiteral("minisign")).isEmpty())
            return QStringLiteral("minisign is not installed (Debian package minisign)");
        return QString();
    }

    bool start(QString &aError)
    {
        // mkpath also makes the parents, so the www root that nginx serves comes into being here
        // as the parent of the builds folder.
        QDir().mkpath(builds());
        QDir().mkpath(allusers());
        // -W leaves the secret keys without a password, so publish() can sign with its write
        // channel closed and no prompt. The second pair exists only to sign builds with a key that
        // the settings do not name. If the first call fails, the second is skipped and aError
        // holds the first's output.
        if (!minisign({ QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
                          key(QStringLiteral("site.pub")), QStringLiteral("-s"),
                          key(QStringLiteral("site.key")) },
                aError)
            || !minisign({ QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
                             key(QStringLiteral("other.pub")), QStringLiteral("-s"),
                             key(QStringLiteral("other.key")) },
                aError))
            return false;
        // The CA must exist before nginx starts, and the service must run first because nginx is
        // given its reported port.
        if (!pCA.make(pFolder + QStringLiteral("/ca"), aError) || !startservice(aError))
            return false;
        QorTest::TNginxOptions options;
        // Downloads and documents share the www root, so builds() at www/html/downloads matches
        // WebFolder=/html/downloads/ in the settings.
        options.documentRoot = pFolder + QStringLiteral("/www");
        options.downloadsRoot = options.documentRoot;
        options.proxyPassPrefix = QStringLiteral("/cgi-bin/");
        options.proxyPassPort = pServicePort;
        if (!pNginx.start(pCA, options, aError))
            return false;
        // For example, with nginx listening on HTTPS port 8443 this writes WebHost=localhost:8443.
        writesettings(QStringLiteral("localhost:") + QString::number(pNginx.httpsPort()));
        return true;
    }

    // The [Update] section; extra lines (key=value) replace or add to the defaults of the site.
    void writesettings(const QString &aHost, const QStringList &aExtra = {}) const
    {
        QStringList lines { QStringLiteral("[Update]"), QStringLiteral("WebHost=") + aHost,
            QStringLiteral("WebFolder=/html/downloads/"),
            QStringLiteral("Sender=updates@kelmora.example"),
            QStringLiteral("SigningKey=") + publickey(QStringLiteral("site.pub")),
            QStringLiteral("CAFile=") + pCA.caFile() };
        // An extra replaces every line whose text starts with its "key=" (case-sensitive) and is
        // appended at the end. For example, "WebHost=localhost:1" drops the default WebHost line.
        // A later extra with the same key also drops an earlier extra.
        for (const QString &extra : aExtra) {
            const QString key = extra.section(QLatin1Char('='), 0, 0) + QLatin1Char('=');
            lines.removeIf([&key](const QString &line) { return line.startsWith(key); });
            lines.append(extra);
        }
        // Lines end in \n and the file ends with one; if the file cannot be opened, nothing is
        // written and no error is reported.
        QFile file(allusers() + QStringLiteral("/Kelmora.ini"));
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }

    // Puts a build on the server with the given time, signed by the site's key (or another's,
    // or not at all when aSigner is empty).
    bool publish(const QString &aName, const QByteArray &aBytes, const QDateTime &aTime,
        const QString &aSigner = QStringLiteral("site"))
    {
        const QString file = builds() + QLatin1Char('/') + aName;
        // The old signature goes first, so publishing unsigned over a signed build leaves no stale
        // .minisig beside it.
        QFile::remove(file + QStringLiteral(".minisig"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(aBytes) != aBytes.size())
            return false;
        out.close();
        if (!aSigner.isEmpty()) {
            QString error;
            // Signing writes aName.minisig next to the build; signer "other" yields a signature
            // that the configured SigningKey does not match.
            if (!minisign({ QStringLiteral("-S"), QStringLiteral("-s"),
                              key(aSigner + QStringLiteral(".key")), QStringLiteral("-m"), file },
                    error))
                return false;
        }
        // The file is reopened because setFileTime works on an open file; it is stamped last and
        // nothing is written, so the time set here stays.
        QFile stamped(file);
        return stamped.open(QIODevice::ReadWrite)
            && stamped.setFileTime(aTime, QFileDevice::FileModificationTime);
    }

    // Where the download script finds them: the web folder under the site's root.
    QString builds() const { return pFolder + QStringLiteral("/www/html/downloads"); }
    QString allusers() const { return pFolder + QStringLiteral("/allusers"); }
    QString outbox() const { return pFolder + QStringLiteral("/outbox.txt"); }
    QString serviceLog() const { return pFolder + QStringLiteral("/service.log"); }
    QString caFile() const { return pCA.caFile(); }
    QString publickey(const QString &aFile) const
    {
        QFile file(key(aFile));
        if (!file.open(QIODevice::ReadOnly))
            return QString();
        const QList<QByteArray> lines = file.readAll().split('\n');
        // A minisign public key file holds a comment line and then the key, so the second line is
        // returned; an unreadable or one-line file gives an empty string.
        return QString::fromLatin1(lines.value(1).trimmed());
    }
    QorTest::TNginxServer &nginx() { return pNginx; }

private:
    QString key(const QString &aName) const { return pFolder + QStringLiteral("/") + aName; }

    bool minisign(const QStringList &aArguments, QString &aError) const
    {
        QProcess process;
        // Merged channels let aError carry both the error and normal output of minisign.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral("minisign"), aArguments);
        // With standard input closed, a prompt gets end of input instead of waiting out the 30 s
        // limit.
        process.closeWriteChannel();
        // Failure covers not starting, timing out, crashing or a nonzero exit code.
        if (process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0)
            return true;
        aError = QStringLiteral("minisign failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }

    bool startservice(QString &aError)
    {
        pService.setProgram(QStringLiteral(KELMORA_UPDATE_SERVICE));
        // Port 0 makes the service pick a free port, which it reports as its first line of
        // standard output.
        pService.setArguments({ QStringLiteral("--port"), QStringLiteral("0"),
            QStringLiteral("--builds"), builds(), QStringLiteral("--outbox"), outbox(),
            QStringLiteral("--log"), serviceLog(), QStringLiteral("--web-folder"),
            QStringLiteral("/html/downloads/"), QStringLiteral("--fault"),
            QStringLiteral("Broken.exe"), QStringLiteral("--smuggle"),
            QStringLiteral("Smuggler.exe=Kelmora.exe"), QStringLiteral("--bloat"),
            QStringLiteral("Bloated.exe") });
        pService.start();
        if (!pService.waitForStarted(10000)) {
            aError = QStringLiteral("The update service did not start");
            return false;
        }
        // Waits until a whole line is there, or until 10 s pass with no new output; readLine then
        // takes whatever has arrived, possibly nothing.
        while (!pService.canReadLine() && pService.waitForReadyRead(10000)) { }
        const QByteArray line = pService.readLine().trimmed();
        // "listening on " is 13 characters, so "listening on 40123" yields port 40123. Any other
        // line, or a non-number, yields 0 and an error that carries the line plus the service's
        // standard error.
        pServicePort = line.startsWith("listening on ") ? quint16(line.mid(13).toUInt()) : 0;
        if (pServicePort == 0)
            aError = QStringLiteral("The update service did not say its port: ")
                + QString::fromLocal8Bit(line + pService.readAllStandardError());
        return pServicePort != 0;
    }

    QString pFolder;
    QorTest::TTestCA pCA;
    QorTest::TNginxServer pNginx;
    QProcess pService;
    // Stays 0 until startservice() reads the port; nginx is configured to proxy to this value.
    quint16 pServicePort = 0;
};
