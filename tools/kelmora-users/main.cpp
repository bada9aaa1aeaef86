// kelmora-users: manage the suite's users file. Passwords are read from standard input, never
// from the command line, so that they do not show up in process lists or shell histories; on a
// terminal the tool asks for them twice, without echo.

#include "common/crypto/qorscramble.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/qorlib.h"
#include "usersfile.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>
#include <optional>

namespace {

// Printed to standard output for --help, and to standard error with exit code 2 for a wrong
// command line.
const char Usage[] = "Usage:\n"
                     "  kelmora-users list FILE\n"
                     "  kelmora-users add FILE USER [--test]    (password on standard input)\n"
                     "  kelmora-users password FILE USER        (new password on standard input)\n"
                     "  kelmora-users testversion FILE USER on|off\n"
                     "  kelmora-users remove FILE USER\n"
                     "  kelmora-users scramble                  (password on standard input)\n"
                     "  kelmora-users --help\n";

// Done for success, Failed when a password or a file operation is refused, and BadUsage for a
// wrong command line.
enum ExitCode { Done = 0, Failed = 1, BadUsage = 2 };

QTextStream &out()
{
    // Each stream is a function-local static made on first use, so every caller writes through the
    // same buffered stream.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

int usage()
{
    err() << Usage;
    return BadUsage;
}

QTextStream &in()
{
    static QTextStream stream(stdin);
    return stream;
}

// One line; only the line end is removed, blanks belong to the password.
QString readLine()
{
    QString line = in().readLine();
    // Only trailing carriage returns from CRLF input go: "pa ss \r" becomes "pa ss ". At end of
    // input the empty result is later refused as no password.
    while (line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    return line;
}

std::optional<QString> readTypedPassword()
{
    QByteArray first;
    QByteArray second;
    // If either hidden read fails, an empty password is returned rather than nullopt, so
    // passwordAccepted reports it as "no password given".
    if (!QorLib::Platform::readHiddenLine(QStringLiteral("Password: "), first)
        || !QorLib::Platform::readHiddenLine(QStringLiteral("Password again: "), second))
        return QString();
    if (first != second) {
        err() << "kelmora-users: the two passwords differ; nothing was changed\n";
        return std::nullopt;
    }
    // The typed bytes are decoded with the local 8-bit encoding.
    return QString::fromLocal8Bit(first);
}

// The main program receives the password on a command line whose splitting rule cannot carry a
// double quote, and an empty password would let anyone in.
bool passwordAccepted(const QString &password)
{
    if (password.isEmpty()) {
        err() << "kelmora-users: no password given; an empty password is not accepted\n";
        return false;
    }
    if (password.contains(QLatin1Char('"'))) {
        err() << "kelmora-users: a password cannot hold a double quote (\")\n";
        return false;
    }
    return true;
}

// Nothing when no acceptable password was given; the reason is on the error output.
std::optional<QString> readPassword()
{
    // On a terminal both prompts are shown; otherwise exactly one line is read, as in piping a
    // password into "add FILE USER".
    const std::optional<QString> password
        = QorLib::Platform::standardInputIsTerminal() ? readTypedPassword() : readLine();
    if (!password || !passwordAccepted(*password))
        return std::nullopt;
    return password;
}

// Turns an operation's result into an exit code, printing the file's errorText() behind the tool's
// name on failure.
int report(Kelmora::UsersFile &file, bool ok)
{
    if (ok)
        return Done;
    err() << "kelmora-users: " << file.errorText() << '\n';
    return Failed;
}

int listUsers(const QString &fileName)
{
    Kelmora::UsersFile file(fileName);
    QList<Kelmora::UserEntry> users;
    if (!file.list(users))
        return report(file, false);
    for (const Kelmora::UserEntry &user : users) {
        // One line per section, for example "guest\ttest version" or "guest\t-\tno password" when
        // the Password value is empty.
        out() << user.name << (user.testVersion ? "\ttest version" : "\t-")
              << (user.hasPassword ? "" : "\tno password") << '\n';
    }
    return Done;
}

int scramble()
{
    const std::optional<QString> password = readPassword();
    if (!password)
        return Failed;
    const QString scrambled = QorLib::encrypt(*password);
    // encrypt returns this marker when it cannot scramble the text; usersfile.cpp treats the same
    // marker as ScrambleFailed.
    if (scrambled == QStringLiteral("@~@~@#")) {
        err() << "kelmora-users: the password holds characters that cannot be stored\n";
        return Failed;
    }
    out() << scrambled << '\n';
    return Done;
}

template <typename Store> int withPassword(Store store)
{
    const std::optional<QString> password = readPassword();
    // store runs only with an accepted password; otherwise the file is not touched and the exit
    // code is Failed.
    return password ? store(*password) : int(Failed);
}

int run(const QStringList &args)
{
    // With no arguments the command is empty, and it falls through to the argument count check and
    // usage().
    const QString command = args.value(0);
    if ((command == QStringLiteral("--help") || command == QStringLiteral("-h"))
        && args.size() == 1) {
        out() << Usage;
        return Done;
    }
    if (command == QStringLiteral("scramble") && args.size() == 1)
        return scramble();
    if (command == QStringLiteral("list") && args.size() == 2)
        return listUsers(args.at(1));
    // Every remaining command needs FILE and USER; for example, "remove FILE" alone ends here with
    // exit code 2.
    if (args.size() < 3)
        return usage();
    Kelmora::UsersFile file(args.at(1));
    const QString user = args.at(2);
    // Three arguments add a normal user, and four only with "--test" as the last; five or more
    // fall through to usage() at the end.
    if (command == QStringLiteral("add") && args.size() <= 4) {
        const bool test = args.size() == 4;
        if (test && args.at(3) != QStringLiteral("--test"))
            return usage();
        // User name validity and whether the user already exists are checked only inside add,
        // after the password has been read.
        if (!file.canEdit())
            return report(file, false);
        return withPassword(
            [&](const QString &password) { return report(file, file.add(user, password, test)); });
    }
    if (command == QStringLiteral("password") && args.size() == 3) {
        if (!file.canEdit())
            return report(file, false);
        return withPassword([&](const QString &password) {
            return report(file, file.setPassword(user, password));
        });
    }
    // Neither remove nor testversion asks for a password; UsersFile checks the file and the user
    // itself.
    if (command == QStringLiteral("remove") && args.size() == 3)
        return report(file, file.remove(user));
    if (command == QStringLiteral("testversion") && args.size() == 4) {
        const QString flag = args.at(3);
        if (flag != QStringLiteral("on") && flag != QStringLiteral("off"))
            return usage();
        return report(file, file.setTestVersion(user, flag == QStringLiteral("on")));
    }
    return usage();
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QorLib::QorLibraryScope library;
    // The first argument, the program's path, is dropped, and run's result becomes the exit code
    // while the library scope is still alive.
    return run(app.arguments().mid(1));
}
