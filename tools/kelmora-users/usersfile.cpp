#include "usersfile.h"

#include "platform/qoriniprofile.h"
#include "qorscramble.h"

#include <QFileInfo>

namespace Kelmora {

namespace {

const QString PasswordKey = QStringLiteral("Password");
const QString TestVersionKey = QStringLiteral("UseTestVersion");
const QString ScrambleFailed = QStringLiteral("@~@~@#");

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
    if (!info.isFile())
        return fail(QStringLiteral("Users file not found: ") + pFileName);
    if (!info.isReadable())
        return fail(QStringLiteral("Cannot read ") + pFileName);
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
