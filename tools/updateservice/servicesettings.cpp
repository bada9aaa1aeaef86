/*
 * Turns the command line into TServiceSettings for main. readSettings parses the options, answers
 * --help with the help text, then checks in order: no positional arguments, a valid port, an
 * existing builds folder, a single password source and a non-empty password. The first check that
 * fails returns Refused with its message. The outbox, web folder, log file and the repeatable
 * fault, bloat and smuggle lists are copied only after that, with smuggle pairs split at their
 * first "=".
 */
#include "servicesettings.h"

#include "common/crypto/qorscramble.h"

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>

namespace Kelmora {

namespace {

// The installer's default service password setting, in its scrambled form.
const QLatin1String DefaultScrambledPassword("3CCABF7B142E0F13");

// The option objects live together so that readSettings registers them and readPassword asks the
// parser about the same instances. Port and web folder have defaults, which value() returns when
// they are not given; the other options give an empty text or list.
struct TOptions {
    QCommandLineOption port { QStringLiteral("port"),
        QStringLiteral("Port to listen on at 127.0.0.1; 0 takes any free port."),
        QStringLiteral("N"), QStringLiteral("0") };
    QCommandLineOption builds { QStringLiteral("builds"),
        QStringLiteral("Folder of the server's program files and their .minisig signatures."),
        QStringLiteral("DIR") };
    QCommandLineOption outbox { QStringLiteral("outbox"),
        QStringLiteral("File the e-mail requests are appended to."), QStringLiteral("FILE") };
    QCommandLineOption password { QStringLiteral("password"),
        QStringLiteral("Service password the e-mail requests must carry. Other users can see it "
                       "in the process list; --password-file keeps it private."),
        QStringLiteral("TEXT") };
    QCommandLineOption passwordFile { QStringLiteral("password-file"),
        QStringLiteral("File whose first line is the service password."), QStringLiteral("FILE") };
    QCommandLineOption webFolder { QStringLiteral("web-folder"),
        QStringLiteral("The server folder of downloads the requests must name."),
        QStringLiteral("TEXT"), QStringLiteral("/html/downloads/") };
    QCommandLineOption fault { QStringLiteral("fault"),
        QStringLiteral("A check of program NAME answers a fault (repeatable)."),
        QStringLiteral("NAME") };
    QCommandLineOption smuggle { QStringLiteral("smuggle"),
        QStringLiteral("A check of program NAME also answers the record of OTHER, as a hostile "
                       "site would (repeatable)."),
        QStringLiteral("NAME=OTHER") };
    QCommandLineOption bloat { QStringLiteral("bloat"),
        QStringLiteral("A check of program NAME answers 9 MiB of blanks, as a hostile site would "
                       "(repeatable)."),
        QStringLiteral("NAME") };
    QCommandLineOption log { QStringLiteral("log"),
        QStringLiteral("File that gets every request line, SOAPAction and verdict."),
        QStringLiteral("FILE") };
};

bool readPort(const QString &text, quint16 *port)
{
    bool ok = false;
    const uint value = text.toUInt(&ok);
    *port = quint16(value);
    // The cast runs before the range check, so "70000" stores 4464 yet returns false, and
    // readSettings then refuses it; text that is not a number fails through ok.
    return ok && value <= 65535;
}

bool readPasswordFile(const QString &fileName, QString *password, QString *message)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        *message = QStringLiteral("cannot read the password file %1: %2")
                       .arg(fileName, file.errorString());
        return false;
    }
    // Only the first line counts, read as UTF-8, with its trailing line feed and carriage return
    // stripped, so "secret\r\n" gives "secret". An empty file gives an empty password, which
    // readSettings refuses.
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r'))
        line.chop(1);
    *password = QString::fromUtf8(line);
    return true;
}

bool readPassword(
    const QCommandLineParser &parser, const TOptions &options, QString *password, QString *message)
{
    // The two explicit sources exclude each other; with neither of them, the built-in scrambled
    // default is used.
    if (parser.isSet(options.password) && parser.isSet(options.passwordFile)) {
        *message = QStringLiteral("give --password or --password-file, not both");
        return false;
    }
    if (parser.isSet(options.password)) {
        *password = parser.value(options.password);
        return true;
    }
    if (parser.isSet(options.passwordFile))
        return readPasswordFile(parser.value(options.passwordFile), password, message);
    bool ok = false;
    *password = QorLib::decrypt(DefaultScrambledPassword, &ok);
    // On failure the message asks for a password file, and readSettings returns Refused with this
    // message as it stands.
    if (!ok)
        *message = QStringLiteral("the default service password cannot be unscrambled with this "
                                  "scramble key; give --password-file");
    return ok;
}

// Sets the message and yields Refused in one expression, so each check in readSettings is a single
// return.
TSettingsResult refuse(QString *message, const QString &text)
{
    *message = text;
    return TSettingsResult::Refused;
}

} // namespace

TSettingsResult readSettings(
    const QStringList &arguments, TServiceSettings *settings, QString *message)
{
    const TOptions options;
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Stands in for the maker's update web service and download script."));
    parser.addHelpOption();
    parser.addOptions({ options.port, options.builds, options.outbox, options.password,
        options.passwordFile, options.webFolder, options.fault, options.smuggle, options.bloat,
        options.log });
    // parse() hands errors and help back instead of exiting, so main picks the exit code: 2 for
    // Refused, 0 for help.
    if (!parser.parse(arguments))
        return refuse(message, parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        *message = parser.helpText();
        return TSettingsResult::ShowHelp;
    }
    if (!parser.positionalArguments().isEmpty())
        return refuse(message,
            QStringLiteral("unexpected argument %1").arg(parser.positionalArguments().first()));
    if (!readPort(parser.value(options.port), &settings->port))
        return refuse(message, QStringLiteral("--port needs a number from 0 to 65535"));
    settings->buildsFolder = parser.value(options.builds);
    // The builds folder is checked before the password, so a command line with both wrong reports
    // the folder.
    if (settings->buildsFolder.isEmpty() || !QFileInfo(settings->buildsFolder).isDir())
        return refuse(message, QStringLiteral("--builds needs an existing folder"));
    if (!readPassword(parser, options, &settings->password, message))
        return TSettingsResult::Refused;
    // An empty password would let every e-mail request in.
    if (settings->password.isEmpty())
        return refuse(message, QStringLiteral("the service password must not be empty"));
    settings->outbox = parser.value(options.outbox);
    settings->webFolder = parser.value(options.webFolder);
    // Repeated --fault and --bloat options keep every value, in command-line order.
    settings->faultNames = parser.values(options.fault);
    settings->bloatNames = parser.values(options.bloat);
    for (const QString &pair : parser.values(options.smuggle)) {
        const QString name = pair.section(QLatin1Char('='), 0, 0);
        // section() from 1 onward keeps everything after the first "=", so "a=b=c" pairs "a" with
        // "b=c"; "a=" or "=b" is refused.
        const QString other = pair.section(QLatin1Char('='), 1);
        if (name.isEmpty() || other.isEmpty())
            return refuse(message, QStringLiteral("--smuggle needs NAME=OTHER, not %1").arg(pair));
        settings->smuggled.insert(name, other);
    }
    settings->logFile = parser.value(options.log);
    return TSettingsResult::Run;
}

} // namespace Kelmora
