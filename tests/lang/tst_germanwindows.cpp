// The German files the demo ships: every window of the installer, started in German, shows no
// text that has no German record (run-time values such as folders and program names aside).
#include "common/dialogs/qorapplication.h"
#include "common/dialogs/qordialogu.h"
#include "common/dialogs/qormessages.h"
#include "installer/backupsview.h"
#include "installer/chart/ovchart.h"
#include "installer/installlists.h"
#include "installer/kelmorainstallu.h"
#include "installer/lang/qorlang.h"
#include "installer/langedit/updlangu.h"
#include "installer/resizer/formpopup.h"
#include "installer/resizer/formresizer.h"
#include "tests/lang/tst_unreadable.h"
#include "tests/support/qortestmodal.h"

#include <QAbstractAxis>
#include <QAbstractButton>
#include <QBarCategoryAxis>
#include <QChart>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

// The visible texts of a window: its caption, captions of labels, buttons, group boxes and tabs,
// and the column titles of its lists.
QStringList visibletexts(QWidget *window)
{
    // Collects texts without checking them. Hidden widgets are skipped, and findChildren searches
    // every level below the window.
    QStringList texts;
    // A frameless window has no title bar, so its title is never shown and is not collected.
    if (!window->windowFlags().testFlag(Qt::FramelessWindowHint))
        texts << window->windowTitle();
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        if (label->isVisible())
            texts << label->text();
    }
    for (const QAbstractButton *button : window->findChildren<QAbstractButton *>()) {
        if (button->isVisible())
            texts << button->text();
    }
    for (const QGroupBox *box : window->findChildren<QGroupBox *>()) {
        if (box->isVisible())
            texts << box->title();
    }
    for (const QTabWidget *tabs : window->findChildren<QTabWidget *>()) {
        // A hidden tab widget stops the loop at once and adds none of its tab texts.
        for (int i = 0; tabs->isVisible() && i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    }
    for (const QTreeWidget *list : window->findChildren<QTreeWidget *>()) {
        for (int i = 0; list->isVisible() && i < list->columnCount(); ++i) {
            // Hidden columns, and every column of a list whose header is hidden, are left out
            // because no user sees them.
            if (!list->isColumnHidden(i) && !list->header()->isHidden())
                texts << list->headerItem()->text(i);
        }
    }
    return texts;
}

// Only this menu's own actions are read. A submenu adds its title but not its items.
QStringList menutexts(const QMenu *menu)
{
    QStringList texts;
    for (const QAction *item : menu->actions()) {
        if (!item->isSeparator() && item->isVisible())
            texts << item->text();
    }
    return texts;
}

using TShowWindow = std::function<QStringList(const QString &folder)>;
// Drives a window to a text it makes at run time.
using TRunTimeText = std::function<QString(const QString &home)>;

// The main window over a server folder holding Kelmora.exe and a local folder of its own.
std::unique_ptr<TInstallfm> shownwindow(const QString &home, const QString &local)
{
    // Both folder settings end in '/'. The main window gets a local folder supplied by the caller
    // and the server folder that initTestCase fills.
    auto window = std::make_unique<TInstallfm>(
        QStringList { QStringLiteral("SERVER=") + home + QStringLiteral("/server/"),
            QStringLiteral("LOCAL=") + local + QLatin1Char('/') });
    window->show();
    QTest::qWait(700); // the listing after its timer
    return window;
}

// Answers every message dialog that `run` shows, and returns what they said.
QStringList answermessages(const std::function<void()> &run)
{
    // A 10 ms timer keeps firing inside each dialog's own event loop while run() blocks. Each pass
    // closes the active TQorDialogFrm with mrOk and records its MessageLbl text, or an empty text
    // when the label is missing.
    QStringList said;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&said] {
        auto *dialog = qobject_cast<TQorDialogFrm *>(QApplication::activeModalWidget());
        // Other modal widgets, and a dialog not yet shown, are left alone until a later pass.
        if (!dialog || !dialog->isVisible())
            return;
        const auto *message = dialog->findChild<QLabel *>(QStringLiteral("MessageLbl"));
        said << (message ? message->text() : QString());
        dialog->done(QorLib::mrOk);
    });
    poll.start();
    // The timer stops when poll goes out of scope, so dialogs are only answered during run().
    run();
    return said;
}

// Installs `names` in the main window; a name not on the server fails.
QString installstatus(const QString &home, const QStringList &names)
{
    // A fresh empty local folder per call, so earlier installs cannot change the status line.
    QTemporaryDir local;
    auto window = shownwindow(home, local.path());
    auto *list = window->findChild<QTreeWidget *>(QStringLiteral("Locallv"));
    for (const QString &name : names)
        list->addTopLevelItem(Kelmora::newlistentry({ name }, false));
    // Selecting every entry makes the install button act on all the given names at once.
    list->selectAll();
    answermessages([&window] { window->InstallbtnClick(); });
    // The status line after all installs and their answered messages.
    return window->findChild<QLabel *>(QStringLiteral("Installinglab"))->text();
}

// The web update of the main window with these [Update] settings: the messages it showed.
QString webupdatemessages(const QString &home, const QString &settings)
{
    // Truncation drops any settings an earlier row wrote. A marker text is returned on failure,
    // which no expected German text starts with.
    QFile ini(home + QStringLiteral("/Kelmora.ini"));
    if (!ini.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QStringLiteral("(no settings)");
    ini.write(settings.toUtf8());
    ini.close();
    QTemporaryDir local;
    auto window = shownwindow(home, local.path());
    window->findChild<QTreeWidget *>(QStringLiteral("Locallv"))
        ->addTopLevelItem(Kelmora::newlistentry({ QStringLiteral("Kelmora.exe") }, false));
    const QStringList said = answermessages([&window] { window->WebUpdateLnkClick(); });
    // Removed afterwards so the next row starts without these settings.
    ini.remove();
    // Messages are joined with '|', so a row's expected text must match from the first message.
    return said.join(u'|');
}

} // namespace

class TestGermanWindows : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void everyTextIsGerman_data();
    void everyTextIsGerman();
    void runTimeTextsAreGerman_data();
    void runTimeTextsAreGerman();

private:
    bool isgerman(const QString &text) const;
    void readgermanfiles(const QString &folder);

    QTemporaryDir pHome;
    std::unique_ptr<QorLib::QorApplicationScope> pLibrary;
    // Every record's full text and each of its '|' items, so both a whole text and a single column
    // title count as German.
    QSet<QString> pGerman;
    // One anchored pattern per record with placeholders, matching the same text with any values
    // filled in.
    QList<QRegularExpression> pTemplates;
};

void TestGermanWindows::initTestCase()
{
    QVERIFY(pHome.isValid());
    // The windows keep their placement in the user's documents folder: keep it in the test's.
    qputenv("HOME", pHome.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", pHome.filePath(QStringLiteral("config")).toLocal8Bit());
    // Points the all-users folder there too, so nothing the windows store lands outside the test's
    // folder.
    qputenv("ALLUSERSPROFILE", pHome.path().toLocal8Bit());
    // Created only after the variables above are set.
    pLibrary = std::make_unique<QorLib::QorApplicationScope>();

    const QString shipped = QStringLiteral(KELMORA_DEMO_LANG_FILES);
    const QString folder = pHome.filePath(QStringLiteral("files/lang_files"));
    QVERIFY(QDir().mkpath(folder));
    // Every shipped language file is copied, so rows can change the copies, such as the one made
    // unreadable, without touching the shipped files.
    const QStringList files = QDir(shipped).entryList({ QStringLiteral("*.lang") }, QDir::Files);
    QVERIFY(!files.isEmpty());
    for (const QString &file : files)
        QVERIFY(QFile::copy(shipped + QLatin1Char('/') + file, folder + QLatin1Char('/') + file));
    readgermanfiles(folder);
    QVERIFY(!pGerman.isEmpty());
    // Must come after the copies exist, since the language is started from that files folder.
    QVERIFY(startinlanguage(QStringLiteral("de"), pHome.filePath(QStringLiteral("files"))));
    QVERIFY(QDir(pHome.path()).mkpath(QStringLiteral("server")));
    QVERIFY(QDir(pHome.path()).mkpath(QStringLiteral("local")));
    QFile program(pHome.filePath(QStringLiteral("server/Kelmora.exe")));
    // Creates an empty server copy of Kelmora.exe. The file closes when program goes out of scope.
    QVERIFY(program.open(QIODevice::WriteOnly));
}

// A record's text and its items ("Programm|Datum"); a text with %1 parts is a pattern.
void TestGermanWindows::readgermanfiles(const QString &folder)
{
    // Only German files are read.
    for (const QString &file : QDir(folder).entryList({ QStringLiteral("de_*.lang") })) {
        QStringList lines;
        // A return of 0 is required, so a damaged German file stops the whole test case.
        QCOMPARE(langfiledefn::readlanglines(folder + QLatin1Char('/') + file, lines), 0);
        for (const QString &line : std::as_const(lines)) {
            // Keeps what follows the first '=', trimmed. A line without '=' gives indexOf −1 and
            // keeps the whole line.
            const QString text = line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
            pGerman.insert(text);
            for (const QString &item : text.split(QLatin1Char('|')))
                pGerman.insert(item);
            // "%1 Installationen fehlgeschlagen" splits into "" and " Installationen
            // fehlgeschlagen". Fewer than two pieces means the text has no placeholder.
            const QStringList fixed = text.split(QRegularExpression(QStringLiteral("%[1-9]")));
            if (fixed.size() < 2)
                continue;
            QStringList escaped;
            for (const QString &piece : fixed)
                escaped << QRegularExpression::escape(piece);
            // Each escaped fixed piece joined by ".*" and anchored, so "2 Installationen
            // fehlgeschlagen" matches the example above but a text with words added after it does
            // not.
            pTemplates << QRegularExpression(
                QRegularExpression::anchoredPattern(escaped.join(QStringLiteral(".*"))));
        }
    }
}

// An exact lookup in the set first, then each pattern in turn, both on the trimmed text.
bool TestGermanWindows::isgerman(const QString &text) const
{
    if (pGerman.contains(text.trimmed()))
        return true;
    for (const QRegularExpression &pattern : pTemplates) {
        if (pattern.match(text.trimmed()).hasMatch())
            return true;
    }
    return false;
}

void TestGermanWindows::everyTextIsGerman_data()
{
    // Each row shows one window over a home folder and returns the texts it collected. A row
    // returns a marker text in parentheses when it cannot get that far.
    QTest::addColumn<TShowWindow>("show");
    // Texts the window fills in at run time: they are no translations.
    QTest::addColumn<QStringList>("runtime");

    // The version and both folder settings appear inside texts the window fills in, so any text
    // containing them is excused.
    QTest::newRow("main window") << TShowWindow([](const QString &home) {
        TInstallfm window({ QStringLiteral("SERVER=") + home + QStringLiteral("/server/"),
            QStringLiteral("LOCAL=") + home + QStringLiteral("/local/") });
        window.show();
        QTest::qWait(700); // the listing after its timer
        return visibletexts(&window);
    }) << QStringList { QStringLiteral("v1.00"), QStringLiteral("/server/"),
        QStringLiteral("/local/") };

    QTest::newRow("Backups") << TShowWindow([](const QString &home) {
        TBackupsfm window(home + QStringLiteral("/local/"), QStringLiteral("Kelmora.exe"));
        window.show();
        return visibletexts(&window);
    }) << QStringList { QStringLiteral("/local/") };

    // Serverlv and its two column titles give the chart a work list. The titles are not collected,
    // because the list is not a child of the chart window.
    QTest::newRow("chart") << TShowWindow([](const QString &) {
        QTreeWidget list;
        list.setObjectName(QStringLiteral("Serverlv"));
        list.setHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Datum") });
        Kelmora::Tovchartfm window;
        window.worklistview = &list;
        window.show();
        return visibletexts(&window);
    }) << QStringList();

    QTest::newRow("popup menu") << TShowWindow([](const QString &home) {
        QWidget window;
        window.setObjectName(QStringLiteral("Installfm"));
        window.show();
        // Set before the resizer is attached.
        PopupLanguagesSwitch = true;
        TFormResizer *resizer = nullptr;
        AttachFormResizer(&window, resizer, home + QStringLiteral("/menu.ini"));
        QMenu *menu = resizer ? resizer->Popup() : nullptr;
        if (!menu)
            return QStringList { QStringLiteral("(no popup menu)") };
        resizer->AddAdditionalPopup(QStringLiteral("1"));
        // Shown at the window's centre and waited for, since a menu that is not exposed may report
        // its actions as not visible.
        menu->popup(window.geometry().center());
        if (!QTest::qWaitForWindowExposed(menu))
            return QStringList { QStringLiteral("(popup menu not shown)") };
        const QStringList texts = menutexts(menu);
        menu->hide();
        return texts;
    }) << QStringList();

    QTest::newRow("language editor") << TShowWindow([](const QString &home) {
        Kelmora::TUpdLangfm window(nullptr, home);
        window.show();
        return visibletexts(&window);
    }) << QStringList();

    // The message dialog over a window: its message, title and buttons.
    QTest::newRow("question") << TShowWindow([](const QString &home) {
        TInstallfm window({ QStringLiteral("SERVER=") + home + QStringLiteral("/server/"),
            QStringLiteral("LOCAL=") + home + QStringLiteral("/local/") });
        window.show();
        if (!QTest::qWaitForWindowActive(&window))
            return QStringList { QStringLiteral("(window not active)") };
        QStringList texts;
        auto answer = QorTest::whenModal(
            QorTest::isModal<TQorDialogFrm>(), [&texts](QWidget *modal) {
                texts = visibletexts(modal);
                static_cast<QDialog *>(modal)->done(QorLib::mrNo);
            });
        QorLib::AskYesNo(QStringLiteral("Are you sure?"), QLatin1Char('0'));
        // answer->done stays false if no dialog appeared. The marker then fails the row, since it
        // is not German.
        if (!answer->done)
            texts << QStringLiteral("(no dialog)");
        return texts;
    }) << QStringList();
}

void TestGermanWindows::everyTextIsGerman()
{
    QFETCH(TShowWindow, show);
    QFETCH(QStringList, runtime);
    QStringList english;
    // A blank text is skipped, as is any text containing a run-time value. Marker texts are not
    // German, so they appear in the failure list with their reason.
    for (const QString &text : show(pHome.path())) {
        const bool filledin = std::any_of(runtime.cbegin(), runtime.cend(),
            [&text](const QString &value) { return text.contains(value); });
        if (!text.trimmed().isEmpty() && !filledin && !isgerman(text))
            english << text;
    }
    // Lists every English text of the row at once, separated by '|'.
    QVERIFY2(english.isEmpty(), qPrintable(QStringLiteral("no German for: ") + english.join(u'|')));
}

// Texts the windows make as they work: each is shown in German, where the English would be
// "Installed Kelmora.exe", "Occurs", "Kelmora.exe: Error:Cannot reach the service at ..." and so
// on.
void TestGermanWindows::runTimeTextsAreGerman_data()
{
    QTest::addColumn<TRunTimeText>("make");
    // Compared by prefix, so a text may go on past the German that is checked.
    QTest::addColumn<QString>("shown"); // what the text begins with

    // The server has only Kelmora.exe, so these installs succeed and the status names it.
    QTest::newRow("status line after an install") << TRunTimeText([](const QString &home) {
        return installstatus(home, { QStringLiteral("Kelmora.exe") });
    }) << QStringLiteral("Installiert: Kelmora.exe");
    // One success and one failure give both parts joined by "; ", with the singular for the one
    // failure.
    QTest::newRow("status line after an install and a failure")
        << TRunTimeText([](const QString &home) {
               return installstatus(
                   home, { QStringLiteral("Kelmora.exe"), QStringLiteral("Gone.exe") });
           })
        << QStringLiteral("Installiert: Kelmora.exe; 1 Installation fehlgeschlagen");
    // Two failures and no success give only the count part, in the plural.
    QTest::newRow("status line after failures") << TRunTimeText([](const QString &home) {
        return installstatus(home, { QStringLiteral("Gone.exe"), QStringLiteral("Lost.exe") });
    }) << QStringLiteral("2 Installationen fehlgeschlagen");

    // The window is shown, but no install runs. langmessage is asked for the label's wording of an
    // English status text.
    QTest::newRow("helper status line") << TRunTimeText([](const QString &home) {
        QTemporaryDir local;
        auto window = shownwindow(home, local.path());
        return langmessage(window->findChild<QLabel *>(QStringLiteral("Installinglab")),
            QStringLiteral("Installing Kelmora.exe"));
    }) << QStringLiteral("Kelmora.exe wird installiert");
    QTest::newRow("web update status line") << TRunTimeText([](const QString &home) {
        QTemporaryDir local;
        auto window = shownwindow(home, local.path());
        return langmessage(window.get(), QStringLiteral("Calling Web Service 0 of 1"));
    }) << QStringLiteral("Webdienst wird aufgerufen (0 von 1)");

    // Making the chart with the first column as X gives a vertical axis whose title is expected in
    // German.
    QTest::newRow("chart's axis title") << TRunTimeText([](const QString &) {
        QTreeWidget list;
        list.setHeaderLabels({ QStringLiteral("Name") });
        new QTreeWidgetItem(&list, { QStringLiteral("Kelmora.exe") });
        Kelmora::Tovchartfm window;
        window.worklistview = &list;
        window.show();
        window.findChild<QListWidget *>(QStringLiteral("Xlb"))->setCurrentRow(0);
        window.findChild<QPushButton *>(QStringLiteral("Makebtn"))->click();
        const QList<QAbstractAxis *> axes = window.chart()->axes(Qt::Vertical);
        return axes.isEmpty() ? QStringLiteral("(no axis)") : axes.constFirst()->titleText();
    }) << QStringLiteral("Anzahl");

    QTest::newRow("chart's X list as a screen reader names it") << TRunTimeText(
        [](const QString &) {
            QTreeWidget list;
            list.setHeaderLabels({ QStringLiteral("Name") });
            Kelmora::Tovchartfm window;
            window.worklistview = &list;
            window.show();
            return window.findChild<QListWidget *>(QStringLiteral("Xlb"))->accessibleName();
        }) << QStringLiteral("Spalte für 'X' wählen");

    // More rows than bars: the rest are summed into one bar, named as the popup's chart names it.
    QTest::newRow("chart's bar of the rest") << TRunTimeText([](const QString &) {
        QTreeWidget list;
        list.setHeaderLabels({ QStringLiteral("Name") });
        for (int i = 0; i < 30; ++i)
            new QTreeWidgetItem(&list, { QStringLiteral("Tool%1.exe").arg(i) });
        Kelmora::Tovchartfm window;
        window.worklistview = &list;
        // Routes the chart's own wording through langmessage for this window, which is how the
        // rest bar gets its German name.
        window.Wording = [&window](const QString &text) { return langmessage(&window, text); };
        window.show();
        window.findChild<QListWidget *>(QStringLiteral("Xlb"))->setCurrentRow(0);
        window.findChild<QPushButton *>(QStringLiteral("Makebtn"))->click();
        const QList<QAbstractAxis *> axes = window.chart()->axes(Qt::Horizontal);
        auto *categories
            = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes.constFirst());
        const QStringList labels = categories ? categories->categories() : QStringList();
        return labels.isEmpty() ? QStringLiteral("(no bars)") : labels.constLast();
    }) << QStringLiteral("Sonstige");
    QTest::newRow("chart's Y list as a screen reader names it") << TRunTimeText(
        [](const QString &) {
            QTreeWidget list;
            list.setHeaderLabels({ QStringLiteral("Name") });
            Kelmora::Tovchartfm window;
            window.worklistview = &list;
            window.Wording = [&window](const QString &text) { return langmessage(&window, text); };
            window.show();
            return window.findChild<QListWidget *>(QStringLiteral("ylb"))->accessibleName();
        }) << QStringLiteral("Spalte für 'Y' wählen");

    // The service cannot be reached: the check's failure names the program and the service.
    QTest::newRow("web update error")
        << TRunTimeText([](const QString &home) {
               // Port 1 on the loopback address, where the connection to the service fails.
               return webupdatemessages(
                   home, QStringLiteral("[Update]\r\nWebHost=127.0.0.1:1\r\n"));
           })
        << QStringLiteral(
               "Kelmora.exe: Fehler: Keine Verbindung zum Webdienst unter https://127.0.0.1:1/");
    QTest::newRow("web update set-up error")
        << TRunTimeText([](const QString &home) {
               // CAFile names a file that does not exist in the home folder. Only the prefix is
               // compared, so the reason that follows the last ": " is not checked.
               return webupdatemessages(home,
                   QStringLiteral("[Update]\r\nCAFile=") + home + QStringLiteral("/none.pem\r\n"));
           })
        << QStringLiteral("Die Zertifikate aus %1/none.pem (CAFile in %1/Kelmora.ini) können nicht "
                          "verwendet werden: Die Zertifikatsdatei %1/none.pem kann nicht gelesen "
                          "werden: ")
               .arg(pHome.path());

    // Collecting into a file that cannot be read leaves it alone, and says so.
    QTest::newRow("unreadable language file")
        << TRunTimeText([](const QString &home) {
               QTemporaryDir local;
               auto window = shownwindow(home, local.path());
               if (!QTest::qWaitForWindowActive(window.get()))
                   return QStringLiteral("(window not active)");
               const QString files = home + QStringLiteral("/files");
               // Removes read access from the copy of one German file for as long as unreadable
               // exists.
               TUnreadableFile unreadable(files + QStringLiteral("/lang_files/de_Backupsfm.lang"));
               // When the test can still read the file, this marker becomes a skip instead of a
               // failure.
               if (!unreadable.holds())
                   return QStringLiteral("(the file stays readable here)");
               return answermessages([&files] {
                   // Collecting into the unreadable file raises a message, which answermessages
                   // records and answers.
                   langmessdefn collect;
                   collect.init(
                       nullptr, files, QStringLiteral("Backupsfm"), QStringLiteral("de"), true);
                   collect.done();
               }).join(u'|');
           })
        << QStringLiteral(
               "Die Sprachdatei %1/files/lang_files/de_Backupsfm.lang kann nicht gelesen "
               "werden (Zugriff verweigert); sie bleibt unverändert.")
               .arg(pHome.path());
}

void TestGermanWindows::runTimeTextsAreGerman()
{
    QFETCH(TRunTimeText, make);
    QFETCH(QString, shown);
    const QString text = make(pHome.path());
    // Only the unreadable-file row returns this marker, on machines that ignore the removed
    // rights.
    if (text == QLatin1String("(the file stays readable here)"))
        QSKIP("this machine lets the test read a file without rights");
    // Prints the text actually shown when it does not start with the expected German.
    QVERIFY2(text.startsWith(shown), qPrintable(text));
}

// A full QApplication, since the rows show real windows, menus and dialogs.
QTEST_MAIN(TestGermanWindows)
#include "tst_germanwindows.moc"
