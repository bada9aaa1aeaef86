#include "usersfile.h"

#include "common/crypto/qorscramble.h"
#include "common/lib/platform/qoriniprofile.h"

#include <QFile>
#include <QFileInfo>

namespace Kelmora {

namespace {

const QString PasswordKey = QStringLiteral("Password");
const QString TestVersionKey = QStringLiteral("UseTestVersion");
const QString ScrambleFailed = QStringLiteral("@~@~@#");
// Far above any users file; a larger file is read only this far, and is no users file anyway.
constexpr qint64 LargestUsersFile = 16 << 20;

// Text holds no control characters but line ends, tabs, form feeds and the old end-of-file mark.
bool isbinary(const QByteArray &bytes)
{
    for (const char c : bytes) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r' && u != '\f' && u != 0x1A)
            return true;
    }
    return false;
}

bool isuserkey(const QByteArray &key)
{
    const QByteArray lower = key.trimmed().toLower();
    return lower == PasswordKey.toLower().toLatin1() || lower == TestVersionKey.toLower().toLatin1();
}

// Why `bytes` are not a users file; empty when they are one. A users file is empty, or text of
// sections of which at least one is a user's (a Password or UseTestVersion key); other sections
// and keys may stand beside them. Text before the first section, or a line that is no key, is
// not from a users file (a letter, a script).
QString notusersreason(QByteArray bytes)
{
    if (isbinary(bytes))
        return QStringLiteral("it holds binary data");
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    bytes.replace("\r\n", "\n");
    bytes.replace('\r', '\n');
    bool inSection = false;
    bool anySection = false;
    bool anyUser = false;
    int number = 0;
    for (const QByteArray &raw : bytes.split('\n')) {
        ++number;
        const QByteArray line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(';'))
            continue;
        if (line.startsWith('[') && line.contains(']')) {
            inSection = anySection = true;
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (!inSection || equals <= 0)
            return QStringLiteral("line %1 is no key of a user section").arg(number);
        anyUser = anyUser || isuserkey(line.left(equals));
    }
    if (anySection && !anyUser)
        return QStringLiteral("none of its sections is a user's (no Password or UseTestVersion key)");
    return QString();
}

} // namespace

UsersFile::UsersFile(const QString &fileName)
    : pFileName(fileName)
{
}

bool UsersFile::list(QList<UserEntry> &users)
{
    users.clear();
    if (!checkFile(false))
        return false;
    const QorLib::TQorIniFile ini(pFileName);
    for (const QString &name : ini.ReadSections()) {
        UserEntry entry;
        entry.name = name;
        entry.testVersion = ini.ReadBool(name, TestVersionKey, false);
        entry.hasPassword = !ini.ReadString(name, PasswordKey, QString()).isEmpty();
        users.append(entry);
    }
    return true;
}

bool UsersFile::add(const QString &user, const QString &password, bool testVersion)
{
    if (!checkFile(true) || !checkUser(user, false))
        return false;
    if (!writePassword(user, password))
        return false;
    QorLib::TQorIniFile ini(pFileName);
    if (!ini.WriteInteger(user, TestVersionKey, testVersion ? 1 : 0))
        return writeFailed(ini);
    return true;
}

bool UsersFile::setPassword(const QString &user, const QString &password)
{
    return checkFile(true) && checkUser(user, true) && writePassword(user, password);
}

bool UsersFile::setTestVersion(const QString &user, bool testVersion)
{
    if (!checkFile(true) || !checkUser(user, true))
        return false;
    QorLib::TQorIniFile ini(pFileName);
    if (!ini.WriteInteger(user, TestVersionKey, testVersion ? 1 : 0))
        return writeFailed(ini);
    return true;
}

bool UsersFile::remove(const QString &user)
{
    if (!checkFile(true) || !checkUser(user, true))
        return false;
    QorLib::TQorIniFile ini(pFileName);
    if (!ini.EraseSection(user))
        return writeFailed(ini);
    return true;
}

bool UsersFile::checkFile(bool forWriting)
{
    const QFileInfo info(pFileName);
    if (info.isDir())
        return fail(pFileName + QStringLiteral(" is a folder, not a users file"));
    if (!info.isFile())
        return fail(QStringLiteral("Users file not found: ") + pFileName);
    QFile file(pFileName);
    if (!info.isReadable() || !file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("Cannot read ") + pFileName);
    // Sections would be appended to whatever file is named: a settings file, a letter, a program.
    const QString reason = notusersreason(file.read(LargestUsersFile));
    if (!reason.isEmpty())
        return fail(pFileName + QStringLiteral(" is not a users file: ") + reason
            + (forWriting ? QStringLiteral("; nothing was changed") : QString()));
    if (forWriting && !info.isWritable())
        return fail(
            QStringLiteral("Cannot write ") + pFileName + QStringLiteral(": access denied"));
    return true;
}

bool UsersFile::checkUser(const QString &user, bool mustExist)
{
    // A section name cannot hold brackets or line breaks, the launcher matches it as typed, and
    // the main program's command line cannot carry a double quote.
    if (user.isEmpty() || user.contains(QLatin1Char('[')) || user.contains(QLatin1Char(']'))
        || user.contains(QLatin1Char('\n')) || user.contains(QLatin1Char('\r'))
        || user.contains(QLatin1Char('"')) || user != user.trimmed())
        return fail(QStringLiteral("Not a valid user name: \"") + user + QLatin1Char('"'));
    const bool exists = QorLib::TQorIniFile(pFileName).SectionExists(user);
    if (mustExist && !exists)
        return fail(QStringLiteral("No such user: ") + user);
    if (!mustExist && exists)
        return fail(QStringLiteral("User already exists: ") + user);
    return true;
}

bool UsersFile::writePassword(const QString &user, const QString &password)
{
    const QString scrambled = QorLib::encrypt(password);
    if (scrambled == ScrambleFailed)
        return fail(QStringLiteral("The password holds characters that cannot be stored"));
    QorLib::TQorIniFile ini(pFileName);
    if (!ini.WriteString(user, PasswordKey, scrambled))
        return writeFailed(ini);
    return true;
}

bool UsersFile::writeFailed(const QorLib::TQorIniFile &ini)
{
    return fail(
        QStringLiteral("Cannot write ") + pFileName + QStringLiteral(": ") + ini.LastErrorText());
}

bool UsersFile::fail(const QString &text)
{
    pError = text;
    return false;
}

} // namespace Kelmora
