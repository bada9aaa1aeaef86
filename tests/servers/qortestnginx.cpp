// nginx for the tests: HTTPS with the test CA's certificate, optionally plain HTTP, the download
// script's route, a passed-on prefix and a redirect to plain HTTP.
#include "qorserverprocess.h"
#include "qortestservers.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace QorTest::Servers;

namespace {

// nginx is started from this absolute path and is never looked up on PATH.
const QString Nginx = QStringLiteral("/usr/sbin/nginx");
// Another process can take a free port before nginx binds it.
constexpr int StartAttempts = 5;

// Points each of nginx's five temp paths into folder/temp so nothing lands in the system's default
// locations. For example, kind "proxy" gives a proxy_temp_path line ending in "/temp/proxy".
QString tempfolders(const QString &folder)
{
    QString text;
    for (const char *kind : { "client_body", "proxy", "fastcgi", "uwsgi", "scgi" }) {
        text += QStringLiteral("    %1_temp_path %2;\n")
                    .arg(QString::fromLatin1(kind),
                        quoted(folder + QStringLiteral("/temp/") + QString::fromLatin1(kind)));
    }
    return text;
}

// The script's arguments are taken as they stand (nginx does not decode them here), so refusing
// ".." keeps every answer inside the downloads root.
QString downloadscript(const QString &root)
{
    // sub and filename are joined with nothing between them, so the file served is the downloads
    // root followed by exactly their concatenation. A missing file gives 404.
    return QStringLiteral("        location = /cgi-bin/gf.php {\n"
                          "            if ($arg_sub ~ \"\\.\\.\") { return 404; }\n"
                          "            if ($arg_filename ~ \"\\.\\.\") { return 404; }\n"
                          "            root %1;\n"
                          "            try_files $arg_sub$arg_filename =404;\n"
                          "        }\n")
        .arg(quoted(root));
}

// An empty prefix adds no block. ^~ lets this prefix win over regex locations, and proxy_pass
// without a URI part forwards the request path unchanged, so /soap/x reaches the service as
// /soap/x.
QString passedon(const QString &prefix, quint16 port)
{
    if (prefix.isEmpty())
        return QString();
    return QStringLiteral("        location ^~ %1 {\n"
                          "            proxy_pass http://127.0.0.1:%2;\n"
                          "            proxy_http_version 1.1;\n"
                          "        }\n")
        .arg(quoted(prefix))
        .arg(port);
}

QString redirect(QString prefix, quint16 port)
{
    if (prefix.isEmpty())
        return QString();
    while (prefix.endsWith(QLatin1Char('/')))
        prefix.chop(1);
    const QString pattern
        = QLatin1Char('^') + QRegularExpression::escape(prefix) + QStringLiteral("(/.*)$");
    return QStringLiteral("        location ^~ %1/ {\n"
                          "            rewrite %2 http://127.0.0.1:%3$1 redirect;\n"
                          "        }\n")
        .arg(prefix, quoted(pattern))
        .arg(port);
}

} // namespace

namespace QorTest {

// The folder is made absolute because it becomes nginx's -p prefix and appears in every quoted
// path of the configuration.
TNginxServer::TNginxServer(const QString &aWorkFolder)
    : pFolder(QDir(aWorkFolder).absolutePath())
{
}

TNginxServer::~TNginxServer()
{
    // Stops nginx when the object goes, so no server outlives its test.
    stop();
}

bool TNginxServer::isRunning() const
{
    return pProcess && pProcess->state() == QProcess::Running;
}

QString TNginxServer::httpsUrl(const QString &aPath, const QString &aHost) const
{
    // aHost lets a test use "localhost", which a localhost certificate names. Before start the
    // port is still 0.
    return QStringLiteral("https://%1:%2%3").arg(aHost).arg(pHttpsPort).arg(aPath);
}

QString TNginxServer::httpUrl(const QString &aPath) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(pHttpPort).arg(aPath);
}

QString TNginxServer::errorLog() const
{
    return readtext(pFolder + QStringLiteral("/logs/error.log"));
}

QString TNginxServer::accessLog() const
{
    return readtext(pFolder + QStringLiteral("/logs/access.log"));
}

// stop runs first, so calling start again replaces the running nginx instead of leaving a second
// one behind.
bool TNginxServer::start(const TTestCA &aCA, const TNginxOptions &aOptions, QString &aError)
{
    stop();
    for (const char *sub : { "/logs", "/temp" }) {
        if (!QDir().mkpath(pFolder + QString::fromLatin1(sub))) {
            aError = QStringLiteral("Cannot make ") + pFolder + QString::fromLatin1(sub);
            return false;
        }
    }
    // A redirect needs a plain listener to point at, so setting redirectPrefix turns it on even
    // without plainHttp.
    const bool plain = aOptions.plainHttp || !aOptions.redirectPrefix.isEmpty();
    // Each attempt picks new ports and rewrites the configuration. Only a bind clash, seen as
    // "Address already in use" in the error text that launch assembles from nginx's logs, is
    // retried; any other failure returns at once.
    for (int attempt = 0; attempt < StartAttempts; ++attempt) {
        pHttpsPort = freeLocalPort();
        pHttpPort = plain ? freeLocalPort() : 0;
        if (writeconfig(aCA, aOptions, aError) && launch(aError))
            return true;
        if (!aError.contains(QLatin1String("Address already in use")))
            return false;
    }
    return false;
}

bool TNginxServer::writeconfig(
    const TTestCA &aCA, const TNginxOptions &aOptions, QString &aError) const
{
    // Roots are made absolute because nginx would resolve relative paths against its prefix
    // folder, not the test's working directory.
    const QString root = QDir(aOptions.documentRoot).absolutePath();
    const QString downloads
        = aOptions.downloadsRoot.isEmpty() ? root : QDir(aOptions.downloadsRoot).absolutePath();
    QString plain;
    // A zero pHttpPort means plain HTTP is off, and %7 stays empty.
    if (pHttpPort != 0)
        plain = QStringLiteral("        listen 127.0.0.1:%1;\n").arg(pHttpPort);
    // The first arg call fills %1 to %9 and the second fills %10 to %13. Multi-argument arg
    // replaces by number, so %5 appearing before %4 in the text is harmless.
    const QString config
        = QStringLiteral("%1worker_processes 1;\n"
                         "pid %2;\n"
                         "error_log %3 info;\n"
                         "events { worker_connections 64; }\n"
                         "http {\n"
                         "%5"
                         "    access_log %4 short;\n"
                         "    types { text/html html; text/plain txt; text/xml xml; }\n"
                         "    default_type application/octet-stream;\n"
                         "    sendfile on;\n"
                         "    client_max_body_size 0;\n"
                         "    server {\n"
                         "        listen 127.0.0.1:%6 ssl;\n"
                         "%7"
                         "        server_name localhost;\n"
                         "        ssl_certificate %8;\n"
                         "        ssl_certificate_key %9;\n"
                         "        ssl_protocols TLSv1.2 TLSv1.3;\n"
                         "        root %10;\n"
                         "%11%12%13"
                         "    }\n"
                         "}\n")
              // Workers drop to "nobody" unless told otherwise, and the test's folders are private.
              .arg(runningasroot() ? QStringLiteral("user root;\n") : QString(),
                  quoted(pFolder + QStringLiteral("/nginx.pid")),
                  quoted(pFolder + QStringLiteral("/logs/error.log")),
                  quoted(pFolder + QStringLiteral("/logs/access.log")),
                  QStringLiteral("    log_format short '$request $status $body_bytes_sent';\n")
                      + tempfolders(pFolder)
                      + (aOptions.gzip ? QStringLiteral("    gzip on;\n    gzip_min_length 1;\n"
                                                        "    gzip_types *;\n")
                                       : QString()),
                  QString::number(pHttpsPort), plain,
                  quoted(QFileInfo(aCA.certFile()).absoluteFilePath()),
                  quoted(QFileInfo(aCA.keyFile()).absoluteFilePath()))
              .arg(quoted(root), downloadscript(downloads),
                  passedon(aOptions.proxyPassPrefix, aOptions.proxyPassPort),
                  redirect(aOptions.redirectPrefix, pHttpPort));
    return writetext(pFolder + QStringLiteral("/nginx.conf"), config, aError);
}

bool TNginxServer::launch(QString &aError)
{
    const QString pidFile = pFolder + QStringLiteral("/nginx.pid");
    // The pid file is the readiness signal, so one left over from an earlier run would make
    // bound() true before the new nginx has bound anything.
    QFile::remove(pidFile);
    pProcess = std::make_unique<QProcess>();
    // Both streams go to one file, so messages nginx prints before its error log opens are still
    // kept.
    pProcess->setStandardOutputFile(pFolder + QStringLiteral("/logs/console.log"));
    pProcess->setStandardErrorFile(pFolder + QStringLiteral("/logs/console.log"));
    // -e: the error log before the configuration is read, instead of the system's.
    pProcess->start(Nginx,
        { QStringLiteral("-p"), pFolder, QStringLiteral("-c"),
            pFolder + QStringLiteral("/nginx.conf"), QStringLiteral("-e"),
            pFolder + QStringLiteral("/logs/error.log"), QStringLiteral("-g"),
            QStringLiteral("daemon off;") });
    // nginx writes its pid file only once every listener is bound.
    const auto bound = [pidFile] { return QFileInfo::exists(pidFile); };
    // Any listener will do, since the pid file proves they are all bound. The plain one is probed
    // when it exists.
    const quint16 probe = pHttpPort != 0 ? pHttpPort : pHttpsPort;
    if (waitforserver(*pProcess, probe, bound, aError) && bound())
        return true;
    // On failure nginx is stopped and its logs are appended, so start can find "Address already in
    // use" there and retry with new ports.
    stop();
    aError += QStringLiteral("\nnginx's error log:\n") + errorLog()
        + readtext(pFolder + QStringLiteral("/logs/console.log"));
    return false;
}

// Does nothing harmful when nginx never started: a null pProcess is skipped, and reset leaves it
// null.
void TNginxServer::stop()
{
    if (pProcess)
        stopprocess(*pProcess);
    pProcess.reset();
}

} // namespace QorTest
