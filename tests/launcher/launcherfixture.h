#pragma once
// A temporary machine for the launcher: a programs folder with its "files" folder, a local folder
// for the launcher's own copies and an ALLUSERSPROFILE folder for the settings file. Every test
// gets a new one, so nothing touches the real folders.

#include "launcher/kelmorastartu.h"

#include <QDateTime>
#include <QJsonArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>

#include <initializer_list>
#include <memory>

class QWidget;

namespace LauncherTest {

struct UserEntry {
    UserEntry(const QString &aName, const QString &aPassword, const QString &aUseTestVersion = {})
        : name(aName), password(aPassword), useTestVersion(aUseTestVersion)
    {
    }

    QString name;
    QString password;       // scrambled with the project's encrypt
    QString useTestVersion; // written only when non-empty
    bool hasPassword = true;
    bool hasKeys = true; // false: the section header alone
};

// Words given as plain ASCII literals.
QStringList words(std::initializer_list<const char *> list);

class Machine
{
public:
    Machine();

    bool isValid() const { return pRoot.isValid(); }
    // Folders with a trailing delimiter.
    QString programs() const { return pPrograms; }
    QString local() const { return pLocal; }
    QString allusers() const { return pAllUsers; }
    QString filesOfPrograms() const { return pPrograms + QStringLiteral("files/"); }
    QString path(const QString &relative) const;
    QString settingsFile() const { return pAllUsers + QStringLiteral("KelmoraStart.ini"); }

    // A folder below the machine's root, created with its parents.
    QString makeFolder(const QString &relative) const;
    void writeSettings(const QString &folder, const QString &dataFolder) const;
    QString readSettings() const;
    void writeUsers(const QList<UserEntry> &users, const QString &usersFile = QString()) const;
    // The programs folder as a normal installation has it: Kelmora.exe and the users file.
    void makeStandardPrograms(const QList<UserEntry> &users) const;

    // A file with some content and a modification time (now when invalid).
    static bool writeFile(const QString &path, const QByteArray &content,
                          const QDateTime &time = QDateTime());
    // A copy of a built program (the stand-in of the main program, the installer).
    static bool copyProgram(const QString &source, const QString &target,
                            const QDateTime &time = QDateTime());
    static QDateTime fileTime(const QString &path);

private:
    QTemporaryDir pRoot;
    QString pPrograms;
    QString pLocal;
    QString pAllUsers;
};

// The launcher window, shown, with its start-up sequence run to the end. Modal dialogs the start
// raises must be arranged to be answered before the call.
std::unique_ptr<TKelmoraStartfm> openLauncher(const Machine &machine,
                                              const QStringList &params = {},
                                              const QString &localFolder = QString());
// The start-up check has run and its messages have been answered.
bool startupFinished(TKelmoraStartfm &window);

// Whether a control of the window is shown (it and its panels are not hidden).
bool shown(const TKelmoraStartfm &window, const char *controlName);
QString textOf(const TKelmoraStartfm &window, const char *controlName);
// The diagnostic log's text, shown or not.
QString logText(const TKelmoraStartfm &window);
// A folder without its trailing delimiter, as a person types it.
QString withoutDelimiter(QString folder);
// The launcher opened at its login panel, the user and password typed and "Log in" clicked.
std::unique_ptr<TKelmoraStartfm> loginAs(const Machine &machine, const QString &user,
                                         const QString &password, const QStringList &params = {},
                                         const QString &local = QString());

// While it lives, answers every message dialog with OK and keeps the messages in order.
class MessageCatcher
{
public:
    MessageCatcher();
    MessageCatcher(const MessageCatcher &) = delete;
    MessageCatcher &operator=(const MessageCatcher &) = delete;

    QStringList messages;

private:
    QTimer pPoll;
};

// The message text of a message dialog (empty for another kind of modal widget).
QString messageOf(QWidget *modal);

// Built programs, handed to the tests by their CMake file.
QString standinProgram();
QString installerProgram();

// The starts recorded by the stand-in, one array per start: its file name, then its words.
QList<QJsonArray> recordedStarts(const QString &recordFile);

} // namespace LauncherTest
