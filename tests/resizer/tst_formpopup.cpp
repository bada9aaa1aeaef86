// The windows' popup menu, driven as a user does: a right click opens it on a control, the mouse
// cursor moves, a click on an item runs the command.

#include "common/dialogs/tpanel.h"
#include "common/dialogs/tradiogroup.h"
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qortext.h"
#include "installer/chart/ovchart.h"
#include "installer/lang/qorlang.h"
#include "installer/langedit/updlangu.h"
#include "installer/resizer/formpopup.h"
#include "installer/resizer/formresizer.h"
#include "testform.h"
#include "tests/support/qortestdata.h"
#include "tests/support/qortestmodal.h"

#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTimeEdit>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <memory>

using QorLib::TQorIniFile;
using TestForm::named;
using TestForm::place;

namespace {

// The two trailing spaces matter: the proposed file name turns each of the four spaces into an
// underscore, giving "Install_New_Software__".
const QString Caption = QStringLiteral("Install New Software  ");
// A point of the screen where no window of the tests lies: where a menu opened by keyboard may
// stand when its control is scrolled out of sight.
const QPoint Nowhere(5000, 5000);

// Returns an empty list when the file cannot be opened. Lines are split only on CR LF and empty
// ones are dropped, so a final CR LF adds no empty entry.
QStringList readlines(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
}

// Captions come in menu order; a separator without text would show up as an empty string.
QStringList captionsof(const QMenu *menu)
{
    QStringList captions;
    for (const QAction *item : menu->actions())
        captions << item->text();
    return captions;
}

// Each row string is split on ';' into columns and added as a top-level item, so
// "Kelmora.exe;01/12/2026;3000" fills Name, Date and Size.
void addrows(QTreeWidget *lv, const QStringList &rows)
{
    for (const QString &row : rows)
        new QTreeWidgetItem(lv, row.split(QLatin1Char(';')));
}

// Rescales the window on every resize, as the installer window's resize event does.
class TRescaler : public QObject
{
public:
    // Parented to the window, so it is destroyed with it; the filter watches only that window.
    TRescaler(QWidget *form, TFormResizer *resizer) : QObject(form), pResizer(resizer)
    {
        form->installEventFilter(this);
    }

protected:
    // Returning false lets the resize still reach the window. The QPointer stops a call once the
    // resizer has been destroyed.
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Resize && pResizer)
            pResizer->ResizeAll();
        return false;
    }

private:
    QPointer<TFormResizer> pResizer;
};

} // namespace

// Every row gets a new temporary home, a freshly opened window and a resizer attached to that
// window through a settings file inside the temporary directory.
class TestFormPopup : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void menuItems();
    void optionalItems();
    void copyCaption_data();
    void copyCaption();
    void listCommandsFindTheirList_data();
    void listCommandsFindTheirList();
    void saveListviewProposesTheCaption();
    void failedSaveListviewSaysSo();
    void setFontKeptAcrossRestart_data();
    void setFontKeptAcrossRestart();
    void restoreFontInAnEnlargedWindow();
    void revertForgetsTheWindow_data();
    void revertForgetsTheWindow();
    void saveReportSettings();
    void unwritableReportKeepsTheFile();
    void languagesOpensTheEditor();

private:
    void openwindow();
    void closewindow();
    // Right-clicks the window at a point of the screen and chooses `caption`. By keyboard: the
    // menu key on the list Datalv, the menu given that point.
    void choose(const QPoint &at, const QString &caption, bool byKeyboard = false);
    // Right-clicks the middle of `control` (an empty spot of the window when empty).
    void choose(const QString &control, const QString &caption);
    // Whether the menu last opened offered the command.
    bool offered(const QString &caption) const;
    QPoint centreof(const QString &control) const;
    QPoint emptyspot() const;
    QString settingsfile() const { return pDir->filePath(QStringLiteral("Testdefaults.ini")); }

    // Declared first among the members, so it is destroyed after the window, which may still write
    // into it.
    std::unique_ptr<QTemporaryDir> pDir;
    std::unique_ptr<QWidget> pForm;
    // Not owned here; AttachFormResizer fills it in, and closewindow clears it.
    TFormResizer *pResizer = nullptr;
};

void TestFormPopup::init()
{
    // Home and all-users folders move into the temporary directory. Unsetting XDG_CONFIG_HOME
    // makes the XDG default under the new HOME apply, and the trailing '/' on the files folder
    // lets callers append file names directly.
    pDir = std::make_unique<QTemporaryDir>();
    qputenv("HOME", pDir->path().toLocal8Bit());
    qputenv("ALLUSERSPROFILE", pDir->filePath(QStringLiteral("allusers")).toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    QDir(pDir->path()).mkpath(QStringLiteral("files"));
    QorLib::Win32findfilesfolderresult = pDir->filePath(QStringLiteral("files/"));
    // Off by default, so the Languages item appears only where a test switches it on before
    // reopening the window.
    PopupLanguagesSwitch = false;
    // A known clipboard text lets rows that copy nothing be told apart from rows that copy
    // something.
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    openwindow();
}

void TestFormPopup::cleanup()
{
    closewindow();
    // Globals changed by a row are reset, so the next row starts the same way.
    QorLib::Win32findfilesfolderresult.clear();
    currentlangcode.clear();
    pDir.reset();
}

void TestFormPopup::openwindow()
{
    pForm = TestForm::make();
    QWidget *form = pForm.get();
    form->setWindowTitle(Caption);
    // The panel and the second list sit in the window's lower half, giving Copy Caption a nested
    // label and the list commands a second list.
    auto *panel = place<TPanel>(form, "Infopnl", QRect(320, 300, 200, 60));
    place<QLabel>(panel, "Infolab", QRect(10, 20, 120, 20))->setText(QStringLiteral("Server folder"));
    // The offscreen screen is 800 x 600: the test window's own OK button lies beyond it.
    place<QPushButton>(form, "Refreshbtn", QRect(320, 380, 80, 24))->setText(QStringLiteral("Go"));
    auto *backups = place<QTreeWidget>(form, "Backupslv", QRect(530, 300, 200, 120));
    backups->setRootIsDecorated(false);
    backups->setHeaderLabels(textList({"Backup", "Date"}));
    addrows(backups, textList({"Kelmora.exe.X01;01/12/2026"}));
    addrows(named<QTreeWidget>(form, "Datalv"),
        textList({"Kelmora.exe;01/12/2026;3000", "dbxmys.dll;05/10/2026;120"}));
    named<QLineEdit>(form, "Nameed")->setText(QStringLiteral("Kelmora"));
    named<QListWidget>(form, "Itemslb")->addItems(textList({"first", "second"}));
    // The window must be exposed and active before the resizer is attached, because choose finds
    // controls by their on-screen position through widgetAt.
    form->move(20, 20);
    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
    // Cleared first because AttachFormResizer returns the resizer through this argument.
    pResizer = nullptr;
    QVERIFY(AttachFormResizer(form, pResizer, settingsfile()));
    new TRescaler(form, pResizer);
}

void TestFormPopup::closewindow()
{
    // Destroying the window also destroys its controls and the TRescaler; pResizer is cleared so
    // no test reaches it afterwards.
    pForm.reset();
    pResizer = nullptr;
}

QPoint TestFormPopup::centreof(const QString &control) const
{
    // Returns the control's centre in screen coordinates. The control must exist, because the
    // result is not checked for null.
    const auto *w = pForm->findChild<QWidget *>(control);
    return w->mapToGlobal(w->rect().center());
}

QPoint TestFormPopup::emptyspot() const
{
    // Scans a 10-pixel grid from (5, 5), row by row, and returns the first window point with no
    // child under it, in window coordinates. qFatal ends the run when every point is covered.
    for (int y = 5; y < pForm->height(); y += 10) {
        for (int x = 5; x < pForm->width(); x += 10) {
            if (!pForm->childAt(x, y))
                return QPoint(x, y);
        }
    }
    qFatal("the test window has no empty spot");
}

bool TestFormPopup::offered(const QString &caption) const
{
    // Reads the menu as it was left after the last opening; an item that is present but greyed
    // counts as not offered, and a caption that is absent gives false.
    for (const QAction *action : pResizer->Popup()->actions()) {
        if (action->text() == caption)
            return action->isEnabled();
    }
    return false;
}

void TestFormPopup::choose(const QPoint &at, const QString &caption, bool byKeyboard)
{
    // By keyboard, the event goes to whatever widget lies under Datalv's centre, but its position
    // is still `at`, which may be far outside the window.
    QWidget *clicked = QApplication::widgetAt(byKeyboard ? centreof(QStringLiteral("Datalv")) : at);
    QVERIFY(clicked);
    const QPoint local = clicked->mapFromGlobal(at);
    // Sent synchronously, so the resizer has handled the request before the menu's visibility is
    // polled.
    QContextMenuEvent event(
        byKeyboard ? QContextMenuEvent::Keyboard : QContextMenuEvent::Mouse, local, at);
    QApplication::sendEvent(clicked, &event);
    QMenu *menu = pResizer->Popup();
    // QTRY_VERIFY polls until the menu shows or its timeout ends. A QVERIFY failure inside this
    // helper returns only from the helper, but the failure is still recorded for the test.
    QTRY_VERIFY(menu->isVisible());
    QAction *item = nullptr;
    // If two items shared a caption, the last one would be taken.
    for (QAction *action : menu->actions()) {
        if (action->text() == caption)
            item = action;
    }
    QVERIFY2(item, qPrintable(caption));
    // A command with nothing to act on is offered grey, and the menu closes without it.
    if (!item->isEnabled()) {
        menu->close();
        return;
    }
    // The mouse goes onto the item, as a user's does, and clicks it.
    const QPoint onitem = menu->actionGeometry(item).center();
    QCursor::setPos(menu->mapToGlobal(onitem));
    QTest::mouseClick(menu, Qt::LeftButton, {}, onitem);
    // Waits for the menu to close, so the caller checks the results only after it has gone.
    QTRY_VERIFY(!menu->isVisible());
}

void TestFormPopup::choose(const QString &control, const QString &caption)
{
    // An empty control name means a right click on an empty spot of the window itself, converted
    // to screen coordinates.
    choose(control.isEmpty() ? pForm->mapToGlobal(emptyspot()) : centreof(control), caption);
}

void TestFormPopup::menuItems()
{
    // The menu's default items, in order, as built at attach time.
    const QStringList everyday = textList({"Set Font", "Restore Font", "Reset Screen",
        "Copy Caption", "Make chart", "Save Listview", "Exit"});
    QCOMPARE(captionsof(pResizer->Popup()), everyday);
    // List views, the grid and the window itself hand their context menu to the resizer, which
    // shows its own popup.
    QCOMPARE(named<QTreeWidget>(pForm.get(), "Datalv")->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(named<QTableWidget>(pForm.get(), "Gridsg")->contextMenuPolicy(), Qt::CustomContextMenu);
    QCOMPARE(pForm->contextMenuPolicy(), Qt::CustomContextMenu);
    // An edit box keeps its own menu.
    QCOMPARE(named<QLineEdit>(pForm.get(), "Nameed")->contextMenuPolicy(), Qt::DefaultContextMenu);

    // The switch is read when the resizer is attached, so the window has to be reopened for the
    // change to take effect. Languages then sits at index 3, after Reset Screen.
    closewindow();
    PopupLanguagesSwitch = true;
    openwindow();
    QStringList translators = everyday;
    translators.insert(3, QStringLiteral("Languages"));
    QCOMPARE(captionsof(pResizer->Popup()), translators);

    // "Exit" only closes the menu.
    choose(QStringLiteral("Refreshbtn"), QStringLiteral("Exit"));
    // Exit writes no popup log and copies nothing, so the clipboard still holds "before".
    QVERIFY(!QFile::exists(popuplogfilename()));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
}

void TestFormPopup::optionalItems()
{
    // Asking for "2" alone adds no visible item, so the menu still has seven items.
    pResizer->AddAdditionalPopup(QStringLiteral("2"));
    QCOMPARE(pResizer->Popup()->actions().size(), 7);
    // "1" requested twice is recorded once, after the "2", so the record reads "21".
    pResizer->AddAdditionalPopup(QStringLiteral("1"));
    pResizer->AddAdditionalPopup(QStringLiteral("1"));
    QCOMPARE(pResizer->AdditionalActions(), QStringLiteral("21"));
    int called = 0;
    // The flag is set beforehand to show that adding an item with a procedure clears it.
    pResizer->setAdditionalPopupAddded(true);
    pResizer->AddAdditionalPoupupwithProc(QStringLiteral("Count"), [&called] { ++called; });
    QVERIFY(!pResizer->AdditionalPopupAddded());
    // "1" brought "Save Report Settings", and the procedure item follows it; both come before
    // Exit.
    QCOMPARE(captionsof(pResizer->Popup()).mid(6),
        textList({"Save Report Settings", "Count", "Exit"}));
    choose(QStringLiteral("Datalv"), QStringLiteral("Count"));
    QCOMPARE(called, 1);
}

// The columns are the control to right-click, the list to give a selection, the clipboard text
// expected and whether a popup log file is written. List views copy their selected row but write
// no log.
void TestFormPopup::copyCaption_data()
{
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<QString>("selectRow");
    QTest::addColumn<QString>("copied");
    QTest::addColumn<bool>("logged");

    QTest::newRow("a label inside a panel") << QStringLiteral("Infolab") << QString()
        << QStringLiteral("Server folder") << true;
    QTest::newRow("a check box inside a group box") << QStringLiteral("Fastcb") << QString()
        << QStringLiteral("Fast") << true;
    QTest::newRow("a button") << QStringLiteral("Refreshbtn") << QString() << QStringLiteral("Go")
        << true;
    QTest::newRow("a list box with its selected item") << QStringLiteral("Itemslb")
        << QStringLiteral("Itemslb") << QStringLiteral("second") << true;
    // A list box with no selection copies nothing, so the clipboard keeps "before".
    QTest::newRow("a list box without a selection") << QStringLiteral("Itemslb") << QString()
        << QStringLiteral("before") << true;
    QTest::newRow("a list view's selected row") << QStringLiteral("Datalv")
        << QStringLiteral("Datalv") << QStringLiteral("dbxmys.dll") << false;
    QTest::newRow("a list view without a selection") << QStringLiteral("Datalv") << QString()
        << QStringLiteral("before") << false;
}

void TestFormPopup::copyCaption()
{
    QFETCH(QString, clicked);
    QFETCH(QString, selectRow);
    QFETCH(QString, copied);
    QFETCH(bool, logged);
    // Index 1 selects "second" in the list box and the dbxmys.dll row in the list view.
    if (selectRow == QLatin1String("Itemslb"))
        named<QListWidget>(pForm.get(), "Itemslb")->setCurrentRow(1);
    if (selectRow == QLatin1String("Datalv")) {
        auto *lv = named<QTreeWidget>(pForm.get(), "Datalv");
        lv->setCurrentItem(lv->topLevelItem(1));
    }
    choose(clicked, QStringLiteral("Copy Caption"));
    QCOMPARE(QGuiApplication::clipboard()->text(), copied);

    // Read before the existence check; readlines gives an empty list when there is no file.
    const QStringList log = readlines(popuplogfilename());
    QCOMPARE(QFile::exists(popuplogfilename()), logged);
    if (!logged)
        return;
    // The log opens with five lines: screen point, window name, window position, cursor, and the
    // point in window coordinates.
    QVERIFY(log.size() > 5);
    const QPoint point = centreof(clicked);
    QCOMPARE(log.at(0), QStringLiteral("Ascreenpos %1 %2").arg(point.x()).arg(point.y()));
    QCOMPARE(log.at(1), QStringLiteral("Form=Testfm"));
    QVERIFY(log.at(2).startsWith(QStringLiteral("Form left ")));
    // The cursor itself has moved on to the menu's item.
    const QPoint cursor = QCursor::pos();
    QCOMPARE(log.at(3), QStringLiteral("getcursorpos:%1 %2").arg(cursor.x()).arg(cursor.y()));
    const QPoint client = pForm->mapFromGlobal(point);
    QCOMPARE(log.at(4), QStringLiteral("Screentoclient:%1 %2").arg(client.x()).arg(client.y()));
    const QWidget *target = pForm->findChild<QWidget *>(clicked);
    const QRect r = target->geometry();
    // The control's line holds its name and its left, top, right and bottom edges. QRect::right()
    // is left + width - 1, so + 1 gives the true edge: Refreshbtn at (320, 380, 80, 24) logs
    // "Refreshbtn 320 380 400 404".
    const int line = log.indexOf(QStringLiteral("%1 %2 %3 %4 %5")
            .arg(clicked).arg(r.left()).arg(r.top()).arg(r.right() + 1).arg(r.bottom() + 1));
    // The control's line must come after the five header lines; the whole log is printed when this
    // check fails.
    QVERIFY2(line > 4, qPrintable(log.join(QLatin1Char('\n'))));
    // The next line names the parent and gives the click point in the parent's coordinates:
    // Infopnl for Infolab, Optionsgb for Fastcb.
    const QPoint inparent = target->parentWidget()->mapFromGlobal(point);
    QCOMPARE(log.value(line + 1), QStringLiteral("%1 %2 %3")
            .arg(target->parentWidget()->objectName()).arg(inparent.x()).arg(inparent.y()));
    // The control found ends the log.
    QCOMPARE(line + 2, log.size());
}

void TestFormPopup::listCommandsFindTheirList_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("clicked");
    QTest::addColumn<bool>("byKeyboard");
    QTest::addColumn<QString>("list");

    const QString chart = QStringLiteral("Make chart");
    const QString save = QStringLiteral("Save Listview");
    // Five rows for each command; an empty list column means the command must be greyed and must
    // open nothing.
    for (const QString &command : {chart, save}) {
        const QByteArray c = command.toUtf8() + ": ";
        QTest::newRow(c + "the list right-clicked") << command << QStringLiteral("Datalv") << false
            << QStringLiteral("Datalv");
        QTest::newRow(c + "the other list") << command << QStringLiteral("Backupslv") << false
            << QStringLiteral("Backupslv");
        QTest::newRow(c + "over a button: nothing") << command << QStringLiteral("Refreshbtn")
            << false << QString();
        QTest::newRow(c + "over the window: nothing") << command << QString() << false << QString();
        // The menu stands at Nowhere, but the list found is Datalv, the widget that received the
        // keyboard request.
        QTest::newRow(c + "by keyboard, the menu off the window: its list") << command << QString()
            << true << QStringLiteral("Datalv");
    }
}

void TestFormPopup::listCommandsFindTheirList()
{
    QFETCH(QString, command);
    QFETCH(QString, clicked);
    QFETCH(bool, byKeyboard);
    QFETCH(QString, list);
    const QString exported = pDir->filePath(QStringLiteral("export.CSV"));
    QString charted;
    QString title;
    // One watcher answers both kinds of dialog: the chart window records its list view and title
    // and is rejected, and the file dialog is given the export path and accepted.
    auto answer = QorTest::whenModal(
        [](QWidget *modal) {
            return qobject_cast<Kelmora::Tovchartfm *>(modal) || qobject_cast<QFileDialog *>(modal);
        },
        [&](QWidget *modal) {
            if (auto *chart = qobject_cast<Kelmora::Tovchartfm *>(modal)) {
                charted = chart->worklistview ? chart->worklistview->objectName() : QString();
                title = chart->worktitlestr;
                chart->reject();
                return;
            }
            // fileNameEdit is the file name box of Qt's own widget-based file dialog.
            modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(exported);
            static_cast<QDialog *>(modal)->accept();
        });
    if (byKeyboard)
        choose(Nowhere, command, true);
    else
        choose(clicked, command);
    answer->cancelled = true;
    // A dialog must open, and the item must be enabled, exactly when a list was found.
    QCOMPARE(answer->done, !list.isEmpty());
    QCOMPARE(offered(command), !list.isEmpty());
    if (list.isEmpty())
        return;
    if (command == QLatin1String("Make chart")) {
        QCOMPARE(charted, list);
        QCOMPARE(title, Caption);
        return;
    }
    // Only the header line is compared, with the captions joined by the locale's list separator.
    const QStringList header = readlines(exported).mid(0, 1);
    const QString delimiter(QorLib::QorFormatsettings.ListSeparator);
    const QStringList expected{list == QLatin1String("Datalv")
            ? textList({"Name", "Date", "Size"}).join(delimiter)
            : textList({"Backup", "Date"}).join(delimiter)};
    QCOMPARE(header, expected);
}

void TestFormPopup::saveListviewProposesTheCaption()
{
    QString proposed;
    const QString exported = pDir->filePath(QStringLiteral("list"));
    auto answer = QorTest::whenModal(QorTest::isModal<QFileDialog>(), [&](QWidget *modal) {
        auto *name = modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        proposed = name->text();
        name->setText(exported);
        static_cast<QDialog *>(modal)->accept();
    });
    // The proposed name is the caption with spaces turned into underscores, plus ".CSV".
    choose(QStringLiteral("Datalv"), QStringLiteral("Save Listview"));
    QVERIFY(answer->done);
    QCOMPARE(proposed, QStringLiteral("Install_New_Software__.CSV"));
    const QChar d = QorLib::QorFormatsettings.ListSeparator;
    // The path was given without an extension, and the file appears with ".CSV" added. In each row
    // only the first column is quoted; the header is not quoted.
    QCOMPARE(readlines(exported + QStringLiteral(".CSV")),
        QStringList({QStringLiteral("Name%1Date%1Size").arg(d),
            QStringLiteral("\"Kelmora.exe\"%1%2%1%3").arg(d, QStringLiteral("01/12/2026"),
                QStringLiteral("3000")),
            QStringLiteral("\"dbxmys.dll\"%1%2%1%3").arg(d, QStringLiteral("05/10/2026"),
                QStringLiteral("120"))}));
}

void TestFormPopup::failedSaveListviewSaysSo()
{
    // A folder no file can be made in, not even by root.
    const QString impossible = QStringLiteral("/proc/sys/list.CSV");
    auto saved = QorTest::whenModal(QorTest::isModal<QFileDialog>(), [&](QWidget *modal) {
        modal->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(impossible);
        static_cast<QDialog *>(modal)->accept();
    });
    QString warning;
    // Collects the text of every label in the warning box before OK is clicked.
    auto warned = QorTest::clickWhenModal(QStringLiteral("OK"), [&warning](QWidget *modal) {
        for (const QLabel *label : modal->findChildren<QLabel *>())
            warning += label->text();
    });
    choose(QStringLiteral("Datalv"), QStringLiteral("Save Listview"));
    QVERIFY(saved->done);
    QVERIFY(warned->done);
    QVERIFY2(warning.contains(QStringLiteral("The list could not be saved in ") + impossible),
        qPrintable(warning));
}

void TestFormPopup::setFontKeptAcrossRestart_data()
{
    // The chosen size is clamped to the range 6 to 24 points: 30 is kept as 24 and 5 as 6.
    QTest::addColumn<int>("chosen");
    QTest::addColumn<int>("kept");

    QTest::newRow("14 points") << 14 << 14;
    QTest::newRow("above 24 points") << 30 << 24;
    QTest::newRow("below 6 points") << 5 << 6;
}

void TestFormPopup::setFontKeptAcrossRestart()
{
    QFETCH(int, chosen);
    QFETCH(int, kept);
    auto answer = QorTest::whenModal(QorTest::isModal<QFontDialog>(), [chosen](QWidget *modal) {
        auto *dialog = static_cast<QFontDialog *>(modal);
        dialog->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), chosen));
        dialog->accept();
    });
    choose(QStringLiteral("Datalv"), QStringLiteral("Set Font"));
    QVERIFY(answer->done);
    {
        // The list's font lives in a section named window_control ("Testfm_Datalv") with size,
        // name and colour, while the window's own FontSize is not written.
        const TQorIniFile settings(settingsfile());
        const QString section = QStringLiteral("Testfm_Datalv");
        QCOMPARE(settings.ReadInteger(section, QStringLiteral("LVFontSize"), -1), kept);
        QCOMPARE(settings.ReadString(section, QStringLiteral("LVFontName"), QString()),
            QStringLiteral("DejaVu Serif"));
        QVERIFY(settings.ValueExists(section, QStringLiteral("LVFontColor")));
        QVERIFY(!settings.ValueExists(QStringLiteral("Testfm"), QStringLiteral("FontSize")));
    }

    // The font is reapplied from the settings file when the window opens again; the other list
    // keeps the default 9.
    closewindow();
    openwindow();
    auto *lv = named<QTreeWidget>(pForm.get(), "Datalv");
    QCOMPARE(lv->font().family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(lv->font().pointSize(), kept);
    QCOMPARE(named<QListWidget>(pForm.get(), "Itemslb")->font().pointSize(), 9);

    choose(QStringLiteral("Datalv"), QStringLiteral("Restore Font"));
    // Restore Font removes the list's section, so the next opening would not reapply it either.
    QVERIFY(!TQorIniFile(settingsfile()).SectionExists(QStringLiteral("Testfm_Datalv")));
    QCOMPARE(lv->font().family(), pForm->font().family());
    // The size of the other list, which always had the window's font, scaled the same way.
    QCOMPARE(lv->font().pointSize(), named<QListWidget>(pForm.get(), "Itemslb")->font().pointSize());
}

// In a window made taller the list's font had grown with it; restored, it is that size again,
// not the window's own smaller font.
void TestFormPopup::restoreFontInAnEnlargedWindow()
{
    auto *lv = named<QTreeWidget>(pForm.get(), "Datalv");
    // Doubling the height triggers TRescaler; QTRY_VERIFY waits for the rescale to enlarge the
    // list's font.
    pForm->resize(pForm->width(), pForm->height() * 2);
    QTRY_VERIFY(lv->font().pointSize() > 9);
    const int grown = lv->font().pointSize();
    auto answer = QorTest::whenModal(QorTest::isModal<QFontDialog>(), [](QWidget *modal) {
        auto *dialog = static_cast<QFontDialog *>(modal);
        dialog->setCurrentFont(QFont(QStringLiteral("DejaVu Serif"), 16));
        dialog->accept();
    });
    choose(QStringLiteral("Datalv"), QStringLiteral("Set Font"));
    QVERIFY(answer->done);
    QCOMPARE(lv->font().pointSize(), 16);

    choose(QStringLiteral("Datalv"), QStringLiteral("Restore Font"));
    // The restored size is the enlarged one recorded before Set Font, not the window's 9 points.
    QCOMPARE(lv->font().pointSize(), grown);
}

void TestFormPopup::revertForgetsTheWindow_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<int>("fontAfter");
    // Reset Screen leaves the fonts of this run alone; Restore Font brings back the first ones.
    QTest::newRow("Reset Screen") << QStringLiteral("Reset Screen") << 12;
    QTest::newRow("Restore Font on the window") << QStringLiteral("Restore Font") << 9;
}

void TestFormPopup::revertForgetsTheWindow()
{
    QFETCH(QString, command);
    QFETCH(int, fontAfter);
    // Saved at the default size but elsewhere: the reset moves the window without resizing it,
    // so nothing but the command itself rescales the controls.
    const QRect placed
        = DefaultFormPlacement(ScreenAreaOf(pForm.get()).WorkArea, pForm->size());
    {
        TQorIniFile settings(settingsfile());
        // The saved position is moved 9 right and 7 down from the default placement, with the same
        // size and a window font of 12.
        settings.WriteInteger(QStringLiteral("Testfm"), QStringLiteral("LastTop"), placed.top() + 7);
        settings.WriteInteger(QStringLiteral("Testfm"), QStringLiteral("LastLeft"), placed.left() + 9);
        settings.WriteInteger(QStringLiteral("Testfm"), QStringLiteral("LastHeight"), placed.height());
        settings.WriteInteger(QStringLiteral("Testfm"), QStringLiteral("LastWidth"), placed.width());
        settings.WriteInteger(QStringLiteral("Testfm"), QStringLiteral("FontSize"), 12);
    }
    closewindow();
    openwindow();
    // On opening, the window takes its saved position and font.
    QCOMPARE(QRect(pForm->pos(), pForm->size()), placed.translated(9, 7));
    QCOMPARE(pForm->font().pointSize(), 12);

    choose(QString(), command);
    // Both commands move the window back to its default placement.
    QCOMPARE(QRect(pForm->pos(), pForm->size()), placed);
    QCOMPARE(pForm->font().pointSize(), fontAfter);
    if (command == QLatin1String("Restore Font")) {
        // The first 9 points, scaled to the window's height.
        const int scaled = std::max(
            6, int(std::nearbyint(9.0 * pForm->height() / pResizer->InitHeightOwner())));
        for (const char *name : {"Namelab", "Fastcb"})
            QCOMPARE(named<QWidget>(pForm.get(), name)->font().pointSize(), scaled);
    }
    {
        // The command deletes the window's section and leaves a revert request in its place.
        const TQorIniFile settings(settingsfile());
        QVERIFY(!settings.SectionExists(QStringLiteral("Testfm")));
        QVERIFY(settings.ReadBool(QStringLiteral("RevertTestfm"), QStringLiteral("Request"), false));
    }
    // Saving with a request pending writes no window section and drops the request.
    SaveFormSettings(pForm.get(), settingsfile());
    const TQorIniFile settings(settingsfile());
    QVERIFY(!settings.SectionExists(QStringLiteral("Testfm")));
    QVERIFY(!settings.SectionExists(QStringLiteral("RevertTestfm")));
}

void TestFormPopup::saveReportSettings()
{
    const QString report = pDir->filePath(QStringLiteral("files/Autoreports.txt"));
    {
        // An earlier report holds another window's section, which must survive, and a stale key
        // for this window, which must vanish.
        TQorIniFile previous(report);
        previous.WriteString(QStringLiteral("Otherfm"), QStringLiteral("Nameed"), QStringLiteral("x"));
        previous.WriteString(QStringLiteral("Testfm"), QStringLiteral("Gone"), QStringLiteral("1"));
    }
    closewindow();
    pForm = nullptr;
    openwindow();
    QWidget *form = pForm.get();
    named<QCheckBox>(form, "Fastcb")->setChecked(true);
    named<QLineEdit>(form, "Pathed")->setText(QStringLiteral("/opt/kelmora"));
    auto *memo = place<QPlainTextEdit>(form, "Notesmemo", QRect(10, 430, 100, 40));
    memo->setPlainText(QStringLiteral("first\nsecond|third"));
    auto *when = place<QDateTimeEdit>(form, "Whendtp", QRect(120, 430, 150, 24));
    when->setDateTime(QDateTime(QDate(2026, 12, 14), QTime(9, 5, 3)));
    auto *combo = place<QComboBox>(form, "Kindcb", QRect(280, 430, 100, 24));
    combo->addItems(textList({"program", "library"}));
    combo->setCurrentIndex(1);
    auto *group = place<TRadioGroup>(form, "Moderg", QRect(400, 430, 150, 40));
    group->setItems(textList({"a", "b", "c"}));
    group->setItemIndex(2);
    place<QRadioButton>(form, "Onlyrb", QRect(560, 430, 80, 20));
    // "1" adds the Save Report Settings item.
    pResizer->AddAdditionalPopup(QStringLiteral("1"));

    choose(QString(), QStringLiteral("Save Report Settings"));
    const TQorIniFile saved(report);
    QCOMPARE(saved.ReadString(QStringLiteral("Otherfm"), QStringLiteral("Nameed"), QString()),
        QStringLiteral("x"));
    // Only controls that hold input are saved, in this order; labels, buttons, list views, the
    // grid and the stale Gone key are absent.
    QCOMPARE(saved.ReadSection(QStringLiteral("Testfm")),
        textList({"Nameed", "Itemslb", "Fastcb", "Pathed", "Notesmemo", "Whendtp", "Kindcb",
            "Moderg", "Onlyrb"}));
    const auto value = [&saved](const char *key) {
        return saved.ReadString(QStringLiteral("Testfm"), QString::fromLatin1(key), QString());
    };
    QCOMPARE(value("Nameed"), QStringLiteral("Kelmora"));
    // A list box with no selection saves "-1", and check or radio states save as "TRUE"/"FALSE".
    QCOMPARE(value("Itemslb"), QStringLiteral("-1"));
    QCOMPARE(value("Fastcb"), QStringLiteral("TRUE"));
    QCOMPARE(value("Pathed"), QStringLiteral("/opt/kelmora"));
    // Memo lines are joined with '|', and a line that itself contains '|' is put in quotes.
    QCOMPARE(value("Notesmemo"), QStringLiteral("first|\"second|third\""));
    // The date is written as year, month, day, hour, minute and second in two digits each: 14
    // December 2026 09:05:03 gives "261214090503".
    QCOMPARE(value("Whendtp"), QStringLiteral("261214090503"));
    QCOMPARE(value("Kindcb"), QStringLiteral("1"));
    QCOMPARE(value("Moderg"), QStringLiteral("2"));
    QCOMPARE(value("Onlyrb"), QStringLiteral("FALSE"));
    // Hidden files are listed too, so no temporary or backup file may remain next to the report.
    QCOMPARE(QDir(pDir->filePath(QStringLiteral("files"))).entryList(QDir::Files | QDir::Hidden),
        textList({"Autoreports.txt"}));
}

void TestFormPopup::unwritableReportKeepsTheFile()
{
    // A folder of that name: nothing can replace it.
    const QString report = pDir->filePath(QStringLiteral("files/Autoreports.txt"));
    QVERIFY(QDir().mkpath(report));
    QString warning;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&warning](QWidget *modal) {
        for (const QLabel *label : modal->findChildren<QLabel *>())
            warning += label->text();
    });
    // Saving fails, and the warning box shown is answered with OK.
    QVERIFY(!SaveReportSettings(pForm.get()));
    QVERIFY(answer->done);
    QVERIFY2(warning.contains(QStringLiteral("The report settings could not be saved in ") + report),
        qPrintable(warning));
    // The folder in the report's place is still there, and no file was written beside it.
    QVERIFY(QFileInfo(report).isDir());
    QCOMPARE(QDir(pDir->filePath(QStringLiteral("files"))).entryList(QDir::Files | QDir::Hidden),
        QStringList());
}

void TestFormPopup::languagesOpensTheEditor()
{
    closewindow();
    PopupLanguagesSwitch = true;
    openwindow();
    QString controlname;
    QString controltext;
    auto answer = QorTest::whenModal(QorTest::isModal<Kelmora::TUpdLangfm>(), [&](QWidget *modal) {
        auto *editor = static_cast<Kelmora::TUpdLangfm *>(modal);
        controlname = editor->controlname;
        controltext = editor->controltext;
        // The language code is typed before rejecting; currentlangcode still becomes "de".
        editor->findChild<QLineEdit *>(QStringLiteral("Languageed"))->setText(QStringLiteral("de"));
        editor->reject();
    });
    choose(QStringLiteral("Namelab"), QStringLiteral("Languages"));
    QVERIFY(answer->done);
    QCOMPARE(controlname, QStringLiteral("Namelab"));
    QCOMPARE(controltext, QStringLiteral("Name"));
    QCOMPARE(currentlangcode, QStringLiteral("de"));
    // The window's texts are written to the language file, with exactly one entry for Namelab.
    const QStringList collected
        = readlines(pDir->filePath(QStringLiteral("files/lang_files/Default_Testfm.lang")));
    QVERIFY2(collected.filter(QStringLiteral("Namelab=Name")).size() == 1,
        qPrintable(collected.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestFormPopup)
#include "tst_formpopup.moc"
