// The library's message routines and window utilities, driven the way a user answers them.
#include "common/dialogs/blockformu.h"
#include "common/dialogs/qorapplication.h"
#include "common/dialogs/qordialogu.h"
#include "common/dialogs/qormessages.h"
#include "common/dialogs/qorwidgets.h"
#include "tests/support/qortestdata.h"
#include "tests/support/qortestmodal.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace QorLib;

namespace {

// The window an overlay was laid over, while a message is open.
QString coveredWindow()
{
    // Returns the object name of the window under the first visible TBlockFrm overlay among the
    // top-level widgets. It returns "(none)" when no overlay is showing.
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *sheet = qobject_cast<TBlockFrm *>(w); sheet && sheet->isVisible())
            return sheet->parentWidget()->objectName();
    }
    return QStringLiteral("(none)");
}

// Shows and activates a window, then waits until it is active, because several tests check which
// window a message covers.
void showActive(QWidget &window)
{
    window.show();
    window.activateWindow();
    // On failure QVERIFY returns only from this helper, so the calling test carries on past the
    // call.
    QVERIFY(QTest::qWaitForWindowActive(&window));
}

} // namespace

class TestQorMessages : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void askYesNoEnterAnswersDefault_data();
    void askYesNoEnterAnswersDefault();
    void askYesNoClicks_data();
    void askYesNoClicks();
    void showDialogModalWithoutActiveWindow_data();
    void showDialogModalWithoutActiveWindow();
    void messagePlacement_data();
    void messagePlacement();
    void messageKinds_data();
    void messageKinds();
    void longMessageFitsNarrowWindow();
    void messageWithoutAnyWindowIsStillShown();
    void messageBeforeTheWindowIsPlacedHasNoSheet();
    void showBlockingDialogNeedsCallerAndSubForm();
    void coveredWindowFreedWhileMessageOpen();
    void libraryMessagesReachTheDialog();
    void setcbChoosesEntry_data();
    void setcbChoosesEntry();
    void safefocus_data();
    void safefocus();
    void busyCursorIsNotStacked();

private:
    // One temporary directory serves all tests of this object. It is removed when the object is
    // destroyed.
    QTemporaryDir pTemp;
};

// This runs before each test. It points the profile, temp and home variables into the temporary
// directory, so anything written under them lands there.
void TestQorMessages::init()
{
    QVERIFY(pTemp.isValid());
    qputenv("ALLUSERSPROFILE", pTemp.filePath(QStringLiteral("allusers")).toLocal8Bit());
    qputenv("TMPDIR", pTemp.path().toLocal8Bit());
    qputenv("HOME", pTemp.path().toLocal8Bit());
}

// This runs after each test. Several tests register a stack window with setMainForm, so the main
// form is cleared before that window is gone.
void TestQorMessages::cleanup()
{
    setMainForm(nullptr);
}

void TestQorMessages::askYesNoEnterAnswersDefault_data()
{
    QTest::addColumn<QChar>("defaultAnswer");
    QTest::addColumn<QChar>("reply");
    QTest::newRow("default 0 gives No") << QChar(u'0') << QChar(u'0');
    QTest::newRow("default 1 gives Yes") << QChar(u'1') << QChar(u'1');
    // Only '0' makes Enter give No. Any other default, such as 'x', gives Yes like '1'.
    QTest::newRow("any other default gives Yes") << QChar(u'x') << QChar(u'1');
}

void TestQorMessages::askYesNoEnterAnswersDefault()
{
    QFETCH(QChar, defaultAnswer);
    QFETCH(QChar, reply);

    QWidget window;
    // The object name is what coveredWindow reports for this window.
    window.setObjectName(QStringLiteral("Launcher"));
    window.resize(628, 462);
    showActive(window);
    QStringList buttons;
    QString covered;
    QString message;
    auto answer = QorTest::pressKeyWhenModal(
        Qt::Key_Return, QorTest::isModal<TQorDialogFrm>(), [&](QWidget *modal) {
            // A name is added only if the dialog has a button with that name. The expected list
            // therefore shows Yes and No present and OK absent.
            for (const QString &name : textList({ "Yes", "No", "OK" })) {
                if (QorTest::modalButton(modal, name))
                    buttons << name;
            }
            covered = coveredWindow();
            message = modal->findChild<QLabel *>(QStringLiteral("MessageLbl"))->text();
        });
    // AskYesNo answers '1' for Yes and '0' for No.
    QCOMPARE(AskYesNo(QStringLiteral("Install now?"), defaultAnswer), reply);
    QVERIFY(answer->done);
    QCOMPARE(buttons, textList({ "Yes", "No" }));
    QCOMPARE(covered, QStringLiteral("Launcher"));
    QCOMPARE(message, QStringLiteral("Install now?"));
}

void TestQorMessages::askYesNoClicks_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QChar>("reply");
    QTest::newRow("Yes") << "Yes" << QChar(u'1');
    QTest::newRow("No") << "No" << QChar(u'0');
}

void TestQorMessages::askYesNoClicks()
{
    QFETCH(QString, button);
    QFETCH(QChar, reply);
    QWidget window;
    window.resize(628, 462);
    showActive(window);
    auto answer = QorTest::clickWhenModal(button);
    QCOMPARE(AskYesNo(QStringLiteral("Install now?"), QLatin1Char('0')), reply);
    QVERIFY(answer->done);
}

// Each row gives the buttons to show, the default button, the button to click, and the expected
// modal result.
void TestQorMessages::showDialogModalWithoutActiveWindow_data()
{
    QTest::addColumn<QList<int>>("kinds");
    QTest::addColumn<int>("defaultKind");
    QTest::addColumn<QString>("click"); // empty: Enter
    QTest::addColumn<int>("result");
    QTest::newRow("Enter gives the default No")
        << QList<int> { mbYes, mbNo } << int(mbNo) << "" << int(mrNo);
    QTest::newRow("Retry clicked")
        << QList<int> { mbAbort, mbRetry, mbIgnore } << int(mbAbort) << "Retry" << int(mrRetry);
    // Help does not end the question. A second OK click is armed after it, and the question ends
    // with mrOk.
    QTest::newRow("Help leaves the question open")
        << QList<int> { mbOK, mbHelp } << int(mbOK) << "Help" << int(mrOk);
}

void TestQorMessages::showDialogModalWithoutActiveWindow()
{
    QFETCH(QList<int>, kinds);
    QFETCH(int, defaultKind);
    QFETCH(QString, click);
    QFETCH(int, result);

    // The case applies only with no active window, so it fails at once if a window is still
    // active.
    QVERIFY(!QApplication::activeWindow());
    TMsgDlgButtons buttons;
    // Each int is ORed into the flag set. For example, {mbYes, mbNo} gives a box with two buttons.
    for (int kind : kinds)
        buttons |= static_cast<TMsgDlgBtn>(kind);
    QString defaultName;
    QString text;
    auto answer = QorTest::whenModal(QorTest::isModal<QMessageBox>(), [&](QWidget *modal) {
        auto *box = static_cast<QMessageBox *>(modal);
        // This is the object name of the default button, or empty when there is none. It must
        // equal ButtonNames at the default kind.
        defaultName = box->defaultButton() ? box->defaultButton()->objectName() : QString();
        text = box->text();
        if (click.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Return);
            return;
        }
        QTest::mouseClick(QorTest::modalButton(box, click), Qt::LeftButton);
        if (click == QLatin1String("Help"))
            QorTest::clickWhenModal(QStringLiteral("OK"));
    });
    QCOMPARE(ShowDialogModal(QStringLiteral("Try again?"), mtConfirmation, buttons, 0,
                 static_cast<TMsgDlgBtn>(defaultKind)),
        result);
    QVERIFY(answer->done);
    QCOMPARE(text, QStringLiteral("Try again?"));
    QCOMPARE(defaultName, QString(ButtonNames[defaultKind]));
}

// Each row gives the active window's frame size, whether it is a tool window, whether Main is
// registered, and the name of the window the overlay must cover.
void TestQorMessages::messagePlacement_data()
{
    QTest::addColumn<QSize>("activeSize");
    QTest::addColumn<bool>("tool");
    QTest::addColumn<bool>("registerMain");
    QTest::addColumn<QString>("covered");
    QTest::newRow("active window large enough") << QSize(400, 300) << false << true << "Active";
    // A tool window 120 pixels high is passed over for Main.
    QTest::newRow("120-pixel-high tool window: main window")
        << QSize(400, 120) << true << true << "Main";
    // A window 149 pixels wide is passed over for Main too.
    QTest::newRow("149-pixel-wide window: main window")
        << QSize(149, 300) << false << true << "Main";
    // Main is still chosen in this row even though setMainForm is never called.
    QTest::newRow("main window found without registering")
        << QSize(400, 120) << true << false << "Main";
}

void TestQorMessages::messagePlacement()
{
    QFETCH(QSize, activeSize);
    QFETCH(bool, tool);
    QFETCH(bool, registerMain);
    QFETCH(QString, covered);

    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("Main"));
    mainWindow.resize(628, 462);
    mainWindow.show();
    if (registerMain)
        setMainForm(&mainWindow);
    QWidget active(nullptr, tool ? Qt::Tool : Qt::Window);
    active.setObjectName(QStringLiteral("Active"));
    // Frame decorations count towards the size the rule looks at.
    active.resize(activeSize);
    showActive(active);
    // The second resize takes off the frame margins measured once the window is shown. For
    // example, a 400x300 row with 8x30 of frame gives a client area of 392x270.
    active.resize(activeSize - (active.frameGeometry().size() - active.size()));
    // After the adjustment, the outer frame equals the row's size.
    QCOMPARE(active.frameGeometry().size(), activeSize);

    QString shownOver;
    auto answer = QorTest::clickWhenModal(
        QStringLiteral("OK"), [&](QWidget *) { shownOver = coveredWindow(); });
    QorShowMessage(QStringLiteral("Saved"), 0, QString());
    QVERIFY(answer->done);
    QCOMPARE(shownOver, covered);
}

void TestQorMessages::messageKinds_data()
{
    QTest::addColumn<int>("useMode");
    QTest::addColumn<QString>("title");
    QTest::addColumn<int>("messageTop");
    // Only mode 1 shows the title, and with the title shown the message label sits lower.
    QTest::newRow("1: warning with its title") << 1 << "Backup failed" << 71;
    QTest::newRow("0: information, explanation ignored") << 0 << "" << 16;
    QTest::newRow("2: information too") << 2 << "" << 16;
}

void TestQorMessages::messageKinds()
{
    QFETCH(int, useMode);
    QFETCH(QString, title);
    QFETCH(int, messageTop);

    QWidget window;
    window.resize(628, 462);
    showActive(window);
    QString shownTitle;
    QString shownMessage;
    int top = 0;
    QStringList buttons;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        shownTitle = modal->findChild<QLabel *>(QStringLiteral("TitleLbl"))->text();
        const auto *message = modal->findChild<QLabel *>(QStringLiteral("MessageLbl"));
        shownMessage = message->text();
        top = message->y();
        // The object name of every push button is collected. The only one expected is OK.
        for (const QPushButton *b : modal->findChildren<QPushButton *>())
            buttons << b->objectName();
    });
    // Mode 1 goes through ShowWarning. Modes 0 and 2 go through QorShowMessage with the same
    // message and explanation.
    if (useMode == 1)
        ShowWarning(QStringLiteral("Disk full"), QStringLiteral("Backup failed"));
    else
        QorShowMessage(QStringLiteral("Disk full"), useMode, QStringLiteral("Backup failed"));
    QVERIFY(answer->done);
    QCOMPARE(shownTitle, title);
    QCOMPARE(shownMessage, QStringLiteral("Disk full"));
    QCOMPARE(top, messageTop);
    QCOMPARE(buttons, textList({ "OK" }));
}

// Over a window narrower than the dialog the dialog is narrowed first; the message wraps to the new
// width and the dialog still grows to hold all of it above the buttons.
void TestQorMessages::longMessageFitsNarrowWindow()
{
    QWidget window;
    window.resize(400, 500);
    showActive(window);
    QStringList words;
    // The 120 words "word0" to "word119", joined by spaces, make a text far wider than the window.
    for (int i = 0; i < 120; ++i)
        words << QStringLiteral("word%1").arg(i);
    QRect message;
    QRect panel;
    int width = 0;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        message = modal->findChild<QLabel *>(QStringLiteral("MessageLbl"))->geometry();
        panel = modal->findChild<QWidget *>(QStringLiteral("BottomPnl"))->geometry();
        width = modal->width();
    });
    QorShowMessage(words.join(QLatin1Char(' ')), 1, QStringLiteral("Long"));
    QVERIFY(answer->done);
    // The dialog ended up narrower than the 400-pixel window it covers.
    QVERIFY(width < 400);
    // A label taller than 60 pixels means the text wrapped over several lines.
    QVERIFY(message.height() > 60);
    // The label's right edge stays at least RIGHT_OFFSET inside the dialog's width.
    QVERIFY(message.x() + message.width() <= width - RIGHT_OFFSET);
    QVERIFY(message.y() + message.height() <= panel.top());
}

void TestQorMessages::messageWithoutAnyWindowIsStillShown()
{
    // This needs no registered main form. cleanup clears it after every test.
    QVERIFY(!mainForm());
    QString shownMessage;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        shownMessage = modal->findChild<QLabel *>(QStringLiteral("MessageLbl"))->text();
    });
    // With no main form and no window to cover, ShowWarning still opens a modal dialog with its
    // text.
    ShowWarning(QStringLiteral("No settings file"), QStringLiteral("Start-up"));
    QVERIFY(answer->done);
    QCOMPARE(shownMessage, QStringLiteral("No settings file"));
}

// A window not on the screen yet has no place a sheet could cover: the message is shown on its own,
// in the middle of the screen, rather than over a sheet at the screen's corner.
void TestQorMessages::messageBeforeTheWindowIsPlacedHasNoSheet()
{
    // Main is registered but never shown.
    QWidget mainWindow;
    mainWindow.setObjectName(QStringLiteral("Main"));
    mainWindow.resize(628, 462);
    setMainForm(&mainWindow);
    QString shownOver;
    QPoint centre;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        shownOver = coveredWindow();
        centre = modal->frameGeometry().center();
    });
    ShowWarning(QStringLiteral("Missing server folder"), QString());
    QVERIFY(answer->done);
    QCOMPARE(shownOver, QStringLiteral("(none)"));
    // The dialog's frame centre must be within 20 pixels of the screen centre, counted as
    // Manhattan distance. For example, an offset of 12 and 8 passes. On failure the dialog's
    // centre is printed.
    const QPoint screen = QGuiApplication::primaryScreen()->availableGeometry().center();
    QVERIFY2((centre - screen).manhattanLength() <= 20,
        qPrintable(QStringLiteral("%1,%2").arg(centre.x()).arg(centre.y())));
    // No overlay was created under Main.
    QVERIFY(!mainWindow.findChild<TBlockFrm *>());
}

void TestQorMessages::showBlockingDialogNeedsCallerAndSubForm()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    TQorDialogFrm dialog;
    // Both calls return 0 and show nothing, because one lacks the caller window and the other
    // lacks the dialog.
    QCOMPARE(ShowBlockingDialog(nullptr, &dialog), 0);
    QCOMPARE(ShowBlockingDialog(&window, nullptr), 0);
    QVERIFY(!dialog.isVisible());
    QVERIFY(!window.findChild<TBlockFrm *>());
}

// A window freed by a timer while its message is open takes the overlay with it; the message still
// ends normally.
void TestQorMessages::coveredWindowFreedWhileMessageOpen()
{
    // QPointer turns null when the widget is deleted, so the test can check the deletion without a
    // dangling pointer.
    QPointer<QWidget> window = new QWidget;
    window->resize(628, 462);
    showActive(*window);
    auto answer = QorTest::whenModal(QorTest::isModal<TQorDialogFrm>(), [&](QWidget *modal) {
        // The window is deleted from inside the callback, while the message's exec loop is
        // running. The OK click after the deletion must still end the message.
        delete window.data();
        QTest::mouseClick(QorTest::modalButton(modal, QStringLiteral("OK")), Qt::LeftButton);
    });
    QorShowMessage(QStringLiteral("Closing"), 0, QString());
    QVERIFY(answer->done);
    QVERIFY(window.isNull());
}

void TestQorMessages::libraryMessagesReachTheDialog()
{
    QWidget window;
    window.resize(628, 462);
    showActive(window);
    QString shownTitle;
    {
        // libraryShowMessage reaches a dialog only while this scope is alive.
        QorApplicationScope scope;
        auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
            shownTitle = modal->findChild<QLabel *>(QStringLiteral("TitleLbl"))->text();
        });
        // Mode 1 with the title "Settings", which TitleLbl must show.
        libraryShowMessage(QStringLiteral("Could not save"), 1, QStringLiteral("Settings"));
        QVERIFY(answer->done);
    }
    QCOMPARE(shownTitle, QStringLiteral("Settings"));
    // Once the scope has ended, messages go back to the debug log: a dialog would be answered.
    auto stray = QorTest::clickWhenModal(QStringLiteral("OK"));
    libraryShowMessage(QStringLiteral("Could not save"), 1, QStringLiteral("Settings"));
    stray->cancelled = true;
    // done stays false because no dialog opened for the click to answer.
    QVERIFY(!stray->done);
}

// setcb runs on a combo holding Apple, Pear and Plum with Apple current. Each row gives the text,
// whether to add it, and the index and count expected after.
void TestQorMessages::setcbChoosesEntry_data()
{
    QTest::addColumn<QString>("aid");
    QTest::addColumn<bool>("autoadd");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("count");
    QTest::newRow("exact text") << "Pear" << false << 1 << 3;
    QTest::newRow("letter case ignored") << "PLUM" << false << 2 << 3;
    // When absent and autoadd is set, Kiwi is appended at index 3, making 4 items, and becomes
    // current.
    QTest::newRow("absent, added and chosen") << "Kiwi" << true << 3 << 4;
    QTest::newRow("absent, choice kept") << "Kiwi" << false << 0 << 3;
    // Only whole entries match, so "Pea" does not choose "Pear" and Apple stays current.
    QTest::newRow("part of an entry is no match") << "Pea" << false << 0 << 3;
}

void TestQorMessages::setcbChoosesEntry()
{
    QFETCH(QString, aid);
    QFETCH(bool, autoadd);
    QFETCH(int, index);
    QFETCH(int, count);
    QComboBox combo;
    combo.addItems(textList({ "Apple", "Pear", "Plum" }));
    // Starting at index 0 makes a kept choice visible in the rows that leave it alone.
    combo.setCurrentIndex(0);
    setcb(&combo, aid, autoadd);
    QCOMPARE(combo.currentIndex(), index);
    QCOMPARE(combo.count(), count);
    if (autoadd)
        QCOMPARE(combo.currentText(), aid);
    // A null combo must not crash.
    setcb(nullptr, aid, autoadd); // no box, nothing happens
}

void TestQorMessages::safefocus_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("focused");
    QTest::newRow("shown and enabled") << "shown" << true;
    QTest::newRow("hidden") << "hidden" << false;
    QTest::newRow("disabled") << "disabled" << false;
    QTest::newRow("takes no focus") << "nofocus" << false;
}

void TestQorMessages::safefocus()
{
    QFETCH(QString, state);
    QFETCH(bool, focused);
    // Focus starts on the other edit. A successful safefocus therefore shows as focus moving to
    // edit.
    QWidget window;
    auto *other = new QLineEdit(&window);
    auto *edit = new QLineEdit(&window);
    edit->move(0, 40);
    showActive(window);
    other->setFocus();
    edit->setHidden(state == QLatin1String("hidden"));
    edit->setEnabled(state != QLatin1String("disabled"));
    if (state == QLatin1String("nofocus"))
        edit->setFocusPolicy(Qt::NoFocus);
    // Focus must move only to a widget that is shown, enabled and accepts focus. The rows cover
    // each of the three failing states.
    QorLib::safefocus(edit);
    QCOMPARE(window.focusWidget() == edit, focused);
    // A null widget must not crash.
    QorLib::safefocus(nullptr);
}

// QApplication keeps a stack of override cursors. Two cursorbusy calls followed by one
// cursornormal leave none, so the second call did not push a second cursor.
void TestQorMessages::busyCursorIsNotStacked()
{
    cursorbusy();
    cursorbusy();
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    cursornormal();
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestQorMessages)
#include "tst_qormessages.moc"
