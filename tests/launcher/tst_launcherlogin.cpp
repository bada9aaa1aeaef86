// The login against the shared users file, whose passwords are scrambled with the project's own
// encrypt. The launcher runs with DEBUG here, so a successful login checks but starts nothing.

#include "launcherfixture.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace LauncherTest;

namespace {

const QString Refused = QStringLiteral("Incorrect User/Password");

QList<UserEntry> users()
{
    UserEntry noPassword{QStringLiteral("dora"), QString()};
    noPassword.hasPassword = false;
    UserEntry noKeys{QStringLiteral("hal"), QString()};
    noKeys.hasKeys = false;
    return {
        noKeys,
        {QStringLiteral("anna"), QStringLiteral("s3cret")},
        {QStringLiteral("ben"), QStringLiteral("pw ben"), QStringLiteral("1")},
        {QStringLiteral("carl"), QStringLiteral("Carl!"), QStringLiteral("yes")},
        noPassword,
        {QStringLiteral("eve"), QStringLiteral("e"), QStringLiteral("0")},
        {QStringLiteral("quinn"), QStringLiteral("a\"b")},
        // Written in the Windows programs' code page, as they write the file.
        {QStringLiteral("J\u00f6rg"), QStringLiteral("gr\u00fcezi")},
    };
}

std::unique_ptr<TKelmoraStartfm> openAtLogin(const Machine &machine)
{
    machine.makeStandardPrograms(users());
    QString programs = machine.programs();
    programs.chop(1);
    machine.writeSettings(programs, QString());
    return openLauncher(machine, {QStringLiteral("DEBUG")});
}

void typeLogin(TKelmoraStartfm &window, const QString &user, const QString &password)
{
    window.findChild<QLineEdit *>(QStringLiteral("Userlabed"))->setText(user);
    window.findChild<QLineEdit *>(QStringLiteral("Passworded"))->setText(password);
}

void clickLogin(TKelmoraStartfm &window)
{
    QTest::mouseClick(window.findChild<QWidget *>(QStringLiteral("Loginbtn")), Qt::LeftButton);
}

} // namespace

class TestLauncherLogin : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void login_data();
    void login();
    void aFailedAttemptThenAGoodOne();
    void enterInThePasswordBoxLogsIn();
    void doubleQuoteInThePasswordIsRefusedWithTheReason();
    void unreadableUsersFileIsNamed_data();
    void unreadableUsersFileIsNamed();
    void unusableSiteKeyRefusesEveryStoredPassword();
    void windowAnswersWhileTheUsersFileIsRead();
};

void TestLauncherLogin::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
}

void TestLauncherLogin::login_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<bool>("testVersion");

    QTest::newRow("right password") << "anna" << "s3cret" << true << false;
    QTest::newRow("wrong password") << "anna" << "s3creT" << false << false;
    QTest::newRow("password not trimmed") << "anna" << "s3cret " << false << false;
    QTest::newRow("unknown user") << "zed" << "s3cret" << false << false;
    QTest::newRow("empty user") << "" << "" << false << false;
    QTest::newRow("user name in capitals") << "ANNA" << "s3cret" << true << false;
    QTest::newRow("no Password key, empty password") << "dora" << "" << true << false;
    QTest::newRow("no Password key, some password") << "dora" << "x" << false << false;
    // Nothing sets a password there: taken as a user, it would let anyone in with an empty one.
    QTest::newRow("section without keys, empty password") << "hal" << "" << false << false;
    QTest::newRow("section without keys, some password") << "hal" << "x" << false << false;
    QTest::newRow("UseTestVersion 1, password with a blank") << "ben" << "pw ben" << true << true;
    QTest::newRow("UseTestVersion yes") << "carl" << "Carl!" << true << false;
    QTest::newRow("UseTestVersion 0") << "eve" << "e" << true << false;
    QTest::newRow("UseTestVersion absent") << "anna" << "s3cret" << true << false;
    QTest::newRow("name and password in the Windows code page")
        << QStringLiteral("J\u00f6rg") << QStringLiteral("gr\u00fcezi") << true << false;
}

void TestLauncherLogin::login()
{
    QFETCH(QString, user);
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    QFETCH(bool, testVersion);
    Machine machine;
    auto window = openAtLogin(machine);
    QVERIFY(shown(*window, "Loginpnl"));

    typeLogin(*window, user, password);
    clickLogin(*window);

    QCOMPARE(shown(*window, "Loginpnl"), !accepted);
    QCOMPARE(shown(*window, "Launchpnl"), accepted);
    QCOMPARE(textOf(*window, "Startlab"), accepted ? QString() : Refused);
    QCOMPARE(window->Showtestversion, testVersion);
    // Both boxes keep what was typed: it is what the main program receives.
    QCOMPARE(textOf(*window, "Userlabed"), user);
    QCOMPARE(textOf(*window, "Passworded"), password);
}

void TestLauncherLogin::aFailedAttemptThenAGoodOne()
{
    Machine machine;
    auto window = openAtLogin(machine);
    typeLogin(*window, QStringLiteral("anna"), QStringLiteral("guess"));
    clickLogin(*window);
    QCOMPARE(textOf(*window, "Startlab"), Refused);
    QVERIFY(shown(*window, "Loginpnl"));

    // The refused password waits focused and selected: what is typed next replaces it.
    auto *password = window->findChild<QLineEdit *>(QStringLiteral("Passworded"));
    QCOMPARE(window->focusWidget(), password);
    QCOMPARE(password->selectedText(), QStringLiteral("guess"));
    QTest::keyClicks(password, QStringLiteral("s3cret"));
    QCOMPARE(password->text(), QStringLiteral("s3cret"));
    clickLogin(*window);
    QVERIFY(!shown(*window, "Loginpnl"));
    QVERIFY(shown(*window, "Launchpnl"));
    // The message of the failed attempt is not cleared; the panel holding it is gone.
    QCOMPARE(textOf(*window, "Startlab"), Refused);
}

void TestLauncherLogin::enterInThePasswordBoxLogsIn()
{
    Machine machine;
    auto window = openAtLogin(machine);
    typeLogin(*window, QStringLiteral("anna"), QStringLiteral("s3cret"));
    QTest::keyClick(window->findChild<QWidget *>(QStringLiteral("Passworded")), Qt::Key_Return);
    QVERIFY(shown(*window, "Launchpnl"));
}

// The right password, which the main program could never receive whole.
void TestLauncherLogin::doubleQuoteInThePasswordIsRefusedWithTheReason()
{
    Machine machine;
    auto window = openAtLogin(machine);
    MessageCatcher catcher;
    typeLogin(*window, QStringLiteral("quinn"), QStringLiteral("a\"b"));
    clickLogin(*window);
    QVERIFY(shown(*window, "Loginpnl"));
    QVERIFY(!shown(*window, "Launchpnl"));
    QCOMPARE(textOf(*window, "Startlab"), QStringLiteral("This password cannot be used"));
    QCOMPARE(catcher.messages,
             QStringList{QStringLiteral("Your user name or password holds a double quote (\"), "
                                        "which Kelmora cannot receive. An administrator must "
                                        "change it.")});
    typeLogin(*window, QStringLiteral("quinn"), QStringLiteral("a"));
    clickLogin(*window);
    QCOMPARE(textOf(*window, "Startlab"), Refused);
}

void TestLauncherLogin::unreadableUsersFileIsNamed_data()
{
    QTest::addColumn<bool>("folderInItsPlace");
    QTest::addColumn<QString>("reason");
    QTest::newRow("removed after the start") << false << "file not found";
    QTest::newRow("a folder in its place") << true << "access denied";
}

// A file that cannot be read is no wrong password: the message says which file and why.
void TestLauncherLogin::unreadableUsersFileIsNamed()
{
    QFETCH(bool, folderInItsPlace);
    QFETCH(QString, reason);
    Machine machine;
    auto window = openAtLogin(machine);
    QVERIFY(QFile::remove(window->Usersininame));
    if (folderInItsPlace)
        QVERIFY(QDir().mkdir(window->Usersininame));
    MessageCatcher catcher;
    typeLogin(*window, QStringLiteral("anna"), QStringLiteral("s3cret"));
    clickLogin(*window);
    QCOMPARE(textOf(*window, "Startlab"), QStringLiteral("Cannot read the users file"));
    QCOMPARE(catcher.messages, QStringList{QStringLiteral("Cannot read the users file ")
                                           + window->Usersininame + QStringLiteral(" (") + reason
                                           + QLatin1Char(')')});
    QVERIFY(!shown(*window, "Launchpnl"));
}

void TestLauncherLogin::unusableSiteKeyRefusesEveryStoredPassword()
{
    Machine machine;
    auto window = openAtLogin(machine);
    // This key cannot build a cipher table, so every stored value would unscramble to nothing.
    QVERIFY(Machine::writeFile(machine.allusers() + QStringLiteral("Kelmora.ini"),
                               "[Security]\r\nScrambleKey=mvrznavjoiyptnrcc\r\n"));
    typeLogin(*window, QStringLiteral("anna"), QString());
    clickLogin(*window);
    QCOMPARE(textOf(*window, "Startlab"), Refused);
    QVERIFY(shown(*window, "Loginpnl"));
}

// A users file on a slow file server: the window keeps answering while it is read. The file is a
// pipe here, which the window's own timer fills; were the window's thread blocked in the read,
// only the stand-by writer after three seconds would fill it.
void TestLauncherLogin::windowAnswersWhileTheUsersFileIsRead()
{
    Machine machine;
    auto window = openAtLogin(machine);
    const QString path = window->Usersininame;
    QFile original(path);
    QVERIFY(original.open(QIODevice::ReadOnly));
    const QByteArray bytes = original.readAll();
    original.close();
    QVERIFY(QFile::remove(path));
    QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);

    std::atomic<bool> written { false };
    const auto fill = [&](int flags) {
        if (written.exchange(true))
            return;
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | flags);
        if (fd >= 0) {
            (void)!::write(fd, bytes.constData(), size_t(bytes.size()));
            ::close(fd);
        }
    };
    bool filledByWindow = false;
    QTimer::singleShot(100, window.get(), [&] {
        // A second Return while the file is read is not taken.
        clickLogin(*window);
        filledByWindow = !written;
        fill(0);
    });
    std::thread standby([&] {
        std::this_thread::sleep_for(std::chrono::seconds(3));
        fill(O_NONBLOCK);
    });
    typeLogin(*window, QStringLiteral("anna"), QStringLiteral("s3cret"));
    clickLogin(*window);
    standby.join();
    QVERIFY(filledByWindow);
    QVERIFY(shown(*window, "Launchpnl"));
    QCOMPARE(logText(*window).count(QStringLiteral("Local ") + window->LocalExePath
                                    + QStringLiteral("Kelmora.exe")),
             1);
}

QTEST_MAIN(TestLauncherLogin)
#include "tst_launcherlogin.moc"
