#pragma once
// The suite's users file: one ini section per user, "Password" in scrambled form and
// "UseTestVersion" 1 or 0. Every change keeps all other lines of the file as they were.

#include <QString>
#include <QStringList>

namespace QorLib {
class TQorIniFile;
}

namespace Kelmora {

struct UserEntry {
    QString name;
    bool testVersion = false;
    bool hasPassword = false;
};

class UsersFile
{
public:
    explicit UsersFile(const QString &fileName);

    // Each returns false with errorText() set when the file is missing, unwritable, or the user
    // is (or is not) there as the operation needs.
    bool list(QList<UserEntry> &users);
    bool add(const QString &user, const QString &password, bool testVersion);
    bool setPassword(const QString &user, const QString &password);
    bool setTestVersion(const QString &user, bool testVersion);
    bool remove(const QString &user);

    // The file exists, is a users file and may be written: checked before a password is asked
    // for, so that nobody types one for a file that will be refused.
    bool canEdit() { return checkFile(true); }

    QString errorText() const { return pError; }

private:
    bool checkFile(bool forWriting);
    bool checkUser(const QString &user, bool mustExist);
    bool writePassword(const QString &user, const QString &password);
    bool writeFailed(const QorLib::TQorIniFile &ini);
    bool fail(const QString &text);

    QString pFileName;
    QString pError;
};

} // namespace Kelmora
