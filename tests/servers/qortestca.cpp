// The throw-away CA: made with the openssl command, so the certificates are what a real site has.
#include "qorserverprocess.h"
#include "qortestservers.h"

#include <QDir>

namespace {

const QString OpenSsl = QStringLiteral("openssl");

// Long enough for any test run, short enough that a leaked key is soon worthless.
const QString Validity = QStringLiteral("3");

// Arguments shared by both req calls: a fresh EC key on curve P-256, written unencrypted (-nodes)
// to keyFile so it can be loaded without a passphrase.
QStringList newkey(const QString &keyFile)
{
    return { QStringLiteral("-newkey"), QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
        QStringLiteral("ec_paramgen_curve:P-256"), QStringLiteral("-nodes"),
        QStringLiteral("-keyout"), keyFile };
}

QString extensionsfor(const QString &serverName)
{
    const QString names = serverName == QorTest::TTestCA::localhost()
        ? QStringLiteral("DNS:localhost,IP:127.0.0.1")
        : QStringLiteral("DNS:") + serverName;
    return QStringLiteral("basicConstraints=critical,CA:FALSE\n"
                          "keyUsage=critical,digitalSignature\n"
                          "extendedKeyUsage=serverAuth\n"
                          "subjectAltName=")
        + names + QLatin1Char('\n');
}

} // namespace

namespace QorTest {

// Three openssl runs in order: a self-signed CA certificate, then a server key with its request,
// then the CA signing that request. Each step reads files the earlier one wrote, and && stops at
// the first failure, leaving its message in aError.
bool TTestCA::make(const QString &aFolder, QString &aError, const QString &aServerName)
{
    // Made absolute first because caFile, certFile and keyFile build their paths from it, and the
    // nginx configuration later quotes those paths.
    pFolder = QDir(aFolder).absolutePath();
    pServerName = aServerName;
    if (!QDir().mkpath(pFolder)) {
        aError = QStringLiteral("Cannot make ") + pFolder;
        return false;
    }
    const QString caKey = pFolder + QStringLiteral("/ca.key");
    const QString request = pFolder + QStringLiteral("/server.csr");
    const QString extensions = pFolder + QStringLiteral("/server.ext");
    // -x509 makes req emit a self-signed certificate straight away, marked CA:TRUE and allowed to
    // sign certificates.
    const QStringList ca = QStringList { QStringLiteral("req"), QStringLiteral("-x509") }
        + newkey(caKey)
        + QStringList { QStringLiteral("-out"), caFile(), QStringLiteral("-days"), Validity,
              QStringLiteral("-subj"), QStringLiteral("/CN=Kelmora Test CA"),
              QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
              QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign") };
    const QStringList server = QStringList { QStringLiteral("req"), QStringLiteral("-new") }
        + newkey(keyFile())
        + QStringList { QStringLiteral("-out"), request, QStringLiteral("-subj"),
              QStringLiteral("/CN=") + aServerName };
    // -CAcreateserial lets openssl create a serial file on the first signing instead of failing
    // because none exists.
    const QStringList sign { QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
        request, QStringLiteral("-CA"), caFile(), QStringLiteral("-CAkey"), caKey,
        QStringLiteral("-CAcreateserial"), QStringLiteral("-days"), Validity,
        QStringLiteral("-extfile"), extensions, QStringLiteral("-out"), certFile() };
    // The extensions file is written just before signing, since only the x509 step reads it.
    return Servers::runtool(OpenSsl, ca, aError) && Servers::runtool(OpenSsl, server, aError)
        && Servers::writetext(extensions, extensionsfor(aServerName), aError)
        && Servers::runtool(OpenSsl, sign, aError);
}

} // namespace QorTest
