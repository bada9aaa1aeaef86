// The launcher's start: settings file, programs-folder check, shared files folder, the panels
// each situation shows, and the settings written back as the user edits the folders.

#include "launcherfixture.h"

#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/qorfiles.h"

#include "tests/support/qortestmodal.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

using namespace LauncherTest;

namespace {

// The state of the machine at start, one per row of startsWithThePanelTheFolderCalls.
enum Setup { NoSettings, Complete, FolderMissing, NoMainProgram, NoUsersFile };

// Reads a key from the [Config] section of the settings file; "<absent>" comes back when the key
// or the file is missing, so unset can be told apart from empty.
QString iniValue(const Machine &machine, const char *key)
{
    return QorLib::TQorIniFile(machine.settingsFile())
        .ReadString(QStringLiteral("Config"), QString::fromLatin1(key), QStringLiteral("<absent>"));
}

// Returns null when the window has no line edit of that name.
QLineEdit *edit(const TKelmoraStartfm &window, const char *name)
{
    return window.findChild<QLineEdit *>(QString::fromLatin1(name));
}

const QString ChooseFolder
    = QStringLiteral("Choose the folder that holds Kelmora.exe under Kelmora Programs Folder.");
const QString NotSetAdvice = QStringLiteral("\nThe programs folder is not set. ") + ChooseFolder;
// At first start the folder is empty, so "Folder=" stands alone on the first line and NotSetAdvice
// begins on the next.
const QString FirstRunMessage = QStringLiteral("Folder=") + NotSetAdvice;
const QString NoMainProgramAdvice
    = QStringLiteral("\nThis folder does not hold Kelmora.exe. ") + ChooseFolder;

// Three ways a typed folder is taken as finished; finishTyping acts out each one.
enum Finish { Enter, LeaveBox, Pause };

// Enter and Tab finish at once; Pause waits for Foldertimer to run out.
void finishTyping(TKelmoraStartfm &window, QLineEdit *box, int finish)
{
    if (finish == Enter) {
        QTest::keyClick(box, Qt::Key_Return);
    } else if (finish == LeaveBox) {
        QTest::keyClick(box, Qt::Key_Tab);
    } else {
        const auto *timer = window.findChild<QTimer *>(QStringLiteral("Foldertimer"));
        // The timer must be running right after the typing, or the check would already have run,
        // or would never run. A failing QVERIFY here returns only from this helper, not from the
        // test.
        QVERIFY(timer && timer->isActive());
        QVERIFY(QTest::qWaitFor([&] { return !timer->isActive(); }));
    }
}

// Focus as a person's typing needs it: in an active window.
void focusBox(TKelmoraStartfm &window, QLineEdit *box)
{
    window.activateWindow();
    // Focus and key events go to an active window only, so the window is activated before the box
    // takes focus.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    box->setFocus();
    QVERIFY(box->hasFocus());
}

} // namespace

class TestLauncherStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void startsWithThePanelTheFolderCalls_data();
    void startsWithThePanelTheFolderCalls();
    void typingAFolderWaitsUntilItIsFinished_data();
    void typingAFolderWaitsUntilItIsFinished();
    void redirectionFileNamesTheUsersFolder_data();
    void redirectionFileNamesTheUsersFolder();
    void debugShowsTheLog_data();
    void debugShowsTheLog();
    void theLogCanBeReadButNotTyped();
    void editingEitherFolderWritesBothKeys();
    void aSettingsFileThatCannotBeWrittenIsReportedInTheStatusLine();
    void foldersOutsideTheCodePageAreSavedWhole_data();
    void foldersOutsideTheCodePageAreSavedWhole();
    void linksShowTheSettingsAndClose();
    void folderButtonsFillTheirBoxes_data();
    void folderButtonsFillTheirBoxes();
};

void TestLauncherStart::initTestCase()
{
    QApplication::setQuitOnLastWindowClosed(false);
    // The programs are only looked up by name here; the tests that start something live in the
    // other test class.
    QVERIFY2(!standinProgram().isEmpty(), "KELMORA_STANDIN is set by the test's CMake file");
}

void TestLauncherStart::startsWithThePanelTheFolderCalls_data()
{
    QTest::addColumn<int>("setup");
    // Rows: first start, a complete folder, a folder that is gone, one without the main program,
    // and one without a users file; only a complete folder opens on the login panel.
    QTest::addColumn<QString>("expectedMessage"); // %P: the programs folder without delimiter
    QTest::addColumn<bool>("loginShown");

    QTest::newRow("first start, no settings file") << int(NoSettings) << FirstRunMessage << false;
    QTest::newRow("programs folder and users file found") << int(Complete) << "" << true;
    QTest::newRow("programs folder gone")
        << int(FolderMissing)
        << "Folder=%P/gone\nThe programs folder cannot be found. Check that the server is "
           "reachable, or choose the folder that holds Kelmora.exe under Kelmora Programs Folder."
        << false;
    QTest::newRow("no Kelmora.exe") << int(NoMainProgram)
                                    << QStringLiteral("Missing %P/Kelmora.exe") + NoMainProgramAdvice
                                    << false;
    QTest::newRow("no users file")
        << int(NoUsersFile)
        << "Missing %P/files/Users.data\nThe users file is not in the shared files folder. Ask "
           "your administrator, or choose another programs folder."
        << false;
}

void TestLauncherStart::startsWithThePanelTheFolderCalls()
{
    QFETCH(int, setup);
    QFETCH(QString, expectedMessage);
    QFETCH(bool, loginShown);
    Machine machine;
    QVERIFY(machine.isValid());
    QString programs = machine.programs();
    // Drops the trailing delimiter; %P in the expected message stands for this form.
    programs.chop(1);
    if (setup != NoUsersFile)
        machine.writeUsers({{QStringLiteral("anna"), QStringLiteral("pw")}});
    if (setup != NoMainProgram)
        Machine::writeFile(machine.programs() + QStringLiteral("Kelmora.exe"), "main");
    // FolderMissing names programs + "/gone", which does not exist, while the real programs folder
    // is complete.
    if (setup == FolderMissing)
        machine.writeSettings(programs + QStringLiteral("/gone"), QString());
    else if (setup != NoSettings)
        machine.writeSettings(programs, QString());
    // Read before the window is built, so any write during the start shows up below.
    const QString settingsBefore = machine.readSettings();

    // Collects the messages the launcher shows while it lives, so they can be compared as a list.
    MessageCatcher catcher;
    // The window gets the local folder and no parameters.
    auto window = std::make_unique<TKelmoraStartfm>(machine.local(), QStringList());
    window->show();
    // Before any event runs, that is in the first frame: a login panel shown for a moment would
    // take keys meant for the location panel.
    QCOMPARE(shown(*window, "Loginpnl"), loginShown);
    QCOMPARE(shown(*window, "Locationpnl"), !loginShown);
    // Waits until the start's check has ended; the messages and panels below are its final result.
    QVERIFY(QTest::qWaitFor([&] { return startupFinished(*window); }));

    expectedMessage.replace(QStringLiteral("%P"), programs);
    QCOMPARE(catcher.messages,
             expectedMessage.isEmpty() ? QStringList() : QStringList{expectedMessage});
    QCOMPARE(shown(*window, "Loginpnl"), loginShown);
    QCOMPARE(shown(*window, "Locationpnl"), !loginShown);
    QVERIFY(!shown(*window, "Launchpnl"));
    // The start only reads: filling the boxes writes nothing back.
    QCOMPARE(machine.readSettings(), settingsBefore);
    QCOMPARE(QFileInfo::exists(machine.settingsFile()), setup != NoSettings);
}

void TestLauncherStart::typingAFolderWaitsUntilItIsFinished_data()
{
    QTest::addColumn<QString>("typed"); // %P: the programs folder without delimiter
    QTest::addColumn<int>("finish");
    QTest::addColumn<bool>("saved");
    QTest::addColumn<QString>("expectedWarning");
    QTest::addColumn<QString>("expectedStatus");
    QTest::addColumn<bool>("loginShown");

    // The files subfolder exists but holds no main program, so finishing there gives this warning
    // and status.
    const QString missing = QStringLiteral("Missing %P/files/Kelmora.exe");
    QTest::newRow("complete folder, Enter") << "%P" << int(Enter) << true << "" << "" << true;
    QTest::newRow("complete folder, leaving the box") << "%P" << int(LeaveBox) << true << "" << ""
                                                      << true;
    QTest::newRow("complete folder, pause") << "%P" << int(Pause) << true << "" << "" << true;
    QTest::newRow("folder without Kelmora.exe, Enter")
        << "%P/files" << int(Enter) << true << missing + NoMainProgramAdvice << missing << false;
    QTest::newRow("folder without Kelmora.exe, leaving the box")
        << "%P/files" << int(LeaveBox) << true << missing + NoMainProgramAdvice << missing
        << false;
    // A pause may be mid-path: no dialog to swallow the next letters.
    QTest::newRow("folder without Kelmora.exe, pause")
        << "%P/files" << int(Pause) << true << "" << missing << false;
    // A folder that does not exist is neither saved nor warned about; only the status line reports
    // it.
    QTest::newRow("no such folder, Enter") << "%P/nowhere" << int(Enter) << false << ""
                                           << "Folder not found: %P/nowhere" << false;
}

void TestLauncherStart::typingAFolderWaitsUntilItIsFinished()
{
    QFETCH(QString, typed);
    QFETCH(int, finish);
    QFETCH(bool, saved);
    QFETCH(QString, expectedWarning);
    QFETCH(QString, expectedStatus);
    QFETCH(bool, loginShown);
    Machine machine;
    // The folder is complete, but no settings file is written, so the launcher opens on the
    // first-run message.
    machine.makeStandardPrograms({{QStringLiteral("anna"), QStringLiteral("pw")}});
    const QString programs = withoutDelimiter(machine.programs());
    // Pointers let one loop fill in %P in all three strings.
    for (QString *text : {&typed, &expectedWarning, &expectedStatus})
        text->replace(QStringLiteral("%P"), programs);
    MessageCatcher catcher;
    auto window = openLauncher(machine);
    // The first-run message is expected, then cleared, so later checks see only what the typing
    // causes.
    QCOMPARE(catcher.messages, QStringList{FirstRunMessage});
    catcher.messages.clear();
    QLineEdit *folder = edit(*window, "Foldered");
    focusBox(*window, folder);

    // Each leading part ("/", "/tmp", ...) names a folder on the way that must not be taken.
    for (const QChar letter : typed) {
        // keyClick takes a char, so the typed path must consist of Latin-1 letters.
        QTest::keyClick(folder, letter.toLatin1());
        QVERIFY(catcher.messages.isEmpty());
        QVERIFY(!shown(*window, "Loginpnl"));
    }
    QCOMPARE(folder->text(), typed);
    // No settings file appears while typing, so no prefix of the path was saved.
    QVERIFY(!QFileInfo::exists(machine.settingsFile()));

    finishTyping(*window, folder, finish);
    QCOMPARE(catcher.messages,
             expectedWarning.isEmpty() ? QStringList() : QStringList{expectedWarning});
    // Folder is saved as typed even when it lacks the main program; only the row whose folder does
    // not exist saves nothing.
    QCOMPARE(iniValue(machine, "Folder"), saved ? typed : QStringLiteral("<absent>"));
    QCOMPARE(textOf(*window, "Statuslab"), expectedStatus);
    QCOMPARE(shown(*window, "Loginpnl"), loginShown);
    QVERIFY(shown(*window, "Locationpnl"));

    // The same value finished again, by leaving the box: no second warning.
    focusBox(*window, folder);
    // Moving the focus to the files box finishes the folder box a second time with the same text.
    edit(*window, "Datafoldered")->setFocus();
    // The count stays at what the first finish gave.
    QCOMPARE(catcher.messages.size(), expectedWarning.isEmpty() ? 0 : 1);
}

void TestLauncherStart::redirectionFileNamesTheUsersFolder_data()
{
    QTest::addColumn<QByteArray>("redirection"); // %S: the shared folder; "<none>": no file
    QTest::addColumn<QString>("expectedFolder");  // relative to the machine's root
    QTest::addColumn<bool>("loginShown");

    // An absent or empty file, or an empty first line, falls back to the programs' files folder.
    // Only the first line counts, a trailing delimiter is optional, and a named folder without a
    // users file blocks the login.
    QTest::newRow("no redirection file") << QByteArray("<none>") << "server progs/files/" << true;
    QTest::newRow("empty redirection file") << QByteArray("") << "server progs/files/" << true;
    QTest::newRow("empty first line") << QByteArray("\r\nForward=x\r\n") << "server progs/files/"
                                      << true;
    QTest::newRow("folder without trailing delimiter") << QByteArray("%S\r\n") << "shared/"
                                                       << true;
    QTest::newRow("folder with trailing delimiter, no line end") << QByteArray("%S/") << "shared/"
                                                                 << true;
    QTest::newRow("later lines ignored") << QByteArray("%S\r\nForward=elsewhere\r\n") << "shared/"
                                         << true;
    QTest::newRow("named folder without users file") << QByteArray("%S/empty\n")
                                                     << "shared/empty/" << false;
}

void TestLauncherStart::redirectionFileNamesTheUsersFolder()
{
    QFETCH(QByteArray, redirection);
    QFETCH(QString, expectedFolder);
    QFETCH(bool, loginShown);
    Machine machine;
    machine.makeStandardPrograms({{QStringLiteral("anna"), QStringLiteral("pw")}});
    // The shared folder has its own users file, separate from the programs' files folder;
    // "shared/empty" has none.
    const QString shared = machine.makeFolder(QStringLiteral("shared"));
    machine.makeFolder(QStringLiteral("shared/empty"));
    machine.writeUsers({{QStringLiteral("bob"), QStringLiteral("pw")}},
                       shared + QStringLiteral("Users.data"));
    if (redirection != "<none>") {
        QString sharedNoDelimiter = shared;
        // The delimiter is dropped so the rows can add "/" or not.
        sharedNoDelimiter.chop(1);
        redirection.replace("%S", QFile::encodeName(sharedNoDelimiter));
        // This redirection file lives in the programs' files folder, which filesOfPrograms names.
        Machine::writeFile(machine.filesOfPrograms() + QStringLiteral("filesdir.txt"), redirection);
    }
    QString programs = machine.programs();
    programs.chop(1);
    machine.writeSettings(programs, QString());

    MessageCatcher catcher;
    auto window = openLauncher(machine);

    // machine.path of a folder ending in "/" keeps that delimiter, and Kelmorafilesdir and
    // Usersininame must match it exactly.
    const QString folder = machine.path(expectedFolder);
    QCOMPARE(window->Kelmorafilesdir, folder);
    QCOMPARE(window->Usersininame, folder + QStringLiteral("Users.data"));
    QCOMPARE(shown(*window, "Loginpnl"), loginShown);
    // Exactly one message is shown when the named folder has no users file, and none otherwise.
    QCOMPARE(catcher.messages.size(), loginShown ? 0 : 1);
}

void TestLauncherStart::debugShowsTheLog_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<bool>("logShown");
    QTest::addColumn<QString>("paramsText");

    // DEBUG is matched in any letter case, with or without a value, but not as the start of a
    // longer word. Words after an empty one are dropped from both the check and Paramslab, which
    // joins the rest with spaces.
    QTest::newRow("no parameters") << QStringList() << false << "";
    QTest::newRow("DEBUG") << words({"DEBUG"}) << true << "DEBUG";
    QTest::newRow("debug in lower case") << words({"x=1", "debug"}) << true << "x=1 debug";
    QTest::newRow("DEBUG with a value") << words({"Debug=0"}) << true << "Debug=0";
    QTest::newRow("longer name") << words({"DEBUGGER"}) << false << "DEBUGGER";
    QTest::newRow("words after an empty one are none")
        << words({"A", "", "DEBUG"}) << false << "A";
}

void TestLauncherStart::debugShowsTheLog()
{
    QFETCH(QStringList, params);
    QFETCH(bool, logShown);
    QFETCH(QString, paramsText);
    Machine machine;
    machine.makeStandardPrograms({{QStringLiteral("anna"), QStringLiteral("pw")}});
    QString programs = machine.programs();
    programs.chop(1);
    machine.writeSettings(programs, QString());

    auto window = openLauncher(machine, params);

    QCOMPARE(shown(*window, "Memo1"), logShown);
    QCOMPARE(textOf(*window, "Paramslab"), paramsText);
    QCOMPARE(textOf(*window, "Versionlab"), QStringLiteral("1.03"));
    // LocalExePath keeps the local folder with its trailing delimiter.
    QCOMPARE(window->LocalExePath, machine.local());
}

void TestLauncherStart::theLogCanBeReadButNotTyped()
{
    Machine machine;
    machine.makeStandardPrograms({{QStringLiteral("anna"), QStringLiteral("pw")}});
    machine.writeSettings(withoutDelimiter(machine.programs()), QString());
    auto window = openLauncher(machine, words({"DEBUG"}));
    auto *memo = window->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"));
    QVERIFY(shown(*window, "Memo1"));
    QLineEdit *user = edit(*window, "Userlabed");
    focusBox(*window, user);
    const QString before = logText(*window);

    // Tab goes round the controls without stopping in the log, and typing there changes nothing.
    for (int step = 0; step < 8; ++step) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(QApplication::focusWidget() != memo);
    }
    // Keys sent straight to the log leave its text unchanged.
    QTest::keyClicks(memo, QStringLiteral("typed"));
    QCOMPARE(logText(*window), before);
    const auto *login = window->findChild<QWidget *>(QStringLiteral("Loginpnl"));
    // The log must not cover the login panel.
    QVERIFY(!memo->geometry().intersects(login->geometry()));

    // After the login the check's paths and decisions fill the log; each line fits.
    user->setText(QStringLiteral("anna"));
    edit(*window, "Passworded")->setText(QStringLiteral("pw"));
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Loginbtn")), Qt::LeftButton);
    QVERIFY(shown(*window, "Launchpnl"));
    // After the login the log holds more than two lines; each must be narrower than the viewport.
    const QStringList lines = logText(*window).split(QLatin1Char('\n'));
    QVERIFY(lines.size() > 2);
    for (const QString &line : lines)
        QVERIFY2(memo->fontMetrics().horizontalAdvance(line) < memo->viewport()->width(),
                 qPrintable(line));
}

void TestLauncherStart::editingEitherFolderWritesBothKeys()
{
    Machine machine;
    machine.makeStandardPrograms({{QStringLiteral("anna"), QStringLiteral("pw")}});
    QString programs = machine.programs();
    programs.chop(1);
    machine.writeSettings(programs, QStringLiteral("/old/data"));
    MessageCatcher catcher;
    auto window = openLauncher(machine);
    QVERIFY(shown(*window, "Loginpnl"));

    // Only the files folder changes, yet the programs folder is written with it.
    QFile::remove(machine.settingsFile());
    edit(*window, "Datafoldered")->setText(QStringLiteral("/new/data"));
    QTest::keyClick(edit(*window, "Datafoldered"), Qt::Key_Return);
    QCOMPARE(iniValue(machine, "Folder"), programs);
    QCOMPARE(iniValue(machine, "DataFolder"), QStringLiteral("/new/data"));
    // Saved all the same, but not without a word; a folder that exists takes the word back.
    QCOMPARE(textOf(*window, "Statuslab"), QStringLiteral("Files folder not found: /new/data"));
    const QString files = withoutDelimiter(machine.makeFolder(QStringLiteral("files here")));
    edit(*window, "Datafoldered")->setText(files);
    QTest::keyClick(edit(*window, "Datafoldered"), Qt::Key_Return);
    QCOMPARE(iniValue(machine, "DataFolder"), files);
    QCOMPARE(textOf(*window, "Statuslab"), QString());

    // Picked folders are written as typed, without a delimiter added.
    const QString other = machine.makeFolder(QStringLiteral("other"));
    edit(*window, "Foldered")->setText(other);
    QTest::keyClick(edit(*window, "Foldered"), Qt::Key_Return);
    QCOMPARE(iniValue(machine, "Folder"), other);
    QCOMPARE(iniValue(machine, "DataFolder"), files);
    QCOMPARE(catcher.messages, QStringList{QStringLiteral("Missing ") + other
                                           + QStringLiteral("Kelmora.exe") + NoMainProgramAdvice});
}

void TestLauncherStart::aSettingsFileThatCannotBeWrittenIsReportedInTheStatusLine()
{
    Machine machine;
    machine.makeStandardPrograms({{QStringLiteral("anna"), QStringLiteral("pw")}});
    // A file where the settings folder should be: no one, not even root, can write below it.
    const QString blocked = machine.path(QStringLiteral("blocked"));
    QVERIFY(Machine::writeFile(blocked, "not a folder"));
    // Points ALLUSERSPROFILE at a plain file, so the folder for the settings cannot exist.
    qputenv("ALLUSERSPROFILE", QFile::encodeName(blocked));
    MessageCatcher catcher;
    auto window = openLauncher(machine);
    QCOMPARE(catcher.messages, QStringList{FirstRunMessage});

    edit(*window, "Foldered")->setText(machine.programs());
    QTest::keyClick(edit(*window, "Foldered"), Qt::Key_Return);
    const QString failure = QStringLiteral("Cannot save settings: ") + blocked
                            + QStringLiteral("/KelmoraStart.ini (folder not found)");
    QCOMPARE(textOf(*window, "Statuslab"), failure);
    QVERIFY(shown(*window, "Statuslab"));
    // The save failure appears only in the status line; the first-run message stays the only
    // dialog.
    QCOMPARE(catcher.messages.size(), 1);
    // The check goes on: the folder is complete, so the user may log in.
    QVERIFY(shown(*window, "Loginpnl"));

    // With the profile folder usable again, the next edit writes both keys, including the Folder
    // that earlier failed to save.
    qputenv("ALLUSERSPROFILE", QFile::encodeName(machine.allusers()));
    edit(*window, "Datafoldered")->setText(withoutDelimiter(machine.makeFolder(QStringLiteral("data"))));
    QTest::keyClick(edit(*window, "Datafoldered"), Qt::Key_Return);
    QCOMPARE(textOf(*window, "Statuslab"), QString());
    // Folder is saved as typed, with its trailing delimiter.
    QCOMPARE(iniValue(machine, "Folder"), machine.programs());
}

void TestLauncherStart::foldersOutsideTheCodePageAreSavedWhole_data()
{
    QTest::addColumn<QByteArray>("before"); // "<none>": no settings file yet
    QTest::addColumn<QString>("kept");      // a line of the file that must stay readable

    // The file is absent, written in the code page, or written in UTF-8; in the last two, the
    // comment line must still read as kept.
    QTest::newRow("no settings file yet") << QByteArray("<none>") << QString();
    QTest::newRow("settings in the code page")
        << QByteArray("; Z\xfcrich office\r\n[Config]\r\nFolder=/old\r\nDataFolder=/d\r\n")
        << QStringLiteral("; Z\u00fcrich office");
    QTest::newRow("settings in UTF-8")
        << QByteArray("; Z\xc3\xbcrich office\r\n[Config]\r\nFolder=/old\r\n")
        << QStringLiteral("; Z\u00fcrich office");
}

// Windows-1252 has no "\u0141": saved in it, the folder would read back with "?", and neither
// this launcher's next start nor the installer would find it.
void TestLauncherStart::foldersOutsideTheCodePageAreSavedWhole()
{
    QFETCH(QByteArray, before);
    QFETCH(QString, kept);
    Machine machine;
    // The programs folder's name has letters outside Windows-1252; it is made complete by hand,
    // with the main program and a users file under files.
    const QString programs
        = withoutDelimiter(machine.makeFolder(QStringLiteral("progs \u0141\u00f3d\u017a")));
    QVERIFY(Machine::writeFile(programs + QStringLiteral("/Kelmora.exe"), "main program"));
    QDir().mkpath(programs + QStringLiteral("/files"));
    machine.writeUsers({{QStringLiteral("anna"), QStringLiteral("pw")}},
                       programs + QStringLiteral("/files/Users.data"));
    const QString data = withoutDelimiter(machine.makeFolder(QStringLiteral("srv \u0141\u00f3d\u017a")));
    if (before != "<none>")
        QVERIFY(Machine::writeFile(machine.settingsFile(), before));
    MessageCatcher catcher;
    {
        auto window = openLauncher(machine);
        edit(*window, "Foldered")->setText(programs);
        QTest::keyClick(edit(*window, "Foldered"), Qt::Key_Return);
        edit(*window, "Datafoldered")->setText(data);
        QTest::keyClick(edit(*window, "Datafoldered"), Qt::Key_Return);
        QCOMPARE(textOf(*window, "Statuslab"), QString());
        QVERIFY(shown(*window, "Loginpnl"));
    }
    QCOMPARE(iniValue(machine, "Folder"), programs);
    QCOMPARE(iniValue(machine, "DataFolder"), data);
    const QString text = machine.readSettings();
    // The raw text is checked too, so the folder reads back whole without going through the ini
    // reader.
    QVERIFY2(text.contains(QStringLiteral("Folder=") + programs), qPrintable(text));
    if (!kept.isEmpty())
        QVERIFY2(text.contains(kept), qPrintable(text));

    // The next start finds the folder it was given.
    auto again = openLauncher(machine);
    QCOMPARE(edit(*again, "Foldered")->text(), programs);
    QCOMPARE(edit(*again, "Datafoldered")->text(), data);
    QVERIFY(shown(*again, "Loginpnl"));
}

void TestLauncherStart::linksShowTheSettingsAndClose()
{
    Machine machine;
    machine.makeStandardPrograms({{QStringLiteral("anna"), QStringLiteral("pw")}});
    QString programs = machine.programs();
    programs.chop(1);
    machine.writeSettings(programs, QString());
    auto window = openLauncher(machine);
    // With complete settings the location panel starts hidden.
    QVERIFY(!shown(*window, "Locationpnl"));

    auto *configlab = window->findChild<QWidget *>(QStringLiteral("Configlab"));
    // Configlab brings the location panel back, and the login panel stays shown beside it.
    QTest::mouseClick(configlab, Qt::LeftButton);
    QVERIFY(shown(*window, "Locationpnl"));
    QVERIFY(shown(*window, "Loginpnl"));

    auto *cancellab = window->findChild<QWidget *>(QStringLiteral("Cancellab"));
    // Cancellab closes the launcher window.
    QTest::mouseClick(cancellab, Qt::LeftButton);
    QVERIFY(!window->isVisible());
}

void TestLauncherStart::folderButtonsFillTheirBoxes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("picked"); // below the machine's root; "" cancels
    QTest::addColumn<QString>("expectedFolder");
    QTest::addColumn<QString>("expectedDataFolder");
    QTest::addColumn<bool>("loginShown");

    // Picking the programs folder makes the login appear; cancelling leaves both boxes empty.
    // Picking only the files folder leaves the programs folder unset, so the login stays hidden.
    QTest::newRow("programs folder picked") << "SpeedButton1" << "server progs"
                                            << "server progs" << "" << true;
    QTest::newRow("programs folder picker cancelled") << "SpeedButton1" << "" << "" << ""
                                                      << false;
    QTest::newRow("files folder picked") << "SpeedButton2" << "shared" << "" << "shared" << false;
}

void TestLauncherStart::folderButtonsFillTheirBoxes()
{
    QFETCH(QString, button);
    QFETCH(QString, picked);
    QFETCH(QString, expectedFolder);
    QFETCH(QString, expectedDataFolder);
    QFETCH(bool, loginShown);
    Machine machine;
    machine.makeStandardPrograms({{QStringLiteral("anna"), QStringLiteral("pw")}});
    machine.makeFolder(QStringLiteral("shared"));
    MessageCatcher catcher;
    auto window = openLauncher(machine);
    QCOMPARE(catcher.messages, QStringList{FirstRunMessage});

    QString title;
    const QString pickedPath = picked.isEmpty() ? QString() : machine.path(picked);
    // The callback runs once a QFileDialog is modal; it records the title, then cancels or fills
    // in the picked folder.
    auto answer = QorTest::whenModal(QorTest::isModal<QFileDialog>(), [&](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        title = dialog->windowTitle();
        if (pickedPath.isEmpty()) {
            dialog->reject();
            return;
        }
        // What a user types into the dialog's name box.
        dialog->setDirectory(QFileInfo(pickedPath).absolutePath());
        dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(pickedPath);
        // Accepted through the queue, so it runs after the callback returns, from the dialog's own
        // event loop.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    QTest::mouseClick(window->findChild<QWidget *>(button), Qt::LeftButton);

    // Checks that the callback really ran, meaning the button opened a modal file dialog.
    QVERIFY(answer->done);
    QCOMPARE(title, button == QStringLiteral("SpeedButton1")
                        ? QStringLiteral("Kelmora Programs Folder")
                        : QStringLiteral("Kelmora Files Folder"));
    const auto pathOf = [&](const QString &relative) {
        return relative.isEmpty() ? QString() : machine.path(relative);
    };
    QCOMPARE(edit(*window, "Foldered")->text(), pathOf(expectedFolder));
    QCOMPARE(edit(*window, "Datafoldered")->text(), pathOf(expectedDataFolder));
    QCOMPARE(shown(*window, "Loginpnl"), loginShown);
    // A pick writes the settings, with DataFolder empty when the programs folder was picked; a
    // cancel writes no file at all.
    if (!picked.isEmpty())
        QCOMPARE(iniValue(machine, "DataFolder"), pathOf(expectedDataFolder));
    else
        QVERIFY(!QFileInfo::exists(machine.settingsFile()));
    // The first-run message stays the only one: picking a folder shows no further dialog.
    QCOMPARE(catcher.messages.size(), 1);
}

QTEST_MAIN(TestLauncherStart)
#include "tst_launcherstart.moc"
