#include "launcherfixture.h"

#include "common/crypto/qorscramble.h"
#include "tests/support/qortestmodal.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QLabel>
#include <QPlainTextEdit>
#include <QLineEdit>
#include <QTest>

namespace LauncherTest {

namespace {

// Appends '/' only when it is missing, so both "a/b" and "a/b/" give "a/b/". The folder getters
// rely on this trailing delimiter.
QString withSlash(const QString &path)
{
    return path.endsWith(QLatin1Char('/')) ? path : path + QLatin1Char('/');
}

bool setTime(const QString &path, const QDateTime &time)
{
    // An invalid time means the file keeps the time its write gave it, so writeFile's default
    // argument succeeds without reopening the file.
    if (!time.isValid())
        return true;
    QFile file(path);
    // ReadWrite opens the file without truncating it, so the content just written survives, and
    // setFileTime needs an open file.
    if (!file.open(QIODevice::ReadWrite))
        return false;
    return file.setFileTime(time, QFileDevice::FileModificationTime);
}

} // namespace

Machine::Machine()
{
    pPrograms = makeFolder(QStringLiteral("server progs"));
    makeFolder(QStringLiteral("server progs/files"));
    pLocal = makeFolder(QStringLiteral("local"));
    pAllUsers = makeFolder(QStringLiteral("allusers"));
    // The environment is process-wide, so each new Machine repoints ALLUSERSPROFILE at its own
    // folder.
    qputenv("ALLUSERSPROFILE", QFile::encodeName(pAllUsers));
}

QString Machine::path(const QString &relative) const
{
    return pRoot.filePath(relative);
}

QString Machine::makeFolder(const QString &relative) const
{
    QDir().mkpath(path(relative));
    return withSlash(path(relative));
}

void Machine::writeSettings(const QString &folder, const QString &dataFolder) const
{
    // CRLF lines under [Config]. An empty dataFolder still writes the key, with no value.
    const QString text = QStringLiteral("[Config]\r\nFolder=") + folder
                         + QStringLiteral("\r\nDataFolder=") + dataFolder + QStringLiteral("\r\n");
    writeFile(settingsFile(), text.toUtf8());
}

QString Machine::readSettings() const
{
    QFile file(settingsFile());
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void Machine::writeUsers(const QList<UserEntry> &users, const QString &usersFile) const
{
    // Every users file begins with a fixed [other] section. A user with hasKeys false gets only
    // its header, and hasPassword false drops only the Password line. For example,
    // {"tess","t","1"} gives [tess], an encrypted Password, UseTestVersion=1 and Department=Sales.
    QString text = QStringLiteral("; users of the suite\r\n[other]\r\nPassword=00\r\n");
    for (const UserEntry &user : users) {
        text += QLatin1Char('[') + user.name + QStringLiteral("]\r\n");
        if (!user.hasKeys)
            continue;
        if (user.hasPassword)
            text += QStringLiteral("Password=") + QorLib::encrypt(user.password)
                    + QStringLiteral("\r\n");
        if (!user.useTestVersion.isEmpty())
            text += QStringLiteral("UseTestVersion=") + user.useTestVersion
                    + QStringLiteral("\r\n");
        text += QStringLiteral("Department=Sales\r\n");
    }
    const QString target
        = usersFile.isEmpty() ? filesOfPrograms() + QStringLiteral("Users.data") : usersFile;
    // Written as Latin-1, unlike the settings file, which is UTF-8.
    writeFile(target, text.toLatin1());
}

void Machine::makeStandardPrograms(const QList<UserEntry> &users) const
{
    writeFile(pPrograms + QStringLiteral("Kelmora.exe"), QByteArrayLiteral("main program"));
    writeUsers(users);
}

bool Machine::writeFile(const QString &path, const QByteArray &content, const QDateTime &time)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) < 0)
        return false;
    // Closing flushes the buffered content before the time is set, so no later write moves the
    // modification time again.
    file.close();
    return setTime(path, time);
}

bool Machine::copyProgram(const QString &source, const QString &target, const QDateTime &time)
{
    // QFile::copy does not overwrite an existing file, so the old target is removed first.
    // WriteOwner is added so that setTime's ReadWrite open can succeed even when the source is
    // read-only.
    QFile::remove(target);
    if (!QFile::copy(source, target))
        return false;
    QFile::setPermissions(target, QFile::permissions(source) | QFileDevice::WriteOwner);
    return setTime(target, time);
}

QDateTime Machine::fileTime(const QString &path)
{
    return QFileInfo(path).lastModified();
}

bool startupFinished(TKelmoraStartfm &window)
{
    // The version label reading 1.03 is taken as the sign that start-up has filled the window. It
    // must hold together with formshowrunning being false and no start-up messages pending.
    const auto *version = window.findChild<QLabel *>(QStringLiteral("Version2lab"));
    return version && version->text() == QStringLiteral("1.03") && !window.formshowrunning
           && !window.startupmessagespending();
}

std::unique_ptr<TKelmoraStartfm> openLauncher(const Machine &machine, const QStringList &params,
                                              const QString &localFolder)
{
    const QString local = localFolder.isEmpty() ? machine.local() : localFolder;
    auto window = std::make_unique<TKelmoraStartfm>(local, params);
    window->show();
    // When qWaitFor times out, the window is still returned, with only a warning.
    if (!QTest::qWaitFor([&] { return startupFinished(*window); }))
        qWarning("The launcher's start-up did not finish");
    return window;
}

bool shown(const TKelmoraStartfm &window, const char *controlName)
{
    const auto *control = window.findChild<QWidget *>(QString::fromLatin1(controlName));
    return control && control->isVisible();
}

QString textOf(const TKelmoraStartfm &window, const char *controlName)
{
    const QObject *control = window.findChild<QObject *>(QString::fromLatin1(controlName));
    // A missing control yields this placeholder rather than an empty string, so it cannot match an
    // expected empty text.
    return control ? control->property("text").toString() : QStringLiteral("<no such control>");
}

MessageCatcher::MessageCatcher()
{
    // Polls every 10 ms. A modal widget with no OK button is left open for something else to
    // answer.
    pPoll.setInterval(10);
    QObject::connect(&pPoll, &QTimer::timeout, [this] {
        QWidget *modal = QApplication::activeModalWidget();
        QAbstractButton *ok = modal ? QorTest::modalButton(modal, QStringLiteral("OK")) : nullptr;
        if (!ok)
            return;
        messages.append(messageOf(modal));
        QTest::mouseClick(ok, Qt::LeftButton);
    });
    pPoll.start();
}

QStringList words(std::initializer_list<const char *> list)
{
    QStringList result;
    for (const char *word : list)
        result.append(QString::fromUtf8(word));
    return result;
}

QString messageOf(QWidget *modal)
{
    const auto *label = modal->findChild<QLabel *>(QStringLiteral("MessageLbl"));
    return label ? label->text() : QString();
}

QString standinProgram()
{
    return qEnvironmentVariable("KELMORA_STANDIN");
}

QString installerProgram()
{
    return qEnvironmentVariable("KELMORA_INSTALLER");
}

QList<QJsonArray> recordedStarts(const QString &recordFile)
{
    QList<QJsonArray> starts;
    QFile file(recordFile);
    if (!file.open(QIODevice::ReadOnly))
        return starts;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine().trimmed();
        // Blank lines are skipped. A line that is not a JSON array still adds an empty array, so
        // the count of starts is kept.
        if (!line.isEmpty())
            starts.append(QJsonDocument::fromJson(line).array());
    }
    return starts;
}

QString logText(const TKelmoraStartfm &window)
{
    return window.findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText();
}

QString withoutDelimiter(QString folder)
{
    // Drops the last character whatever it is, so the folder must end with its delimiter.
    folder.chop(1);
    return folder;
}

std::unique_ptr<TKelmoraStartfm> loginAs(const Machine &machine, const QString &user,
                                         const QString &password, const QStringList &params,
                                         const QString &local)
{
    auto window = openLauncher(machine, params, local);
    window->findChild<QLineEdit *>(QStringLiteral("Userlabed"))->setText(user);
    window->findChild<QLineEdit *>(QStringLiteral("Passworded"))->setText(password);
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Loginbtn")), Qt::LeftButton);
    return window;
}

} // namespace LauncherTest
