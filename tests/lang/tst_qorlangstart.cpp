// Starting in a language chosen at run time: windows take their file's texts when first shown,
// message boxes and the system's message dialog take their window's message records, popup menus
// show their items translated, and a language without files changes nothing.
#include "common/dialogs/qordialogu.h"
#include "common/dialogs/qormessages.h"
#include "installer/lang/qorlang.h"
#include "tests/support/qortestmodal.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Makes the parent folder first, so that names such as lang_files/de_Mainfm.lang can be written
// into a fresh temporary directory. The result of mkpath is ignored, so a folder that cannot be
// made shows up as a failed open. The lines are encoded by langfiledefn::langbytesfrom, and the
// call returns true only when the open succeeds and every encoded byte is written.
bool writelangfile(const QString &path, const QStringList &lines)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    const QByteArray bytes = langfiledefn::langbytesfrom(lines);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

// Qt Test runs these slots in declaration order, and the later slots depend on that order.
// unknownLanguageChangesNothing expects currentlangcode to be empty, so it must run before any
// language is started. messageBoxesTakeTheirWindowsMessages starts no language itself and uses the
// German language set by the slot before it.
class TestQorLangStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowName_data();
    void windowName();
    void unknownLanguageChangesNothing_data();
    void unknownLanguageChangesNothing();
    void windowsTakeTheirTextsWhenShown();
    void messageBoxesTakeTheirWindowsMessages();
    void dialogMessageStaysInPlace_data();
    void dialogMessageStaysInPlace();
    void messagesWithRunTimeParts_data();
    void messagesWithRunTimeParts();
    void windowTitlesAndRunTimeLabels();
    void menuCommandsKeepTheirOwnCaptions();
    void textsMadeAfterShowing_data();
    void textsMadeAfterShowing();

private:
    // Language files are named <code>_<window object name>.lang inside lang_files under the
    // temporary directory. For example, the records for the window Mainfm in German are in
    // lang_files/de_Mainfm.lang.
    QString langpath(const QString &name) const
    {
        return pDir.filePath(QStringLiteral("lang_files/") + name);
    }
    // Holds every language file the tests write, and is removed when the test object is destroyed;
    // initTestCase stops the run if it could not be created.
    QTemporaryDir pDir;
};

void TestQorLangStart::initTestCase()
{
    QVERIFY(pDir.isValid());
    // Record keys carry a kind prefix (button_, message_, form_) followed by the object name or
    // the English text. In that text, spaces become underscores, and a colon followed by a space
    // becomes two underscores, as in Check_failed__%1. The long Disk_full text is used by
    // dialogMessageStaysInPlace to test how the dialog grows.
    QVERIFY(writelangfile(langpath(QStringLiteral("de_Mainfm.lang")),
        { QStringLiteral("button_GoBtn=&Los"),
            QStringLiteral("message_Are_you_sure?=Sind Sie sicher?"),
            QStringLiteral("message_Yes=&Ja"), QStringLiteral("message_Warning=Warnung"),
            QStringLiteral("message_Disk_full=Der Datenträger ist voll. Löschen Sie alte "
                           "Sicherungen im Programm-Ordner und versuchen Sie es dann noch einmal; "
                           "bleibt der Fehler, wenden Sie sich an die IT-Abteilung Ihres Hauses, "
                           "die den Server-Ordner und die Rechte dort prüfen kann."),
            QStringLiteral("message_Copy_failed=Kopieren fehlgeschlagen"),
            QStringLiteral("message_Details=Einzelheiten"),
            QStringLiteral("form_Mainfm=Hauptfenster"),
            QStringLiteral("message_Backups_of_%1=Sicherungen von %1"),
            QStringLiteral("message_No_backups_of_%1=Keine Sicherungen von %1"),
            QStringLiteral("message_Installing_%1=%1 wird installiert"),
            QStringLiteral("message_Check_failed__%1=Prüfung fehlgeschlagen: %1") }));
    // A popup menu gets its own file, named after the menu's object name, so
    // menuCommandsKeepTheirOwnCaptions can find its item records.
    QVERIFY(writelangfile(langpath(QStringLiteral("de_Popupmenu.lang")),
        { QStringLiteral("message_Set_Font=Schrift wählen"),
            QStringLiteral("message_Exit=Schließen") }));
}

void TestQorLangStart::windowName_data()
{
    QTest::addColumn<QString>("objectname");
    QTest::addColumn<QString>("windowname");
    // In each row the expected name is the object name exactly as it was set, and an empty object
    // name gives an empty result.
    QTest::newRow("own name") << QStringLiteral("Installfm") << QStringLiteral("Installfm");
    QTest::newRow("class name loses its T")
        << QStringLiteral("QWidget") << QStringLiteral("QWidget");
    QTest::newRow("unnamed") << QString() << QString();
}

void TestQorLangStart::windowName()
{
    QFETCH(QString, objectname);
    QFETCH(QString, windowname);
    QWidget w;
    w.setObjectName(objectname);
    QCOMPARE(langwindowname(&w), windowname);
    TQorDialogFrm dialog;
    // An unnamed TQorDialogFrm gives its class name without the leading T.
    QCOMPARE(langwindowname(&dialog), QStringLiteral("QorDialogFrm"));
}

void TestQorLangStart::unknownLanguageChangesNothing_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("no files") << QStringLiteral("fr");
    QTest::newRow("empty") << QString();
    // A code that climbs out of lang_files is rejected even though German files exist there.
    QTest::newRow("path outside the folder") << QStringLiteral("../lang_files/de");
}

void TestQorLangStart::unknownLanguageChangesNothing()
{
    QFETCH(QString, code);
    // A failed start returns false and leaves currentlangcode empty, because no language has been
    // started before this slot runs.
    QVERIFY(!startinlanguage(code, pDir.path()));
    QCOMPARE(currentlangcode, QString());
}

void TestQorLangStart::windowsTakeTheirTextsWhenShown()
{
    // The code is stored in lower case, so "DE" finds the de_ files.
    QVERIFY(startinlanguage(QStringLiteral("DE"), pDir.path())); // letter case of the code ignored
    QCOMPARE(currentlangcode, QStringLiteral("de"));

    QWidget window;
    window.setObjectName(QStringLiteral("Mainfm"));
    auto *go = new QPushButton(QStringLiteral("&Go"), &window);
    go->setObjectName(QStringLiteral("GoBtn"));
    QCOMPARE(go->text(), QStringLiteral("&Go")); // nothing before the window shows
    window.show();
    // The button takes button_GoBtn because its object name is GoBtn and its window is Mainfm.
    QCOMPARE(go->text(), QStringLiteral("&Los"));

    // Applied once: a text the program sets later survives hiding and showing again.
    go->setText(QStringLiteral("&Weiter"));
    window.hide();
    window.show();
    QCOMPARE(go->text(), QStringLiteral("&Weiter"));
}

void TestQorLangStart::messageBoxesTakeTheirWindowsMessages()
{
    QWidget window;
    window.setObjectName(QStringLiteral("Mainfm"));
    window.show();

    // The box becomes a child of the Mainfm window, so its title, text and buttons are looked up
    // in de_Mainfm.lang. The title "Warning" uses message_Warning, and the "&Yes" button uses
    // message_Yes.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
        QStringLiteral("Are you sure?"), QMessageBox::NoButton, &window);
    box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    // Translation happens while the box is shown. The zero-delay accept runs once exec has started
    // its loop, so the box shows, gets its texts and closes without user input.
    QTimer::singleShot(0, &box, &QDialog::accept);
    box.exec();
    QCOMPARE(box.text(), QStringLiteral("Sind Sie sicher?"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Warnung"));
    QCOMPARE(box.buttons().at(0)->text(), QStringLiteral("&Ja"));
    QCOMPARE(box.buttons().at(1)->text(), QStringLiteral("&No")); // no record: unchanged

    // Lines without a record of the whole are translated one by one; a window without words of
    // its own takes the main window's.
    QDialog other(&window);
    other.setObjectName(QStringLiteral("Otherfm"));
    other.show();
    QMessageBox lines(QMessageBox::Warning, QStringLiteral("Warning"),
        QStringLiteral("Are you sure?\nBackups of a.exe"), QMessageBox::Ok, &other);
    QTimer::singleShot(0, &lines, &QDialog::accept);
    lines.exec();
    // Neither line has a record for the whole text. The first line uses message_Are_you_sure?, and
    // the second fits message_Backups_of_%1 with %1 = a.exe.
    QCOMPARE(lines.text(), QStringLiteral("Sind Sie sicher?\nSicherungen von a.exe"));

    // The message label is translated, but the title label keeps "Unknown title" because no record
    // for it exists.
    TQorDialogFrm dialog(&window);
    dialog.setMessageStr(QStringLiteral("Are you sure?"));
    dialog.setTitleStr(QStringLiteral("Unknown title"));
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    dialog.exec();
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("MessageLbl"))->text(),
        QStringLiteral("Sind Sie sicher?"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("TitleLbl"))->text(),
        QStringLiteral("Unknown title"));
}

// The message sits on the first line when the dialog has no title, below the title when it has
// one, and the dialog grows for a longer translation; the same as the untranslated dialog.
void TestQorLangStart::dialogMessageStaysInPlace_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no title") << QStringLiteral("Are you sure?") << QString()
                              << QStringLiteral("Sind Sie sicher?");
    QTest::newRow("title") << QStringLiteral("Copy failed") << QStringLiteral("Details")
                           << QStringLiteral("Kopieren fehlgeschlagen");
    QTest::newRow("longer translation")
        << QStringLiteral("Disk full") << QString() << QStringLiteral("Der Datenträger ist voll.");
    QTest::newRow("no record") << QStringLiteral("Not translated") << QString()
                               << QStringLiteral("Not translated");
}

// Each row starts German again, so it does not depend on the state left by other slots or rows.
void TestQorLangStart::dialogMessageStaysInPlace()
{
    QFETCH(QString, message);
    QFETCH(QString, title);
    QFETCH(QString, shown);
    QVERIFY(startinlanguage(QStringLiteral("de"), pDir.path()));
    QWidget window;
    window.setObjectName(QStringLiteral("Mainfm"));
    window.resize(700, 500);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    struct Seen {
        QString text;
        QRect message;
        int titleTop = 0;
        int titleBottom = 0;
        int panelTop = 0;
    } seen;
    // The callback runs while the dialog is modal, so the geometry is read after layout and
    // translation. done(1) then ends the modal loop that QorShowMessage started.
    auto answer = QorTest::whenModal(QorTest::isModal<TQorDialogFrm>(), [&seen](QWidget *modal) {
        const auto *messageLbl = modal->findChild<QLabel *>(QStringLiteral("MessageLbl"));
        const auto *titleLbl = modal->findChild<QLabel *>(QStringLiteral("TitleLbl"));
        seen.text = messageLbl->text();
        seen.message = messageLbl->geometry();
        seen.titleTop = titleLbl->y();
        seen.titleBottom = titleLbl->y() + titleLbl->height();
        seen.panelTop = modal->findChild<QWidget *>(QStringLiteral("BottomPnl"))->y();
        static_cast<QDialog *>(modal)->done(1);
    });
    // The second argument is 1 only when the row gives a title.
    QorLib::QorShowMessage(message, title.isEmpty() ? 0 : 1, title);
    QVERIFY(answer->done);
    // startsWith is used so the long translation row only needs the opening sentence of the
    // Disk_full text.
    QVERIFY(seen.text.startsWith(shown));
    // Without a title, the message takes the title's line and starts at the title label's top.
    // With a title, it must start below the title's bottom edge.
    if (title.isEmpty())
        QCOMPARE(seen.message.top(), seen.titleTop);
    else
        QVERIFY(seen.message.top() > seen.titleBottom);
    QVERIFY2(seen.message.bottom() < seen.panelTop, "the message runs under the buttons");
}

void TestQorLangStart::messagesWithRunTimeParts_data()
{
    // Each %n in a key stands for a run-time part of the message. For example, "Copy a.exe to
    // /opt/: disk full" fits Copy_%1_to_%2__%3 with %1 = a.exe, %2 = /opt/ and %3 = disk full. The
    // translation "%3: %1 nicht nach %2 kopiert" then gives "disk full: a.exe nicht nach /opt/
    // kopiert".
    const QStringList records { QStringLiteral("message_Backups_of_%1=Sicherungen von %1"),
        QStringLiteral("message_Missing_server_folder_%1=Server-Ordner %1 fehlt"),
        QStringLiteral("message_Missing_server_folder_%1(none_is_set)=Kein Server-Ordner "
                       "eingestellt%1"),
        QStringLiteral("message_Copy_%1_to_%2__%3=%3: %1 nicht nach %2 kopiert"),
        QStringLiteral("message_Restore_%1="),
        QStringLiteral("message_access_denied=Zugriff verweigert") };
    QTest::addColumn<QStringList>("records");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown");
    QTest::newRow("one part") << records << QStringLiteral("Backups of Kelmora.exe")
                              << QStringLiteral("Sicherungen von Kelmora.exe");
    QTest::newRow("part with blanks and slashes")
        << records << QStringLiteral("Missing server folder /srv/kel mora/")
        << QStringLiteral("Server-Ordner /srv/kel mora/ fehlt");
    // Both Missing_server_folder records fit this message. The one whose key has more fixed text,
    // "(none_is_set)", is chosen, and its %1 stays empty.
    QTest::newRow("the record with more fixed text wins")
        << records << QStringLiteral("Missing server folder (none is set)")
        << QStringLiteral("Kein Server-Ordner eingestellt");
    QTest::newRow("parts in another order")
        << records << QStringLiteral("Copy a.exe to /opt/: disk full")
        << QStringLiteral("disk full: a.exe nicht nach /opt/ kopiert");
    QTest::newRow("letter case of the fixed text ignored")
        << records << QStringLiteral("BACKUPS OF x") << QStringLiteral("Sicherungen von x");
    QTest::newRow("no record fits") << records << QStringLiteral("Backups from x")
                                    << QStringLiteral("Backups from x");
    // message_Restore_%1 fits this message, but its translation is empty, so the message is left
    // as it is.
    QTest::newRow("empty record text ignored")
        << records << QStringLiteral("Restore 03") << QStringLiteral("Restore 03");
    // The part "access denied" is translated through its own record before it is put into the Copy
    // record's translation.
    QTest::newRow("a part with a record of its own")
        << records << QStringLiteral("Copy a to b: access denied")
        << QStringLiteral("Zugriff verweigert: a nicht nach b kopiert");
    QTest::newRow("a part that fits a record with parts")
        << (records + QStringList { QStringLiteral("message_Check_failed__%1=Prüfung: %1") })
        << QStringLiteral("Check failed: Backups of a.exe")
        << QStringLiteral("Prüfung: Sicherungen von a.exe");
    QTest::newRow("a part that fits no record is kept")
        << (records + QStringList { QStringLiteral("message_Check_failed__%1=Prüfung: %1") })
        << QStringLiteral("Check failed: Restore of a.exe")
        << QStringLiteral("Prüfung: Restore of a.exe");
    // The run-time part %2 is put in as plain text. A "%2" inside it is not filled again by the
    // later placeholder.
    QTest::newRow("a part's own %2 is kept")
        << records << QStringLiteral("Copy %2 to b: c") << QStringLiteral("c: %2 nicht nach b kopiert");
}

void TestQorLangStart::messagesWithRunTimeParts()
{
    QFETCH(QStringList, records);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    // langfilltemplate takes the records as a string list, so these rows need no language file and
    // no started language.
    QCOMPARE(langfilltemplate(records, message), shown);
}

void TestQorLangStart::windowTitlesAndRunTimeLabels()
{
    QVERIFY(startinlanguage(QStringLiteral("de"), pDir.path()));
    QWidget window;
    window.setObjectName(QStringLiteral("Mainfm"));
    window.setWindowTitle(QStringLiteral("Main window"));
    auto *empty = new QLabel(QStringLiteral("No backups of Kelmora.exe"), &window);
    empty->setObjectName(QStringLiteral("Emptylab"));
    window.show();
    // The window title comes from the form_Mainfm record in the window's own file.
    QCOMPARE(window.windowTitle(), QStringLiteral("Hauptfenster"));
    // The label has no button_ or form_ record, so its text is matched against message records,
    // here message_No_backups_of_%1.
    QCOMPARE(empty->text(), QStringLiteral("Keine Sicherungen von Kelmora.exe"));

    QDialog backups(&window);
    backups.setObjectName(QStringLiteral("Backupsfm"));
    backups.setWindowTitle(QStringLiteral("Backups of Kelmora.exe"));
    backups.show();
    // No file of its own and no record: the title stays.
    QCOMPARE(backups.windowTitle(), QStringLiteral("Backups of Kelmora.exe"));
}

// The menu shows its items translated while it is open; the command that runs still finds the
// caption it was made with.
void TestQorLangStart::menuCommandsKeepTheirOwnCaptions()
{
    QVERIFY(startinlanguage(QStringLiteral("de"), pDir.path()));
    QWidget window;
    window.setObjectName(QStringLiteral("Mainfm"));
    window.show();
    // The object name Popupmenu selects de_Popupmenu.lang.
    auto *menu = new QMenu(&window);
    menu->setObjectName(QStringLiteral("Popupmenu"));
    QAction *setfont = menu->addAction(QStringLiteral("Set Font"));
    QAction *other = menu->addAction(QStringLiteral("Copy Caption"));
    QString ran;
    // The text is captured at the moment the command runs. This shows that the English caption is
    // back before triggered handlers see it.
    connect(setfont, &QAction::triggered, this, [&ran, setfont] { ran = setfont->text(); });

    menu->popup(window.geometry().center());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QCOMPARE(setfont->text(), QStringLiteral("Schrift wählen"));
    QCOMPARE(other->text(), QStringLiteral("Copy Caption")); // no record
    // The item must be at least as wide as the German text, so the menu is laid out after the
    // texts are swapped.
    QVERIFY(menu->actionGeometry(setfont).width() >= menu->fontMetrics().horizontalAdvance(
                QStringLiteral("Schrift wählen")));
    menu->setActiveAction(setfont);
    QTest::keyClick(menu, Qt::Key_Return);
    QCOMPARE(ran, QStringLiteral("Set Font"));
    // The English caption is still set after the menu closes. The next popup translates it again.
    QCOMPARE(setfont->text(), QStringLiteral("Set Font"));

    // Opened again, it is translated again.
    menu->popup(window.geometry().center());
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QCOMPARE(setfont->text(), QStringLiteral("Schrift wählen"));
    menu->hide();
    QCOMPARE(setfont->text(), QStringLiteral("Set Font"));
}

// A status line the window sets after it was shown: its message records, in its language only.
void TestQorLangStart::textsMadeAfterShowing_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("shown");
    const QString de = QStringLiteral("de");
    const QString main = QStringLiteral("Mainfm");
    QTest::newRow("the window's record")
        << de << main << QStringLiteral("Are you sure?") << QStringLiteral("Sind Sie sicher?");
    QTest::newRow("a record with run-time parts")
        << de << main << QStringLiteral("Installing a.exe")
        << QStringLiteral("a.exe wird installiert");
    QTest::newRow("a part with parts of its own")
        << de << main << QStringLiteral("Check failed: Backups of a.exe")
        << QStringLiteral("Prüfung fehlgeschlagen: Sicherungen von a.exe");
    QTest::newRow("a window without the record takes the main window's")
        << de << QStringLiteral("Otherfm") << QStringLiteral("Installing a.exe")
        << QStringLiteral("a.exe wird installiert");
    QTest::newRow("several lines, one by one")
        << de << main << QStringLiteral("Are you sure?\nInstalling a.exe")
        << QStringLiteral("Sind Sie sicher?\na.exe wird installiert");
    QTest::newRow("no record: as it is")
        << de << main << QStringLiteral("Receiving a.exe") << QStringLiteral("Receiving a.exe");
    QTest::newRow("the default language: as it is")
        << QString() << main << QStringLiteral("Installing a.exe")
        << QStringLiteral("Installing a.exe");
}

void TestQorLangStart::textsMadeAfterShowing()
{
    QFETCH(QString, code);
    QFETCH(QString, window);
    QFETCH(QString, text);
    QFETCH(QString, shown);
    // Every row starts German because the default-language row clears currentlangcode. Without
    // this, the rows after it would run in the default language.
    QVERIFY(startinlanguage(QStringLiteral("de"), pDir.path()));
    QWidget mainwindow;
    mainwindow.setObjectName(QStringLiteral("Mainfm"));
    mainwindow.show();
    QDialog other(&mainwindow);
    other.setObjectName(QStringLiteral("Otherfm"));
    other.show();
    // The label's parent decides whose records are used. Otherfm has no file of its own, so its
    // texts fall back to Mainfm's records.
    auto *status = new QLabel(window == QLatin1String("Otherfm") ? &other : &mainwindow);
    if (code.isEmpty())
        currentlangcode.clear();
    QCOMPARE(langmessage(status, text), shown);
}

// Builds the QApplication that the widget, menu and modal tests need, then runs the slots in
// declaration order.
QTEST_MAIN(TestQorLangStart)
#include "tst_qorlangstart.moc"
