// The two programs' windows as a screen-reader user and a keyboard user meet them: every control
// that can be acted on has a name, takes the focus and offers its action, and every task of the
// windows can be done with keys alone.
#include "common/dialogs/qoraccess.h"
#include "common/dialogs/qorapplication.h"
#include "common/dialogs/qormessages.h"
#include "common/dialogs/qordialogu.h"
#include "common/lib/qorlistview.h"
#include "installer/backupsview.h"
#include "installer/chart/ovchart.h"
#include "installer/kelmorainstallu.h"
#include "tests/installer/installfixtures.h"
#include "tests/launcher/launcherfixture.h"
#include "tests/support/qortestmodal.h"

#include <QAccessible>
#include <QApplication>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QListWidget>
#include <QStyleOptionButton>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTabWidget>
#include <QTreeWidget>
#include <QtTest>

#include <QScopeGuard>

#include <functional>
#include <memory>

using namespace LauncherTest;

namespace {

// Roles of controls a person acts on; the rows and cells inside lists are the list's business.
bool actionable(QAccessible::Role role)
{
    // List, Table and Tree count as actionable, so a whole view must be named and take the focus,
    // while walk stops below it. StaticText, ColumnHeader and every other unlisted role return
    // false; of these, walk checks only the hand cursor on StaticText.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::Link:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::Table:
    case QAccessible::Tree:
    case QAccessible::PageTabList:
    case QAccessible::SpinBox:
        return true;
    default:
        return false;
    }
}

// The subset of actionable roles that walk also requires to list at least one action. Combo boxes,
// edit boxes, spin boxes, tab lists and views must still be named and focusable, but need not
// offer an action.
bool pressable(QAccessible::Role role)
{
    return role == QAccessible::PushButton || role == QAccessible::CheckBox
        || role == QAccessible::RadioButton || role == QAccessible::Link;
}

// walk checks a node with one of these roles, then returns without visiting its children, so the
// rows and cells of a list are never judged one by one as controls.
bool holdsitems(QAccessible::Role role)
{
    return role == QAccessible::List || role == QAccessible::Table || role == QAccessible::Tree;
}

// Builds the label that starts each fault line: the object's name, or "?" when the interface has
// no object, then the role in hexadecimal. For example, a push button named Loginbtn gives
// "Loginbtn(2b)".
QString describe(QAccessibleInterface *node)
{
    const QObject *object = node->object();
    return (object ? object->objectName() : QStringLiteral("?")) + QLatin1Char('(')
        + QString::number(node->role(), 16) + QLatin1Char(')');
}

// What a screen reader would miss below `node`: one line per fault.
void walk(QAccessibleInterface *node, QStringList &faults, int depth = 0)
{
    // A null child, a depth past 40, or an invisible node ends this branch. Skipping invisible
    // nodes also skips their whole subtree, so a hidden panel yields no faults until the window
    // shows it.
    if (!node || depth > 40 || node->state().invisible)
        return;
    const QAccessible::Role role = node->role();
    // A text with a hand cursor invites a click: it must be a link a keyboard can reach.
    const auto *widget = qobject_cast<const QWidget *>(node->object());
    // widget is null when the node's object is not a QWidget, and then this check is skipped. Only
    // StaticText nodes are checked, because a link or button with a hand cursor already has an
    // actionable role.
    if (role == QAccessible::StaticText && widget && widget->cursor().shape() == Qt::PointingHandCursor)
        faults << describe(node) + QStringLiteral(" is clicked but announced as plain text");
    if (actionable(role)) {
        // trimmed() makes a name of nothing but spaces count as missing.
        if (node->text(QAccessible::Name).trimmed().isEmpty())
            faults << describe(node) + QStringLiteral(" has no name");
        if (!node->state().focusable)
            faults << describe(node) + QStringLiteral(" cannot take the focus");
        // A greyed control offers nothing until the window enables it.
        QAccessibleActionInterface *actions = node->actionInterface();
        // Only pressable roles need an action, and a disabled one is excused. A missing action
        // interface and an empty action list give the same fault.
        if (pressable(role) && !node->state().disabled && (!actions || actions->actionNames().isEmpty()))
            faults << describe(node) + QStringLiteral(" offers no action");
    }
    // A list that sorts by clicks on its header tells how to sort it by keys.
    const auto *view = qobject_cast<const QTreeView *>(node->object());
    // qobject_cast returns null for a null object and for non-tree views, so only QTreeView and
    // its subclasses, including QTreeWidget, are asked. The description must name the Ctrl+1
    // shortcut literally.
    if (view && QorLib::sortsbyheader(view) && !node->text(QAccessible::Description).contains(QLatin1String("Ctrl+1")))
        faults << describe(node) + QStringLiteral(" sorts by its header but does not say how");
    // The view itself has already been checked above; returning here keeps its items out of the
    // walk.
    if (holdsitems(role))
        return;
    // Each child goes down one level, so the cap of 40 counts nesting, not siblings.
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), faults, depth + 1);
}

// An empty result means the window passed. A window without an accessible interface gets a single
// fault, and the walk is never started.
QStringList faultsof(QWidget *window)
{
    QStringList faults;
    QAccessibleInterface *root = QAccessible::queryAccessibleInterface(window);
    if (!root)
        return { QStringLiteral("no accessible interface") };
    if (root->text(QAccessible::Name).trimmed().isEmpty())
        faults << QStringLiteral("the window has no name");
    walk(root, faults);
    return faults;
}

QWidget *focused()
{
    // Null when no widget in the application has the keyboard focus, for example before any window
    // is active.
    return QApplication::focusWidget();
}

void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Keys go where a real keyboard would send them: to the focused widget, or to the active
    // window when nothing has the focus yet.
    QWidget *target = focused();
    if (!target)
        target = QApplication::activeWindow();
    QTest::keyClick(target, Qt::Key(key), modifiers);
}

// Tab through the window until the named control has the focus.
bool tabto(const QString &name)
{
    // The focus is checked before each press, so a control that already has the focus is reached
    // with no key at all. After 40 presses the result is false, which happens when the control is
    // outside the tab chain, disabled or hidden.
    for (int i = 0; i < 40; ++i) {
        if (focused() && focused()->objectName() == name)
            return true;
        press(Qt::Key_Tab);
    }
    return false;
}

bool activate(QWidget *window)
{
    // Returns false if the window does not become active within QTest's default wait.
    // keyboardTasks needs it active, because every key is sent to the focused widget.
    window->activateWindow();
    return QTest::qWaitForWindowActive(window);
}

void typetext(const QString &text)
{
    // The text goes to whichever widget has the focus, so callers tab to the right box first.
    QTest::keyClicks(focused(), text);
}

// Reads only top-level items, from the first row down. Children of a row are left out, as the
// lists these tests sort are flat.
QStringList columntexts(const QTreeWidget *lv, int column)
{
    QStringList texts;
    for (int row = 0; row < lv->topLevelItemCount(); ++row)
        texts << lv->topLevelItem(row)->text(column);
    return texts;
}

// Sorted one way or the other, as the person reads the cells.
bool inorder(const QStringList &texts, bool numbers)
{
    // Both branches return negative, zero or positive, like a three-way compare. With numbers,
    // (a>b)-(a<b) gives -1, 0 or 1, and a cell that does not parse reads as 0.0. For example, "9"
    // then "10" is ascending as numbers, while as text "9" sorts after "10".
    const auto compare = [numbers](const QString &a, const QString &b) {
        return numbers ? (a.toDouble() > b.toDouble()) - (a.toDouble() < b.toDouble())
                       : QString::localeAwareCompare(a, b);
    };
    // Both directions start true, so a column of zero or one entry counts as sorted. Equal
    // neighbours keep both directions true.
    bool up = true;
    bool down = true;
    for (int i = 1; i < texts.size(); ++i) {
        up = up && compare(texts[i - 1], texts[i]) <= 0;
        down = down && compare(texts[i - 1], texts[i]) >= 0;
    }
    // Either direction passes, because the first press of a sort key may sort up or down.
    return up || down;
}

// A list on the focus sorted twice by the same key: in order, then in the reverse order, and
// said so to a screen reader.
QString sortstwice(QTreeWidget *lv, int key, int column, bool numbers)
{
    // press sends keys to the focused widget, so a list without the focus would never receive the
    // shortcut.
    if (focused() != lv)
        return QStringLiteral("the focus is not on the list");
    // First press: the column must come out sorted in one direction or the other.
    press(key, Qt::ControlModifier);
    const QStringList first = columntexts(lv, column);
    if (!inorder(first, numbers))
        return QStringLiteral("the first press left ") + first.join(QStringLiteral(", "));
    press(key, Qt::ControlModifier);
    // Second press: the column must be exactly the first order reversed. For example, A, B, C
    // after the first press must read C, B, A after the second.
    QStringList reversed = first;
    std::reverse(reversed.begin(), reversed.end());
    if (columntexts(lv, column) != reversed)
        return QStringLiteral("the second press left ") + columntexts(lv, column).join(QStringLiteral(", "));
    // The announcement is built from the header text. A column headed "Name" must give a
    // description that contains "Sorted by Name".
    const QString sorted = QStringLiteral("Sorted by ") + lv->headerItem()->text(column);
    if (!lv->accessibleDescription().contains(sorted))
        return QStringLiteral("the list's description is ") + lv->accessibleDescription();
    // An empty string means the task worked, as the Task alias expects.
    return QString();
}

} // namespace

// QtTest calls each private slot as a test; a slot ending in _data supplies the rows of the slot
// with the same name. The members own the windows a test opens, and cleanup destroys them after
// every row.
class TestAccess : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // initTestCase runs once before all tests; init and cleanup run around every data row of every
    // test.
    void initTestCase();
    void init();
    void cleanup();
    void controlsAreNamedFocusableAndActionable_data();
    void controlsAreNamedFocusableAndActionable();
    void keyboardTasks_data();
    void keyboardTasks();
    void wrongPasswordIsSelectedAndAnnounced();
    void finishedInstallIsAnnounced();
    void fontsAreInPoints_data();
    void fontsAreInPoints();
    void largerApplicationFontIsFollowed_data();
    void largerApplicationFontIsFollowed();
    void resizerKeepsTheLargerFont();
    void coloursReachTheirContrast_data();
    void coloursReachTheirContrast();
    void highContrastColoursAreKept();
    void bordersAreDrawnDarkEnough_data();
    void bordersAreDrawnDarkEnough();
    void chartHasATextForm();
    void focusedRowIsMarked();

private:
    using Scene = std::function<QWidget *(TestAccess &)>;

    // The launcher at its login panel, with a test user and the programs it may start.
    TKelmoraStartfm *launcher();
    // Types the test user's name and password, then clicks Login with the mouse. The keyboard path
    // to the same panel is tested in keyboardTasks.
    TKelmoraStartfm *launcherafterlogin();
    // Returns nullptr when the server list does not show all three programs that init writes to
    // the server folder.
    TInstallfm *installer();
    // The chart window on the installer's server list.
    QWidget *chartwindow();
    // Static, and the message dialog comes as a parameter, so each _data slot can reuse the same
    // rows with its own kind of dialog.
    static void addwindowscenes(const Scene &message);
    void writelocalcopies();

    // One temporary home for the whole run. HOME and XDG_CONFIG_HOME point into it, so the
    // programs' settings never touch the real account.
    QTemporaryDir pHome;
    // Created once in initTestCase, after the environment is set, and kept until the test object
    // is destroyed.
    std::unique_ptr<QorLib::QorApplicationScope> pLibrary;
    // Rebuilt for every row by init, so no row sees files or settings left by another.
    std::unique_ptr<Machine> pMachine;
    std::unique_ptr<QTemporaryDir> pDir;
    // The windows are held here so a scene can return a plain pointer while the test object still
    // owns the window.
    std::unique_ptr<TKelmoraStartfm> pLauncher;
    std::unique_ptr<TInstallfm> pInstaller;
    // Holds whichever extra window a scene builds: a message dialog, a backups window or a chart.
    std::unique_ptr<QWidget> pOther;
};

// Q_DECLARE_METATYPE makes the type usable with QTest::addColumn and QFETCH.
Q_DECLARE_METATYPE(std::function<QWidget *(TestAccess &)>)
// A task done with keys alone: empty when it worked, else what went wrong.
using Task = std::function<QString(TestAccess &)>;
// Registered for the same reason as Scene, for the task column of keyboardTasks.
Q_DECLARE_METATYPE(Task)

namespace {
// A global, because QAccessible::installUpdateHandler accepts only a plain function pointer, with
// no object to hold state. It is cleared in init and again just before the action under test.
QList<QPair<QObject *, QAccessible::Event>> gEvents;

void recordevent(QAccessibleEvent *event)
{
    // Stores the object and event type as a pair, so a test can look for one exact pair with
    // contains.
    gEvents.append({ event->object(), event->type() });
}
} // namespace

void TestAccess::initTestCase()
{
    QVERIFY(pHome.isValid());
    // Both variables are set before the library scope is created, so the scope works inside the
    // temporary home.
    qputenv("HOME", pHome.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", pHome.filePath(QStringLiteral("config")).toLocal8Bit());
    // Esc and Cancel close the launcher window; without this, closing the last window would quit
    // the test application in the middle of a run.
    QApplication::setQuitOnLastWindowClosed(false);
    // Lives for the whole run; the per-row state sits in pMachine and pDir instead.
    pLibrary = std::make_unique<QorLib::QorApplicationScope>();
    // Where a screen reader listens (an AT-SPI bus that asks for it), its events come here.
    QAccessible::installUpdateHandler(recordevent);
}

// Gives every row a fresh machine and folders, so rows can run in any order.
void TestAccess::init()
{
    gEvents.clear();
    pMachine = std::make_unique<Machine>();
    QVERIFY(pMachine->isValid());
    // Points ALLUSERSPROFILE at this row's machine, replacing the previous row's value.
    qputenv("ALLUSERSPROFILE", pMachine->allusers().toLocal8Bit());
    pDir = std::make_unique<QTemporaryDir>();
    // The server folder receives three programs, which is why installer waits for exactly three
    // rows in its server list.
    QVERIFY(QDir(pDir->path()).mkpath(QStringLiteral("server")));
    QVERIFY(QDir(pDir->path()).mkpath(QStringLiteral("local")));
    for (const char *name : { "Kelmora.exe", "Tool.exe", "grid.ocx" })
        QVERIFY(InstallFixtures::writeprogram(pDir->filePath(QStringLiteral("server/")) + QLatin1String(name), name));
}

// Windows are destroyed before the folders and machine they were opened on, and the extra window
// before the main windows.
void TestAccess::cleanup()
{
    pOther.reset();
    pInstaller.reset();
    pLauncher.reset();
    pDir.reset();
    pMachine.reset();
}

// Each copy is dated ten minutes in the past (600 seconds), and the same three names are written
// to both the programs folder and the local folder.
void TestAccess::writelocalcopies()
{
    const QDateTime time = QDateTime::currentDateTime().addSecs(-600);
    for (const char *name : { "Kelmora.exe", "Kelmora-new.exe", "Kelmora-test.exe" }) {
        Machine::writeFile(pMachine->programs() + QLatin1String(name), name, time);
        Machine::writeFile(pMachine->local() + QLatin1String(name), name, time);
    }
}

// Sets up the machine with one user, "tess", whose password is "pw". The launcher's login tasks
// use these same values.
TKelmoraStartfm *TestAccess::launcher()
{
    pMachine->makeStandardPrograms({ { QStringLiteral("tess"), QStringLiteral("pw"), QStringLiteral("1") } });
    writelocalcopies();
    QString programs = pMachine->programs();
    // programs() ends with a separator, since writelocalcopies appends file names to it directly;
    // chop(1) hands the settings the folder without that last character.
    programs.chop(1);
    pMachine->writeSettings(programs, QString());
    pLauncher = openLauncher(*pMachine, {}, pMachine->local());
    return pLauncher.get();
}

TKelmoraStartfm *TestAccess::launcherafterlogin()
{
    TKelmoraStartfm *window = launcher();
    window->findChild<QLineEdit *>(QStringLiteral("Userlabed"))->setText(QStringLiteral("tess"));
    window->findChild<QLineEdit *>(QStringLiteral("Passworded"))->setText(QStringLiteral("pw"));
    QTest::mouseClick(window->findChild<QWidget *>(QStringLiteral("Loginbtn")), Qt::LeftButton);
    return window;
}

TInstallfm *TestAccess::installer()
{
    // The installer receives both folders as SERVER= and LOCAL= arguments, not through settings.
    const QString server = InstallFixtures::slash(pDir->filePath(QStringLiteral("server")));
    const QString local = InstallFixtures::slash(pDir->filePath(QStringLiteral("local")));
    pInstaller = std::make_unique<TInstallfm>(
        QStringList { QStringLiteral("SERVER=") + server, QStringLiteral("LOCAL=") + local });
    pInstaller->show();
    auto *serverlv = pInstaller->findChild<QTreeWidget *>(QStringLiteral("Serverlv"));
    // The list fills after the window is shown, so this polls with qWaitFor's default timeout
    // before returning.
    if (!QTest::qWaitFor([serverlv] { return serverlv->topLevelItemCount() == 3; }))
        return nullptr;
    return pInstaller.get();
}

// Returns nullptr when the installer does not open with its three programs. The chart is given the
// installer's server list as its data source and the installer's title.
QWidget *TestAccess::chartwindow()
{
    TInstallfm *window = installer();
    if (!window)
        return nullptr;
    auto *chart = new Kelmora::Tovchartfm;
    chart->worklistview = window->findChild<QTreeWidget *>(QStringLiteral("Serverlv"));
    chart->worktitlestr = window->windowTitle();
    pOther.reset(chart);
    chart->show();
    return chart;
}

// Every window and state the tests walk, one row each; `message` shows the message dialog in the
// kind the test needs.
void TestAccess::addwindowscenes(const Scene &message)
{
    // Each row stores only a lambda; the window is built when the row runs, after init has made
    // that row's machine and folders.
    QTest::addColumn<Scene>("scene");
    QTest::newRow("launcher at its login") << Scene([](TestAccess &t) -> QWidget * { return t.launcher(); });
    QTest::newRow("launcher with its folder panel") << Scene([](TestAccess &t) -> QWidget * {
        TKelmoraStartfm *window = t.launcher();
        // Opens the folder panel by calling the click handler directly, so this row checks the
        // panel's controls, not how it is reached.
        window->ConfiglabClick();
        return window;
    });
    QTest::newRow("launcher after a test user's login")
        << Scene([](TestAccess &t) -> QWidget * { return t.launcherafterlogin(); });
    QTest::newRow("installer with its lists") << Scene([](TestAccess &t) -> QWidget * { return t.installer(); });
    // The dialog scene passed in by the caller, so each test checks the kind of message it needs.
    QTest::newRow("message dialog") << message;
    QTest::newRow("backups of a program") << Scene([](TestAccess &t) -> QWidget * {
        // Lists the backups of Tool.exe in the local folder; the window is owned by pOther.
        auto *view = new TBackupsfm(t.pDir->filePath(QStringLiteral("local/")), QStringLiteral("Tool.exe"));
        t.pOther.reset(view);
        view->show();
        return view;
    });
    QTest::newRow("chart window") << Scene([](TestAccess &t) -> QWidget * { return t.chartwindow(); });
}

void TestAccess::controlsAreNamedFocusableAndActionable_data()
{
    // A confirmation with Yes and No and No as the default, so the walk sees two push buttons.
    addwindowscenes([](TestAccess &t) -> QWidget * {
        auto *dialog = new TQorDialogFrm;
        dialog->setDlgType(QorLib::mtConfirmation);
        dialog->setMessageStr(QStringLiteral("Delete the entries?"));
        dialog->setTitleStr(QStringLiteral("Are you sure?"));
        dialog->setButtons(QorLib::TMsgDlgButtons { QorLib::mbYes, QorLib::mbNo });
        dialog->setDefaultBtn(QorLib::mbNo);
        t.pOther.reset(dialog);
        dialog->show();
        return dialog;
    });
}

void TestAccess::controlsAreNamedFocusableAndActionable()
{
    // The scene is built only now, after init has run for this row.
    QFETCH(Scene, scene);
    QWidget *window = scene(*this);
    QVERIFY(window);
    // The accessibility tree is read only after the window is on screen, so visibility states are
    // settled.
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QStringList faults = faultsof(window);
    // All faults go into one message, so a failing row reports every problem at once.
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

void TestAccess::keyboardTasks_data()
{
    // Each task starts from its window, active, with the focus where the window puts it.
    QTest::addColumn<Scene>("scene");
    // Each row pairs a window with a keyboard task that returns an empty string on success or a
    // fault text.
    QTest::addColumn<Task>("task");
    const Scene launcher([](TestAccess &t) -> QWidget * { return t.launcher(); });
    const Scene installer([](TestAccess &t) -> QWidget * { return t.installer(); });
    const Scene chart([](TestAccess &t) -> QWidget * { return t.chartwindow(); });

    // Reaches the user box by Tab, types both fields, and submits with Return instead of clicking
    // Login.
    QTest::newRow("log in, then the keyboard is on a start button") << launcher << Task([](TestAccess &t) {
        if (!tabto(QStringLiteral("Userlabed")))
            return QStringLiteral("the user box is out of reach");
        typetext(QStringLiteral("tess"));
        press(Qt::Key_Tab);
        typetext(QStringLiteral("pw"));
        press(Qt::Key_Return);
        // shown is a fixture helper that takes the launcher and a child's name.
        if (shown(*t.pLauncher, "Loginpnl"))
            return QStringLiteral("still at the login");
        // The focus must land on a visible Startbtn; a focus left on a hidden widget counts as a
        // fault, not a pass.
        if (!focused() || !focused()->isVisible() || focused()->objectName() != QStringLiteral("Startbtn"))
            return QStringLiteral("the focus is on ") + (focused() ? focused()->objectName() : QStringLiteral("nothing"));
        return QString();
    });
    QTest::newRow("Esc cancels the login") << launcher << Task([](TestAccess &t) {
        // Sent with nothing focused yet, so press falls back to the active window.
        press(Qt::Key_Escape);
        return t.pLauncher->isVisible() ? QStringLiteral("the window stayed") : QString();
    });
    QTest::newRow("Enter on Cancel cancels the login") << launcher << Task([](TestAccess &t) {
        if (!tabto(QStringLiteral("Cancellab")))
            return QStringLiteral("Cancel is out of reach");
        press(Qt::Key_Return);
        return t.pLauncher->isVisible() ? QStringLiteral("the window stayed") : QString();
    });
    // Enter must open the panel with the focus in its folder box, and Esc must close only the
    // panel while the launcher stays open.
    QTest::newRow("folder settings open with Enter and close with Esc") << launcher << Task([](TestAccess &t) {
        if (!tabto(QStringLiteral("Configlab")))
            return QStringLiteral("Update Configuration is out of reach");
        press(Qt::Key_Return);
        if (!shown(*t.pLauncher, "Locationpnl") || focused()->objectName() != QStringLiteral("Foldered"))
            return QStringLiteral("the folder panel did not open with the focus in it");
        press(Qt::Key_Escape);
        if (shown(*t.pLauncher, "Locationpnl") || !t.pLauncher->isVisible())
            return QStringLiteral("Esc did not close the panel alone");
        return QString();
    });
    QTest::newRow("the folder picker opens with Enter") << launcher << Task([](TestAccess &) {
        // The result of tabto is not checked here; Space on Configlab opens the folder panel where
        // the picker's button lives.
        tabto(QStringLiteral("Configlab"));
        press(Qt::Key_Space);
        if (!tabto(QStringLiteral("SpeedButton1")))
            return QStringLiteral("the picker's button is out of reach");
        // The handler is armed before the key press, because the modal dialog blocks the press
        // until it closes. The handler closes the dialog with Escape, sent to its focused widget
        // or to the dialog itself.
        auto answer = QorTest::whenModal(QorTest::isModal<QFileDialog>(), [](QWidget *modal) {
            QTest::keyClick(modal->focusWidget() ? modal->focusWidget() : modal, Qt::Key_Escape);
        });
        press(Qt::Key_Return);
        return answer->done ? QString() : QStringLiteral("no folder picker");
    });
    // ticked counts the rows whose column 0 is checked; the server list holds three programs.
    QTest::newRow("links tick and untick the server list") << installer << Task([](TestAccess &t) {
        auto *serverlv = t.pInstaller->findChild<QTreeWidget *>(QStringLiteral("Serverlv"));
        const auto ticked = [serverlv] {
            int count = 0;
            for (int i = 0; i < serverlv->topLevelItemCount(); ++i)
                count += serverlv->topLevelItem(i)->checkState(0) == Qt::Checked;
            return count;
        };
        if (!tabto(QStringLiteral("SelectAllLnk")))
            return QStringLiteral("Select All is out of reach");
        // Space on Select All and then Return on Invert test both keys as ways to activate a link.
        // All three rows ticked, inverted, leaves none.
        press(Qt::Key_Space);
        if (ticked() != 3)
            return QStringLiteral("Space on Select All ticked %1").arg(ticked());
        if (!tabto(QStringLiteral("InvertLnk")))
            return QStringLiteral("Invert is out of reach");
        press(Qt::Key_Return);
        return ticked() == 0 ? QString() : QStringLiteral("Enter on Invert left %1 ticked").arg(ticked());
    });
    // Down moves to the first row and Space ticks it, so Add must put exactly one entry in the
    // local list.
    QTest::newRow("tick a program and add it") << installer << Task([](TestAccess &t) {
        if (!tabto(QStringLiteral("Serverlv")))
            return QStringLiteral("the server list is out of reach");
        press(Qt::Key_Down);
        press(Qt::Key_Space);
        if (!tabto(QStringLiteral("Addbtn")))
            return QStringLiteral("Add to list is out of reach");
        press(Qt::Key_Return);
        const int added = t.pInstaller->findChild<QTreeWidget *>(QStringLiteral("Locallv"))->topLevelItemCount();
        return added == 1 ? QString() : QStringLiteral("%1 entries added").arg(added);
    });
    QTest::newRow("the backups open from the keyboard") << installer << Task([](TestAccess &) {
        tabto(QStringLiteral("Serverlv"));
        press(Qt::Key_Down);
        if (!tabto(QStringLiteral("BackupsLnk")))
            return QStringLiteral("Backups is out of reach");
        // The backups window must appear as a modal and is dismissed with Escape; answer->done
        // tells whether it was seen.
        auto answer = QorTest::pressKeyWhenModal(Qt::Key_Escape, QorTest::isModal<TBackupsfm>());
        press(Qt::Key_Return);
        return answer->done ? QString() : QStringLiteral("no backups window");
    });
    // Column 0 is compared as text.
    QTest::newRow("Ctrl+1 sorts the server list by program, again in reverse") << installer << Task([](TestAccess &t) {
        if (!tabto(QStringLiteral("Serverlv")))
            return QStringLiteral("the server list is out of reach");
        return sortstwice(t.pInstaller->findChild<QTreeWidget *>(QStringLiteral("Serverlv")), Qt::Key_1, 0, false);
    });
    // Every server program is ticked and added first, so the local list has rows to sort.
    QTest::newRow("Ctrl+1 sorts the local list, again in reverse") << installer << Task([](TestAccess &t) {
        if (!tabto(QStringLiteral("SelectAllLnk")))
            return QStringLiteral("Select All is out of reach");
        press(Qt::Key_Space);
        if (!tabto(QStringLiteral("Addbtn")))
            return QStringLiteral("Add to list is out of reach");
        press(Qt::Key_Return);
        if (!tabto(QStringLiteral("Locallv")))
            return QStringLiteral("the local list is out of reach");
        return sortstwice(t.pInstaller->findChild<QTreeWidget *>(QStringLiteral("Locallv")), Qt::Key_1, 0, false);
    });
    // Down picks the first X entry, Make builds the chart, and Ctrl+Tab steps through the pages,
    // at most as many times as there are pages, until Datasourcetab is current. Column 1 holds
    // values and is compared as numbers.
    QTest::newRow("Ctrl+2 sorts the chart's data by its values") << chart << Task([](TestAccess &t) {
        if (!tabto(QStringLiteral("Xlb")))
            return QStringLiteral("the X list is out of reach");
        press(Qt::Key_Down);
        if (!tabto(QStringLiteral("Makebtn")))
            return QStringLiteral("Make is out of reach");
        press(Qt::Key_Return);
        auto *pages = t.pOther->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
        for (int i = 0; i < pages->count() && pages->currentWidget()->objectName() != QStringLiteral("Datasourcetab"); ++i)
            press(Qt::Key_Tab, Qt::ControlModifier);
        if (!tabto(QStringLiteral("Datalv")))
            return QStringLiteral("the data table is out of reach");
        return sortstwice(t.pOther->findChild<QTreeWidget *>(QStringLiteral("Datalv")), Qt::Key_2, 1, true);
    });
    // Shift+F10 must open a QMenu as the active popup; closing it keeps the menu from staying open
    // into the next row.
    QTest::newRow("Shift+F10 opens the popup menu on a list") << installer << Task([](TestAccess &) {
        tabto(QStringLiteral("Serverlv"));
        press(Qt::Key_Down);
        press(Qt::Key_F10, Qt::ShiftModifier);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return QStringLiteral("no popup menu");
        menu->close();
        return QString();
    });
    // The handler is armed before AskYesNo, which blocks until the dialog closes. The test counts
    // the answer '1' as Yes.
    QTest::newRow("Enter presses the focused button of a question") << installer << Task([](TestAccess &) {
        // Tab from the default "No" to "Yes", then Enter.
        auto answer = QorTest::whenModal(QorTest::isModal<TQorDialogFrm>(), [](QWidget *modal) {
            QTest::keyClick(modal->focusWidget(), Qt::Key_Backtab);
            QTest::keyClick(modal->focusWidget(), Qt::Key_Return);
        });
        const QChar reply = QorLib::AskYesNo(QStringLiteral("Go on?"), QLatin1Char('0'));
        return reply == QLatin1Char('1') ? QString() : QStringLiteral("the answer was No");
    });
}

// The window is activated first because every key goes to the focused widget, and an inactive
// window has none.
void TestAccess::keyboardTasks()
{
    QFETCH(Scene, scene);
    QFETCH(Task, task);
    QWidget *window = scene(*this);
    QVERIFY(window);
    QVERIFY(activate(window));
    const QString fault = task(*this);
    QVERIFY2(fault.isEmpty(), qPrintable(fault));
}

// The wrong password is typed through the keyboard, like the successful login in keyboardTasks.
void TestAccess::wrongPasswordIsSelectedAndAnnounced()
{
    TKelmoraStartfm *window = launcher();
    QVERIFY(activate(window));
    auto *password = window->findChild<QLineEdit *>(QStringLiteral("Passworded"));
    QVERIFY(tabto(QStringLiteral("Userlabed")));
    typetext(QStringLiteral("tess"));
    press(Qt::Key_Tab);
    typetext(QStringLiteral("wrong"));
    // Cleared just before Return, so only events from this login attempt are searched.
    gEvents.clear();
    press(Qt::Key_Return);

    // The visible message, the selected password and the focus are checked before the skip, so
    // they are tested even where no accessibility bridge runs.
    QCOMPARE(textOf(*window, "Startlab"), QStringLiteral("Incorrect User/Password"));
    QCOMPARE(password->selectedText(), QStringLiteral("wrong"));
    QCOMPARE(focused(), password);
    auto *message = window->findChild<QWidget *>(QStringLiteral("Startlab"));
    if (!QAccessible::isActive())
        QSKIP("No accessibility bridge is active here: the alert cannot be heard");
    QVERIFY(gEvents.contains(qMakePair(static_cast<QObject *>(message), QAccessible::Alert)));
}

// Ticks the second server row, adds it, selects the first local row and installs it, all through
// the window's handlers without keys.
void TestAccess::finishedInstallIsAnnounced()
{
    TInstallfm *window = installer();
    QVERIFY(window);
    auto *serverlv = window->findChild<QTreeWidget *>(QStringLiteral("Serverlv"));
    serverlv->topLevelItem(1)->setCheckState(0, Qt::Checked);
    window->AddbtnClick();
    auto *locallv = window->findChild<QTreeWidget *>(QStringLiteral("Locallv"));
    locallv->topLevelItem(0)->setSelected(true);
    gEvents.clear();
    window->InstallbtnClick();
    auto *status = window->findChild<QLabel *>(QStringLiteral("Installinglab"));
    // startsWith lets the status go on after the program's name.
    QVERIFY(status->text().startsWith(QStringLiteral("Installed Tool.exe")));
    // Without an active bridge no accessibility events are delivered, so the missing alert would
    // prove nothing.
    if (!QAccessible::isActive())
        QSKIP("No accessibility bridge is active here: the alert cannot be heard");
    QVERIFY(gEvents.contains(qMakePair(static_cast<QObject *>(status), QAccessible::Alert)));
}

void TestAccess::fontsAreInPoints_data()
{
    QTest::addColumn<Scene>("scene");
    QTest::newRow("launcher") << Scene([](TestAccess &t) -> QWidget * { return t.launcher(); });
    QTest::newRow("installer") << Scene([](TestAccess &t) -> QWidget * { return t.installer(); });
    QTest::newRow("message dialog") << Scene([](TestAccess &t) -> QWidget * {
        // The dialog is not shown; only the fonts set on its widgets are read.
        t.pOther = std::make_unique<TQorDialogFrm>();
        return t.pOther.get();
    });
}

// A font in pixels ignores the screen's resolution; in points it follows it.
void TestAccess::fontsAreInPoints()
{
    QFETCH(Scene, scene);
    QWidget *window = scene(*this);
    QVERIFY(window);
    QStringList inpixels;
    // findChildren leaves out the window itself, so it is added to be checked too.
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    widgets << window;
    for (const QWidget *w : std::as_const(widgets)) {
        // pixelSize() returns -1 for a font given in points, so any positive value marks a font
        // given in pixels.
        if (w->font().pixelSize() > 0)
            inpixels << w->objectName();
    }
    QVERIFY2(inpixels.isEmpty(), qPrintable(inpixels.join(QStringLiteral(", "))));
}

void TestAccess::largerApplicationFontIsFollowed_data()
{
    // A warning that carries a long path, so the check that no label is cut off has wide text to
    // fit.
    addwindowscenes([](TestAccess &t) -> QWidget * {
        auto *dialog = new TQorDialogFrm;
        dialog->setDlgType(QorLib::mtWarning);
        dialog->setMessageStr(QStringLiteral("Cannot read the users file /srv/kelmora/files/Users.data"));
        t.pOther.reset(dialog);
        dialog->show();
        return dialog;
    });
}

// A desktop whose application font is a third larger than the usual 9 points: the text of every
// label and list grows with it, and none is cut off.
void TestAccess::largerApplicationFontIsFollowed()
{
    QFETCH(Scene, scene);
    // Only visible labels and tree widgets are measured, keyed by object name. Widgets that share
    // a name, or have none, overwrite one another in the hash.
    const auto sizes = [](QWidget *window) {
        QHash<QString, double> points;
        for (const QWidget *w : window->findChildren<QWidget *>()) {
            if (w->isVisible() && (qobject_cast<const QLabel *>(w) || qobject_cast<const QTreeWidget *>(w)))
                points.insert(w->objectName(), w->font().pointSizeF());
        }
        return points;
    };
    QWidget *window = scene(*this);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    const QHash<QString, double> usual = sizes(window);
    // Destroys the first window and rebuilds the row's files, so the same scene opens anew under
    // the larger font.
    cleanup();
    init();

    const QFont before = QApplication::font();
    // The guard restores the font even when a QVERIFY returns early, so later tests keep the usual
    // size.
    const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
    QFont larger = before;
    // 12 points is a third above 9 (9 × 4/3 = 12). The check asks only for 1.2 times, so a label
    // at 9 points passes from 10.8 points.
    larger.setPointSizeF(12);
    QApplication::setFont(larger);
    window = scene(*this);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));

    QStringList faults;
    const QHash<QString, double> grown = sizes(window);
    for (auto it = usual.cbegin(); it != usual.cend(); ++it) {
        // value() returns 0 for a name missing from the second window, so a control that vanished
        // counts as not grown.
        if (grown.value(it.key()) < it.value() * 1.2)
            faults << QStringLiteral("%1 stayed at %2 pt").arg(it.key()).arg(grown.value(it.key()));
    }
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // Hidden, empty and picture labels have no text that could be cut off.
        if (!label->isVisible() || label->text().isEmpty() || !label->pixmap().isNull())
            continue;
        const QSize room = label->contentsRect().size();
        const QSize needed = label->sizeHint();
        // A wrapping label must fit its height at its current width. Any other label must fit its
        // width, with one pixel of slack, and one line of text in its height.
        const bool fits = label->wordWrap() ? label->heightForWidth(label->width()) <= label->height()
                                            : needed.width() <= room.width() + 1 && label->fontMetrics().height() <= room.height();
        if (!fits)
            faults << QStringLiteral("%1 (%2) needs %3x%4, has %5x%6").arg(label->objectName(), label->text())
                          .arg(needed.width()).arg(needed.height()).arg(room.width()).arg(room.height());
    }
    for (const QTreeWidget *lv : window->findChildren<QTreeWidget *>()) {
        if (!lv->isVisible())
            continue;
        // A header or first row lower than one line of the list's font would clip its text.
        const int line = lv->fontMetrics().height();
        if (!lv->isHeaderHidden() && lv->header()->height() < line)
            faults << lv->objectName() + QStringLiteral("'s header is lower than its text");
        if (lv->topLevelItemCount() > 0 && lv->visualItemRect(lv->topLevelItem(0)).height() < line)
            faults << lv->objectName() + QStringLiteral("'s rows are lower than their text");
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QStringLiteral("; "))));
}

// Under a larger application font the installer's resizer still scales the fonts with the window,
// and Restore Font and Reset Screen return to the larger size, not to the usual one.
void TestAccess::resizerKeepsTheLargerFont()
{
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
    QFont larger = before;
    larger.setPointSizeF(12);
    // The larger font is set before the installer opens, so the window starts from it.
    QApplication::setFont(larger);
    TInstallfm *window = installer();
    QVERIFY(window);
    QVERIFY(activate(window));
    // Tahoma of 11 pixels: 8 points, a third larger.
    QCOMPARE(window->font().pointSize(), 11);
    // Opens the popup menu on RefreshLnk with Shift+F10 and runs the command whose text matches
    // once the mnemonic is removed. The menu is closed before the action runs. Returns false when
    // no menu opens or no entry matches.
    const auto choose = [window](const QString &command) {
        window->findChild<QWidget *>(QStringLiteral("RefreshLnk"))->setFocus(Qt::OtherFocusReason);
        press(Qt::Key_F10, Qt::ShiftModifier);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!menu)
            return false;
        for (QAction *action : menu->actions()) {
            if (QorLib::withoutmnemonic(action->text()) == command) {
                menu->close();
                action->trigger();
                return true;
            }
        }
        menu->close();
        return false;
    };
    // The label opens at the size the window's placement gives it; that is the size to return to.
    const auto *label = window->findChild<QLabel *>(QStringLiteral("Serverfolderlab"));
    // The label's opening size, which must be at least 10 points under the larger font; both
    // Restore Font and Reset Screen must return to this value.
    const int opened = label->font().pointSize();
    QVERIFY2(opened >= 10, qPrintable(QString::number(opened)));
    const QSize first = window->size();
    // Makes the window half again as tall, for example 400 pixels to 600, which must enlarge the
    // label.
    window->resize(first.width(), first.height() * 3 / 2);
    // QTRY_VERIFY polls, because the fonts are rescaled only after the resize takes effect.
    QTRY_VERIFY(label->font().pointSize() > opened);
    QVERIFY(choose(QStringLiteral("Restore Font")));
    QCOMPARE(window->font().pointSize(), 11);
    window->resize(first);
    QTRY_COMPARE(label->font().pointSize(), opened);

    // Reset Screen forgets the window's placement and fonts; it opens again at the larger size.
    QVERIFY(choose(QStringLiteral("Reset Screen")));
    // Destroys the window so that installer() opens a new one with no saved placement.
    pInstaller.reset();
    window = installer();
    QVERIFY(window);
    QCOMPARE(window->font().pointSize(), 11);
    QCOMPARE(window->findChild<QLabel *>(QStringLiteral("Serverfolderlab"))->font().pointSize(), opened);
}

void TestAccess::coloursReachTheirContrast_data()
{
    // Each row holds one pair of colours and the least contrast ratio the pair must reach.
    QTest::addColumn<QColor>("foreground");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<double>("least");
    const QPalette p = QApplication::palette();
    // Reads the Active colour group; the inactive selection has its own row.
    const auto c = [&p](QPalette::ColorRole role) { return p.color(QPalette::Active, role); };
    QTest::newRow("window text") << c(QPalette::WindowText) << c(QPalette::Window) << 4.5;
    QTest::newRow("text in a list or box") << c(QPalette::Text) << c(QPalette::Base) << 4.5;
    QTest::newRow("placeholder") << c(QPalette::PlaceholderText) << c(QPalette::Base) << 4.5;
    QTest::newRow("selected row") << c(QPalette::HighlightedText) << c(QPalette::Highlight) << 4.5;
    QTest::newRow("selected row, window inactive")
        << p.color(QPalette::Inactive, QPalette::HighlightedText)
        << p.color(QPalette::Inactive, QPalette::Highlight) << 4.5;
    QTest::newRow("button text") << c(QPalette::ButtonText) << c(QPalette::Button) << 4.5;
    QTest::newRow("link") << c(QPalette::Link) << c(QPalette::Window) << 4.5;
    // A fixed background colour, not taken from the palette, behind the links of the login panel.
    QTest::newRow("link on the login panel") << c(QPalette::Link) << QColor(0xFB, 0xFE, 0xE7) << 4.5;
    QTest::newRow("link on the folder panel") << c(QPalette::Link) << QColor(0xD1, 0xD0, 0xE1) << 4.5;
    // Borders and the focus mark's dots need 3:1, while text needs 4.5:1.
    QTest::newRow("border on a box") << QorLib::BorderColour << c(QPalette::Base) << 3.0;
    QTest::newRow("border on the window") << QorLib::BorderColour << c(QPalette::Window) << 3.0;
    QTest::newRow("focus mark's dots") << QorLib::FocusColour << c(QPalette::Window) << 3.0;
    QTest::newRow("focus mark's dots on a button") << QorLib::FocusColour << c(QPalette::Button) << 3.0;
    // White gaps of the focus mark must stand out against the selection's colour.
    QTest::newRow("focus mark's gaps on a selected row") << QColor(Qt::white) << c(QPalette::Highlight) << 3.0;
}

void TestAccess::coloursReachTheirContrast()
{
    QFETCH(QColor, foreground);
    QFETCH(QColor, background);
    QFETCH(double, least);
    const double ratio = QorLib::contrastratio(foreground, background);
    // On failure the message gives the measured ratio to two decimals, for example "2.85:1".
    QVERIFY2(ratio >= least, qPrintable(QStringLiteral("%1:1").arg(ratio, 0, 'f', 2)));
}

// A desktop's own high-contrast scheme passes every threshold and is left as it is.
void TestAccess::highContrastColoursAreKept()
{
    // The nine brushes are window text, button, light, dark, mid, text, bright text, base and
    // window: yellow text on a black window and black boxes.
    QPalette contrast(Qt::yellow, Qt::black, Qt::white, Qt::darkGray, Qt::gray, Qt::yellow, Qt::yellow,
        Qt::black, Qt::black);
    contrast.setColor(QPalette::Highlight, Qt::cyan);
    contrast.setColor(QPalette::HighlightedText, Qt::black);
    contrast.setColor(QPalette::PlaceholderText, Qt::lightGray);
    contrast.setColor(QPalette::Link, Qt::cyan);
    // Every checked role must come back unchanged from accessiblepalette.
    const QPalette kept = QorLib::accessiblepalette(contrast);
    for (const auto role : { QPalette::WindowText, QPalette::Window, QPalette::Text, QPalette::Base,
             QPalette::Highlight, QPalette::HighlightedText, QPalette::PlaceholderText, QPalette::Link })
        QCOMPARE(kept.color(QPalette::Active, role), contrast.color(QPalette::Active, role));
}

void TestAccess::bordersAreDrawnDarkEnough_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("edit box") << QStringLiteral("edit");
    QTest::newRow("check box") << QStringLiteral("check");
}

// The frame as the style paints it, left edge, half-way down.
void TestAccess::bordersAreDrawnDarkEnough()
{
    QFETCH(QString, kind);
    // The holder is grabbed without being shown, and each control sits 10 pixels in from its
    // top-left corner.
    QWidget holder;
    holder.resize(200, 60);
    QRect frame;
    if (kind == QLatin1String("edit")) {
        auto *edit = new QLineEdit(&holder);
        edit->setGeometry(10, 10, 150, 26);
        frame = edit->geometry();
    } else {
        auto *box = new QCheckBox(QStringLiteral("Occurs"), &holder);
        box->setGeometry(10, 10, 150, 26);
        QStyleOptionButton option;
        option.initFrom(box);
        // The indicator's rectangle is in the check box's coordinates; translating it by the box's
        // position moves it into the holder's image.
        frame = box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box)
                    .translated(box->pos());
    }
    const QImage image = holder.grab().toImage();
    // The edge pixel is compared with a pixel 4 pixels inside the frame, on the same row half-way
    // down.
    const QColor edge = image.pixelColor(frame.left(), frame.center().y());
    const QColor inside = image.pixelColor(frame.left() + 4, frame.center().y());
    const double ratio = QorLib::contrastratio(edge, inside);
    QVERIFY2(ratio >= 3.0, qPrintable(QStringLiteral("%1 on %2: %3:1")
                                          .arg(edge.name(), inside.name())
                                          .arg(ratio, 0, 'f', 2)));
}

// The table on "Data Source" is what a screen reader reads instead of the bars: named after the
// chart, its headers the axis titles.
void TestAccess::chartHasATextForm()
{
    TInstallfm *window = installer();
    QVERIFY(window);
    // The title is given with two trailing spaces, and the table's name must come out without
    // them.
    auto *chart = new Kelmora::Tovchartfm;
    pOther.reset(chart);
    chart->worklistview = window->findChild<QTreeWidget *>(QStringLiteral("Serverlv"));
    chart->worktitlestr = QStringLiteral("Install New Software  ");
    chart->show();
    // Row 0 is picked directly before Make builds the chart, with no keys.
    chart->findChild<QListWidget *>(QStringLiteral("Xlb"))->setCurrentRow(0);
    chart->MakebtnClick();
    auto *datalv = chart->findChild<QTreeWidget *>(QStringLiteral("Datalv"));
    QAccessibleInterface *table = QAccessible::queryAccessibleInterface(datalv);
    QVERIFY(table);
    QCOMPARE(table->text(QAccessible::Name), QStringLiteral("Install New Software"));
    QCOMPARE(datalv->headerItem()->text(0), QStringLiteral("X"));
    QStringList headers;
    // The header cells are children of the table's interface with the ColumnHeader role; the data
    // cells are skipped.
    for (int i = 0; i < table->childCount(); ++i) {
        QAccessibleInterface *cell = table->child(i);
        if (cell && cell->role() == QAccessible::ColumnHeader)
            headers << cell->text(QAccessible::Name);
    }
    QCOMPARE(headers, (QStringList { QStringLiteral("Name"), QStringLiteral("Occurs") }));
    const auto *series = qobject_cast<QBarSeries *>(chart->chart()->series().constFirst());
    QVERIFY(series && !series->barSets().isEmpty());
    // The first bar set's colour must reach 3:1 against white.
    const double ratio = QorLib::contrastratio(series->barSets().constFirst()->color(), Qt::white);
    QVERIFY2(ratio >= 3.0, qPrintable(QString::number(ratio)));
}

// The row with the keyboard focus wears a mark that stands out from the selection's colour.
void TestAccess::focusedRowIsMarked()
{
    TInstallfm *window = installer();
    QVERIFY(window);
    QVERIFY(activate(window));
    auto *serverlv = window->findChild<QTreeWidget *>(QStringLiteral("Serverlv"));
    // The focus is set directly, then awaited, because it arrives through the event loop.
    serverlv->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(serverlv->hasFocus());
    // Two presses of Down move the current row, which must also be selected.
    press(Qt::Key_Down);
    press(Qt::Key_Down);
    QTreeWidgetItem *current = serverlv->currentItem();
    QVERIFY(current && current->isSelected());
    const QRect row = serverlv->visualItemRect(current);
    const QImage image = serverlv->viewport()->grab().toImage();
    const QColor selection = QApplication::palette().color(QPalette::Active, QPalette::Highlight);
    int marked = 0;
    // Scans from 30 pixels in to 4 pixels before the right end, on the lines one pixel inside the
    // top and bottom edges. A row 300 pixels wide gives 265 columns; dots on every other pixel of
    // both edges give about 265 marks, above the 150 required.
    for (int x = row.left() + 30; x < row.right() - 4; ++x) {
        // One pixel inside the row: on its very edge a light mark merges with the rows around.
        for (int y : { row.top() + 1, row.bottom() - 1 })
            marked += QorLib::contrastratio(image.pixelColor(x, y), selection) >= 3.0;
    }
    // Dots: every other pixel of both edges.
    QVERIFY2(marked > row.width() / 2, qPrintable(QString::number(marked)));
}

// QTEST_MAIN creates the application object and runs every private slot of TestAccess in order.
QTEST_MAIN(TestAccess)
#include "tst_access.moc"
