// The installer window in-process: the server list, its filter and links, the install list, and
// installs of the highlighted entries.
#include "common/dialogs/qorapplication.h"
#include "common/hold/programhold.h"
#include "installer/install/installerparams.h"
#include "installer/installlists.h"
#include "installer/kelmorainstallu.h"
#include "installfixtures.h"
#include "tests/support/qortestmodal.h"

#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>
#include <QWindow>
#include <QtTest>

using namespace InstallFixtures;

namespace {

// Returns one column's text for every top-level row in display order, so sorting and filtering can
// be compared as plain lists.
QStringList captions(const QTreeWidget *lv, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        texts.append(lv->topLevelItem(i)->text(column));
    return texts;
}

// Counts only fully checked rows, by the check state in column 0; their names come in display
// order.
QStringList ticked(const QTreeWidget *lv)
{
    QStringList names;
    for (int i = 0; i < lv->topLevelItemCount(); ++i) {
        if (lv->topLevelItem(i)->checkState(0) == Qt::Checked)
            names.append(lv->topLevelItem(i)->text(0));
    }
    return names;
}

// Every text a modal message shows, to look for the message in it.
QString modaltexts(QWidget *modal)
{
    QStringList texts;
    // Buttons are not QLabels, so only the message's label text is collected.
    for (const QLabel *label : modal->findChildren<QLabel *>())
        texts.append(label->text());
    return texts.join(QLatin1Char('\n'));
}

void clicklink(QWidget *window, const char *name)
{
    // The window's links are QLabels found by object name; a missing one fails the test here.
    auto *link = window->findChild<QLabel *>(QLatin1String(name));
    QVERIFY(link);
    // With no point given, QTest clicks the label's centre.
    QTest::mouseClick(link, Qt::LeftButton);
}

void clickheader(QTreeWidget *lv, int column)
{
    QHeaderView *header = lv->header();
    // Five pixels into the column's header section and half-way down the header, so the click
    // lands on that column's section and not on its edge.
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    // Spaced out, so that two clicks in a row are not taken for a double click.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {}, at, QApplication::doubleClickInterval() + 10);
}

} // namespace

// Each slot builds a fresh installer window over a temporary server folder holding seven entries,
// five of them programs, and an empty local folder. The window is destroyed after each test so one
// test's state cannot carry into the next.
class TestInstallWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs once, before any test function, so the environment and the application scope are shared
    // by all tests.
    void initTestCase();
    void init();
    void cleanup();
    void showsServerProgramsByMask();
    void usesSettingsFileFolder();
    void filterAndRefresh_data();
    void filterAndRefresh();
    void selectAllAndInvert();
    void addCopiesTickedEntries();
    void deleteAsks_data();
    void deleteAsks();
    void installsHighlightedOnly();
    void progressBarRunsThroughEveryEntry();
    void failedInstallWarnsAndGoesOn();
    void sortingTwiceReverses();
    void installDisabledWithoutListing_data();
    void installDisabledWithoutListing();
    void dateColumnSortsByDate();
    void columnsFitTheirText();
    void sortArrowClearedOnRelisting_data();
    void sortArrowClearedOnRelisting();
    void listsLockedWhileInstalling_data();
    void listsLockedWhileInstalling();
    void unattendedMissingServerFolderEnds_data();
    void unattendedMissingServerFolderEnds();
    void unattendedRefusedNameWarnsAndCloses();
    void unattendedClosedBeforeItsTimerIsCancelled();
    void unattendedJobWaitsForListingUnderWay();
    void installSaysWhatItDid();
    void controlsFollowWindowSizeAndPlacementIsSaved();
    void smallestWindowStaysReadable();
    void listsGrowWithTheWindow();
    void backupsViewRestoresAndHolds();

private:
    // Passes SERVER= and LOCAL= words for this test's folders, plus any extra words, to the
    // window, then shows it; pWindow owns it.
    TInstallfm *openwindow(const QStringList &extra = {});
    // Looks a control up by object name; the result is null if the window has no such child.
    template <class T> T *control(const char *name) const
    {
        return pWindow->findChild<T *>(QLatin1String(name));
    }
    QString server() const { return slash(pDir->path() + QStringLiteral("/server")); }
    QString local() const { return slash(pDir->path() + QStringLiteral("/local")); }

    // Stays for the whole test case, as the home and config folders the variables point to.
    QTemporaryDir pHome;
    std::unique_ptr<QorLib::QorApplicationScope> pLibrary;
    std::unique_ptr<QTemporaryDir> pDir;
    // Declared last, so it is destroyed before the folders and the application scope declared
    // above it.
    std::unique_ptr<TInstallfm> pWindow;
};

void TestInstallWindow::initTestCase()
{
    QVERIFY(pHome.isValid());
    // The window keeps its placement in the user's documents folder: keep it in the test's.
    qputenv("HOME", pHome.path().toLocal8Bit());
    // XDG_CONFIG_HOME and ALLUSERSPROFILE are pointed into the test folder as well, so no setting
    // outside it is read or written.
    qputenv("XDG_CONFIG_HOME", pHome.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("ALLUSERSPROFILE", pHome.path().toLocal8Bit());
    // Created only after the variables are set.
    pLibrary = std::make_unique<QorLib::QorApplicationScope>();
}

void TestInstallWindow::init()
{
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(pDir->path()).mkpath(QStringLiteral("server")));
    QVERIFY(QDir(pDir->path()).mkpath(QStringLiteral("local")));
    // Five of the seven entries are programs the list should show; notes.txt has another extension
    // and .hidden.exe starts with a dot.
    const char *files[] = { "Kelmora.dll", "Kelmora.exe", "abcTool.exe", "grid.ocx", "xABCx.dll",
        "notes.txt", ".hidden.exe" };
    // Each file gets a different value for writeprogram's third argument: 200, 300 and so on up to
    // 800.
    int age = 100;
    for (const char *name : files)
        QVERIFY(writeprogram(server() + QLatin1String(name), name, age += 100));
    // A folder whose name ends in .exe, which the program list must leave out.
    QVERIFY(QDir(server()).mkdir(QStringLiteral("folder.exe")));
}

void TestInstallWindow::cleanup()
{
    // Runs after every test, so each one starts with no window open.
    pWindow.reset();
}

TInstallfm *TestInstallWindow::openwindow(const QStringList &extra)
{
    QStringList words { QStringLiteral("SERVER=") + server(), QStringLiteral("LOCAL=") + local() };
    pWindow = std::make_unique<TInstallfm>(words + extra);
    pWindow->show();
    return pWindow.get();
}

void TestInstallWindow::showsServerProgramsByMask()
{
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    // The listing need not be done when the window is first shown, so QTRY_COMPARE waits for the
    // five programs.
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    // The expected order groups the .exe files first, then the .ocx, then the .dll files.
    QCOMPARE(captions(serverlv),
        QStringList({ QStringLiteral("abcTool.exe"), QStringLiteral("Kelmora.exe"),
            QStringLiteral("grid.ocx"), QStringLiteral("Kelmora.dll"),
            QStringLiteral("xABCx.dll") }));
    for (const QString &date : captions(serverlv, 1))
        QVERIFY(!date.isEmpty());
    // Nothing is ticked, yet the rows have a check box: Unchecked rather than no check state.
    QCOMPARE(ticked(serverlv), QStringList());
    QCOMPARE(serverlv->topLevelItem(0)->checkState(0), Qt::Unchecked);
    QVERIFY(control<QPushButton>("Installbtn")->isEnabled());
    QCOMPARE(control<QLabel>("VersionLab")->text(), QStringLiteral("v1.00"));
    QCOMPARE(control<QLabel>("Serverfolderlab")->text(), server());
    QCOMPARE(control<QLabel>("Localfolderlab")->text(), local());
    QCOMPARE(control<QLabel>("Installinglab")->text(), QString());
    // Autolab stays hidden without an Install= word.
    QVERIFY(!control<QLabel>("Autolab")->isVisible());
    // Compared with its two trailing spaces.
    QCOMPARE(pWindow->windowTitle(), QStringLiteral("Install New Software  "));
}

void TestInstallWindow::usesSettingsFileFolder()
{
    // Written without a trailing slash, to show the window adds one.
    const QString folder = pDir->path() + QStringLiteral("/server");
    // A settings file in the test home with a [Config] Folder= entry and CRLF line ends stands in
    // for the SERVER= word.
    QVERIFY(writefile(pHome.filePath(QStringLiteral("KelmoraStart.ini")),
        "[Config]\r\nFolder=" + folder.toLocal8Bit() + "\r\n"));
    // Only LOCAL= is given, so the server folder can come only from the settings file.
    pWindow = std::make_unique<TInstallfm>(QStringList { QStringLiteral("LOCAL=") + local() });
    pWindow->show();
    // Removed right after the window is built, so the folder must have been read while the window
    // was being made.
    QFile::remove(pHome.filePath(QStringLiteral("KelmoraStart.ini")));
    // The folder from the file gains a trailing slash.
    QCOMPARE(control<QLabel>("Serverfolderlab")->text(), folder + QLatin1Char('/'));
    QTRY_COMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 5);
}

void TestInstallWindow::filterAndRefresh_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    // The filter ignores letter case, so "abc" also finds xABCx.dll.
    QTest::newRow("any letter case") << QStringLiteral(
        "abc") << QStringList { QStringLiteral("abcTool.exe"), QStringLiteral("xABCx.dll") };
    // Blanks around the typed text are dropped before matching.
    QTest::newRow("blanks around")
        << QStringLiteral("  grid ") << QStringList { QStringLiteral("grid.ocx") };
    // A filter on the extension keeps both .dll files.
    QTest::newRow("extension") << QStringLiteral(
        ".DLL") << QStringList { QStringLiteral("Kelmora.dll"), QStringLiteral("xABCx.dll") };
    // A filter that matches nothing leaves the list empty.
    QTest::newRow("nothing matches") << QStringLiteral("zzz") << QStringList();
}

// Every key release filters; Refresh shows all again and leaves the filter text alone.
void TestInstallWindow::filterAndRefresh()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, shown);
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    auto *filter = control<QLineEdit>("FilterEd");
    // keyClicks presses and releases each key in turn, and the list is checked right after the
    // last one, with no wait.
    QTest::keyClicks(filter, typed);
    QCOMPARE(captions(serverlv), shown);
    // Refresh lists all five again, though the filter box still holds the typed text.
    clicklink(pWindow.get(), "RefreshLnk");
    QCOMPARE(serverlv->topLevelItemCount(), 5);
    QCOMPARE(filter->text(), typed);
}

void TestInstallWindow::selectAllAndInvert()
{
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    // Select All ticks all five; unticking rows 1 and 3 and then inverting leaves exactly those
    // two ticked.
    clicklink(pWindow.get(), "SelectAllLnk");
    QCOMPARE(ticked(serverlv).size(), 5);
    serverlv->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    serverlv->topLevelItem(3)->setCheckState(0, Qt::Unchecked);
    clicklink(pWindow.get(), "InvertLnk");
    QCOMPARE(ticked(serverlv),
        QStringList({ QStringLiteral("Kelmora.exe"), QStringLiteral("Kelmora.dll") }));
}

void TestInstallWindow::addCopiesTickedEntries()
{
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    auto *locallv = control<QTreeWidget>("Locallv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    // Row 2 is ticked before row 0, yet the install list gets them in list order: abcTool.exe,
    // then grid.ocx.
    serverlv->topLevelItem(2)->setCheckState(0, Qt::Checked);
    serverlv->topLevelItem(0)->setCheckState(0, Qt::Checked);
    // A second Add appends the same entries again rather than skipping those already there.
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    const QStringList once { QStringLiteral("abcTool.exe"), QStringLiteral("grid.ocx") };
    QCOMPARE(captions(locallv), once + once);
    // The date column is copied along with the name.
    QCOMPARE(locallv->topLevelItem(1)->text(1), serverlv->topLevelItem(2)->text(1));
    // The ticks stay on the server list after Add.
    QCOMPARE(ticked(serverlv), once);
    // Install list rows have no check box: no value is set for CheckStateRole.
    QVERIFY(!locallv->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
}

void TestInstallWindow::deleteAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    const QStringList all { QStringLiteral("abcTool.exe"), QStringLiteral("Kelmora.exe"),
        QStringLiteral("grid.ocx"), QStringLiteral("Kelmora.dll"), QStringLiteral("xABCx.dll") };
    // No leaves all five entries in place.
    QTest::newRow("No keeps the list") << QStringLiteral("No") << all;
    // Rows 0, 2 and 4, the last row among them, are removed; rows 1 and 3 remain.
    QTest::newRow("Yes removes the highlighted, the last too") << QStringLiteral(
        "Yes") << QStringList { QStringLiteral("Kelmora.exe"), QStringLiteral("Kelmora.dll") };
}

void TestInstallWindow::deleteAsks()
{
    QFETCH(QString, answer);
    QFETCH(QStringList, left);
    openwindow();
    auto *locallv = control<QTreeWidget>("Locallv");
    QTRY_COMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 5);
    clicklink(pWindow.get(), "SelectAllLnk");
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    // Row 4 is the last row, so deleting it checks that the list's end is handled too.
    for (int row : { 0, 2, 4 })
        locallv->topLevelItem(row)->setSelected(true);
    QString question;
    // Set up before the click, as the question is modal and holds the click until it is answered;
    // the lambda keeps the question's text.
    auto reply = QorTest::clickWhenModal(
        answer, [&question](QWidget *modal) { question = modaltexts(modal); });
    clicklink(pWindow.get(), "DeleteLnk");
    // The question was shown and answered.
    QVERIFY(reply->done);
    QVERIFY2(question.contains(QStringLiteral("Are you sure?")), qPrintable(question));
    QCOMPARE(captions(locallv), left);
}

void TestInstallWindow::installsHighlightedOnly()
{
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    auto *locallv = control<QTreeWidget>("Locallv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    clicklink(pWindow.get(), "SelectAllLnk");
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    // Rows 1 and 4 hold Kelmora.exe and xABCx.dll.
    locallv->topLevelItem(1)->setSelected(true);
    locallv->topLevelItem(4)->setSelected(true);
    // A local copy already in place, so this install must back it up as .X01.
    QVERIFY(writefile(local() + QStringLiteral("Kelmora.exe"), "old"));

    QTest::mouseClick(control<QPushButton>("Installbtn"), Qt::LeftButton);
    // Only the two highlighted entries reached the local folder; the other three were not
    // installed.
    QCOMPARE(allnames(local()),
        QStringList({ QStringLiteral("Kelmora.exe"), QStringLiteral("Kelmora.exe.X01"),
            QStringLiteral("xABCx.dll") }));
    // writeprogram was given each file's name as its content, so these bytes come from the server
    // copy.
    QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), QByteArray("Kelmora.exe"));
    QCOMPARE(
        backups(local(), QStringLiteral("Kelmora.exe")), QStringList { QStringLiteral("01=old") });
    // The server list is read again (ticks gone); the install list stays with its highlights.
    QCOMPARE(ticked(serverlv), QStringList());
    QCOMPARE(locallv->topLevelItemCount(), 5);
    QCOMPARE(locallv->selectedItems().size(), 2);
    // Once the install is over, the button is enabled and the progress bar hidden again.
    QVERIFY(control<QPushButton>("Installbtn")->isEnabled());
    QVERIFY(control<QProgressBar>("ProgressBar1")->isHidden());
    QCOMPARE(control<QLabel>("Installinglab")->text(), QStringLiteral("Installed Kelmora.exe, xABCx.dll"));
    // Said whole: the label was fitted while it was empty.
    QVERIFY(control<QLabel>("Installinglab")->width() >= control<QLabel>("Installinglab")->sizeHint().width());
}

void TestInstallWindow::progressBarRunsThroughEveryEntry()
{
    openwindow();
    auto *locallv = control<QTreeWidget>("Locallv");
    QTRY_COMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 5);
    clicklink(pWindow.get(), "SelectAllLnk");
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    // With nothing highlighted, the walk goes through all five entries and installs none, as the
    // empty local folder shows.
    locallv->clearSelection();
    auto *progress = control<QProgressBar>("ProgressBar1");
    QList<int> seen;
    int maximum = -1;
    bool shown = false;
    // Preset so that a reset to 0 at the start shows up: QProgressBar emits valueChanged only when
    // the value changes.
    progress->setValue(3); // left over from an earlier run
    // Records each value together with the bar's maximum and visibility at that moment.
    connect(progress, &QProgressBar::valueChanged, this, [&](int value) {
        seen.append(value);
        maximum = progress->maximum();
        shown = progress->isVisible();
    });
    QTest::mouseClick(control<QPushButton>("Installbtn"), Qt::LeftButton);
    // Five entries give a maximum of 4 and the values 0 to 4, one per entry, with the bar visible
    // while it runs.
    QCOMPARE(maximum, 4);
    QVERIFY(shown);
    QCOMPARE(seen, QList<int>({ 0, 1, 2, 3, 4 }));
    QCOMPARE(allnames(local()), QStringList());
    QVERIFY(progress->isHidden());
}

void TestInstallWindow::failedInstallWarnsAndGoesOn()
{
    openwindow();
    auto *locallv = control<QTreeWidget>("Locallv");
    QTRY_COMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 5);
    clicklink(pWindow.get(), "SelectAllLnk");
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    // Rows 0 and 1 are abcTool.exe, whose server file is removed here, and Kelmora.exe.
    locallv->topLevelItem(0)->setSelected(true);
    locallv->topLevelItem(1)->setSelected(true);
    QVERIFY(QFile::remove(server() + QStringLiteral("abcTool.exe")));
    QString warning;
    // The failure's warning is modal; OK answers it and its text is kept.
    auto reply = QorTest::clickWhenModal(
        QStringLiteral("OK"), [&warning](QWidget *modal) { warning = modaltexts(modal); });
    QTest::mouseClick(control<QPushButton>("Installbtn"), Qt::LeftButton);
    QVERIFY(reply->done);
    // Error code 2 is the one installprogram gives for a missing server file.
    QVERIFY2(warning.contains(QStringLiteral("Install error code:2")), qPrintable(warning));
    // After the warning, the walk went on and installed the second entry.
    QCOMPARE(allnames(local()), QStringList { QStringLiteral("Kelmora.exe") });
    // The failure warned but left the window's exit code at 0.
    QCOMPARE(pWindow->ExitCode(), 0);
}

void TestInstallWindow::installDisabledWithoutListing_data()
{
    QTest::addColumn<bool>("missingServer");
    QTest::newRow("before the first listing") << false;
    QTest::newRow("missing server folder") << true;
}

void TestInstallWindow::installDisabledWithoutListing()
{
    QFETCH(bool, missingServer);
    // Ready before the window exists, so the missing-folder warning shown while it starts is
    // answered.
    auto reply = QorTest::clickWhenModal(QStringLiteral("OK"));
    if (missingServer)
        QVERIFY(QDir(server()).removeRecursively());
    openwindow();
    auto *install = control<QPushButton>("Installbtn");
    // Disabled right after the window is made, before the listing has run.
    QVERIFY(!install->isEnabled());
    if (!missingServer) {
        QTRY_COMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 5);
        QVERIFY(install->isEnabled());
        // No modal is expected in this row, so the waiting answer is called off.
        reply->cancelled = true;
        return;
    }
    QTRY_VERIFY(reply->done);
    // Waits a while longer before checking, so a later timer could have enabled the button had it
    // been going to.
    QTest::qWait(700);
    QVERIFY(!install->isEnabled());
}

// The dates are read back as dates, also in the C locale, where the system's own date form names
// the month and sorted as text (1 Jan, 15 Jan, 22 Jan, 8 Jan).
void TestInstallWindow::dateColumnSortsByDate()
{
    const QList<QPair<const char *, QDateTime>> files {
        { "abcTool.exe", QDateTime(QDate(2026, 1, 22), QTime(10, 0)) },
        { "Kelmora.exe", QDateTime(QDate(2026, 1, 8), QTime(21, 5, 9)) },
        { "grid.ocx", QDateTime(QDate(2026, 1, 15), QTime(7, 30)) },
        { "Kelmora.dll", QDateTime(QDate(2026, 1, 1), QTime(23, 59)) },
        { "xABCx.dll", QDateTime(QDate(2025, 12, 9), QTime(12, 0)) },
    };
    // Each file is opened only to set its modification time and is closed as it goes out of scope.
    for (const auto &[name, when] : files) {
        QFile file(server() + QLatin1String(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(when, QFileDevice::FileModificationTime));
    }
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    // Two digits, a non-digit, two digits, a non-digit, four digits and a time: a numeric date
    // with no month name.
    static const QRegularExpression numeric(
        QStringLiteral("^\\d\\d\\D\\d\\d\\D\\d{4} \\d\\d:\\d\\d:\\d\\d$"));
    for (const QString &date : captions(serverlv, 1))
        QVERIFY2(numeric.match(date).hasMatch(), qPrintable(date));
    const QStringList newestFirst { QStringLiteral("abcTool.exe"), QStringLiteral("grid.ocx"),
        QStringLiteral("Kelmora.exe"), QStringLiteral("Kelmora.dll"), QStringLiteral("xABCx.dll") };
    QStringList oldestFirst = newestFirst;
    std::reverse(oldestFirst.begin(), oldestFirst.end());
    // The first click on Date sorts newest first and the second oldest first.
    clickheader(serverlv, 1);
    QCOMPARE(captions(serverlv), newestFirst);
    clickheader(serverlv, 1);
    QCOMPARE(captions(serverlv), oldestFirst);
}

// Name takes the width the list has left; Date shows its whole text.
void TestInstallWindow::columnsFitTheirText()
{
    openwindow();
    // Waits until the window is exposed, so column widths come from its real size.
    QVERIFY(QTest::qWaitForWindowExposed(pWindow.get()));
    auto *serverlv = control<QTreeWidget>("Serverlv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    // Short pause so the column fitting after the listing has run before widths are measured.
    QTest::qWait(50);
    const QFontMetrics metrics(serverlv->font());
    for (const QString &date : captions(serverlv, 1))
        QVERIFY2(metrics.horizontalAdvance(date) < serverlv->columnWidth(1), qPrintable(date));
    // Name and Date together fill the viewport exactly, with no gap and no scroll.
    QCOMPARE(serverlv->columnWidth(0) + serverlv->columnWidth(1), serverlv->viewport()->width());
}

void TestInstallWindow::sortArrowClearedOnRelisting_data()
{
    QTest::addColumn<QString>("relisting");
    QTest::newRow("Refresh") << QStringLiteral("refresh");
    QTest::newRow("filter typed") << QStringLiteral("filter");
    QTest::newRow("install") << QStringLiteral("install");
}

void TestInstallWindow::sortArrowClearedOnRelisting()
{
    QFETCH(QString, relisting);
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    // A click on the Name header sorts the list and shows the sort arrow.
    clickheader(serverlv, 0);
    QVERIFY(serverlv->header()->isSortIndicatorShown());
    // Refresh, a typed filter key and an install each list the server folder again.
    if (relisting == QLatin1String("refresh"))
        clicklink(pWindow.get(), "RefreshLnk");
    else if (relisting == QLatin1String("filter"))
        QTest::keyClicks(control<QLineEdit>("FilterEd"), QStringLiteral("a"));
    else
        QTest::mouseClick(control<QPushButton>("Installbtn"), Qt::LeftButton);
    QVERIFY(!serverlv->header()->isSortIndicatorShown());
}

void TestInstallWindow::listsLockedWhileInstalling_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("sort the install list") << QStringLiteral("sort");
    QTest::newRow("delete highlighted entries") << QStringLiteral("delete");
    QTest::newRow("add ticked programs") << QStringLiteral("add");
    QTest::newRow("Web Update") << QStringLiteral("web update");
    QTest::newRow("close the window") << QStringLiteral("close");
}

// While an install walks the list, sorting would skip an entry and install another twice,
// deleting would drop the rest, adding would grow the list under it; a web update run at the
// walk's message pump would unlock the lists under it, and a close would free what it uses.
void TestInstallWindow::listsLockedWhileInstalling()
{
    QFETCH(QString, action);
    openwindow();
    auto *locallv = control<QTreeWidget>("Locallv");
    QTRY_COMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 5);
    clicklink(pWindow.get(), "SelectAllLnk");
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    // Every entry is highlighted, so the walk installs all five.
    locallv->selectAll();
    const QStringList listed = captions(locallv);
    // Any question or note during the install shows the lock failed.
    auto reply = QorTest::whenModal(
        [](QWidget *) { return true; },
        [](QWidget *modal) {
            if (QAbstractButton *yes = QorTest::modalButton(modal, QStringLiteral("Yes")))
                QTest::mouseClick(yes, Qt::LeftButton);
            else
                modal->close();
        });
    // Makes the action happen once, at the first change of the bar to 1, which is while the walk
    // is under way.
    bool acted = false;
    connect(control<QProgressBar>("ProgressBar1"), &QProgressBar::valueChanged, this,
        [&](int value) {
            if (value != 1 || acted)
                return;
            acted = true;
            if (action == QLatin1String("sort"))
                clickheader(locallv, 0);
            else if (action == QLatin1String("delete"))
                clicklink(pWindow.get(), "DeleteLnk");
            else if (action == QLatin1String("web update"))
                clicklink(pWindow.get(), "WebUpdateLnk");
            else if (action == QLatin1String("close"))
                pWindow->close();
            else
                QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
        });
    QTest::mouseClick(control<QPushButton>("Installbtn"), Qt::LeftButton);
    QVERIFY(acted);
    // The close was refused while the install ran.
    QVERIFY(pWindow->isVisible());
    reply->cancelled = true;
    QVERIFY(!reply->done);
    // The list is unchanged and each entry was installed once, as the sorted local folder shows.
    QCOMPARE(captions(locallv), listed);
    QStringList installed = listed;
    installed.sort();
    QCOMPARE(allnames(local()), installed);
    // Unlocked again once the install is over.
    QVERIFY(control<QPushButton>("Addbtn")->isEnabled());
    QVERIFY(control<QLabel>("DeleteLnk")->isEnabled());
    QVERIFY(control<QLabel>("WebUpdateLnk")->isEnabled());
}

void TestInstallWindow::sortingTwiceReverses()
{
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    QStringList ascending = captions(serverlv);
    // Sorted with localeAwareCompare, the expected order for the Name column.
    std::sort(ascending.begin(), ascending.end(),
        [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    clickheader(serverlv, 0);
    // The first click gives the descending order and the second the ascending order.
    QCOMPARE(captions(serverlv), descending);
    clickheader(serverlv, 0);
    QCOMPARE(captions(serverlv), ascending);
}

void TestInstallWindow::unattendedMissingServerFolderEnds_data()
{
    QTest::addColumn<bool>("quiet");
    QTest::newRow("warning answered, then the window closes") << false;
    QTest::newRow("QUIET: no message, no window") << true;
}

// A script waits for the exit code; with QUIET nothing is shown that could wait for a person.
void TestInstallWindow::unattendedMissingServerFolderEnds()
{
    QFETCH(bool, quiet);
    // A server folder that does not exist, with a trailing slash as the warning quotes it.
    const QString missing = pDir->path() + QStringLiteral("/nowhere/");
    QString warning;
    auto reply = QorTest::clickWhenModal(
        QStringLiteral("OK"), [&warning](QWidget *modal) { warning = modaltexts(modal); });
    // The Install= word makes the run unattended: the window installs and closes by itself.
    QStringList words { QStringLiteral("Install=Kelmora.exe"), QStringLiteral("SERVER=") + missing,
        QStringLiteral("LOCAL=") + local() };
    if (quiet)
        words.append(QStringLiteral("quiet"));
    pWindow = std::make_unique<TInstallfm>(words);
    pWindow->show();
    const QWindow *screen = pWindow->windowHandle();
    // With QUIET the window is never put on screen: it gets no native window, or one that is not
    // visible.
    QCOMPARE(screen && screen->isVisible(), !quiet);
    QTRY_VERIFY(!pWindow->isVisible());
    // The exit code tells a waiting script that the server folder was missing.
    QCOMPARE(pWindow->ExitCode(), int(Kelmora::ExitFolderMissing));
    QCOMPARE(reply->done, !quiet);
    reply->cancelled = true;
    if (!quiet)
        QVERIFY2(warning.contains(QStringLiteral("Missing server folder ") + missing),
            qPrintable(warning));
}

void TestInstallWindow::unattendedRefusedNameWarnsAndCloses()
{
    // A file one level above the server folder, which "../evil.exe" would reach.
    QVERIFY(writeprogram(pDir->path() + QStringLiteral("/evil.exe"), "evil"));
    QString warning;
    auto reply = QorTest::clickWhenModal(
        QStringLiteral("OK"), [&warning](QWidget *modal) { warning = modaltexts(modal); });
    openwindow({ QStringLiteral("Install=../evil.exe") });
    // Even an unattended run, without QUIET, shows the refusal as a warning that must be answered.
    QTRY_VERIFY(reply->done);
    QVERIFY2(warning.contains(QStringLiteral("../evil.exe")), qPrintable(warning));
    QTRY_VERIFY(!pWindow->isVisible());
    // Autolab shows the requested name as it was given.
    QCOMPARE(control<QLabel>("Autolab")->text(), QStringLiteral("../evil.exe"));
    // Nothing was copied into the local folder.
    QCOMPARE(allnames(local()), QStringList());
    QCOMPARE(pWindow->ExitCode(), int(Kelmora::ExitRefused));
}

// Closed before its 500 ms: nothing was installed, and a script must not read that as done.
void TestInstallWindow::unattendedClosedBeforeItsTimerIsCancelled()
{
    // With QUIET the window is never visible, yet close still stops the job.
    openwindow({ QStringLiteral("Install=Kelmora.exe"), QStringLiteral("QUIET") });
    QVERIFY(pWindow->close());
    // Waits past the job's timer, so a timer not stopped by the close would have installed by now.
    QTest::qWait(800);
    // Closed first, so the exit code reads as cancelled, not done.
    QCOMPARE(pWindow->ExitCode(), int(Kelmora::ExitCancelled));
    QCOMPARE(allnames(local()), QStringList());
}

// A key in the filter just before the job's timer: the folder is still being read when the timer
// comes, and the job must wait for it rather than find the lists locked, install nothing and
// leave its window open (a script waited for ever).
void TestInstallWindow::unattendedJobWaitsForListingUnderWay()
{
    // 40000 empty files make reading the server folder slow enough to overlap the job's timer.
    for (int i = 0; i < 40000; ++i)
        QVERIFY(QFile(server() + QStringLiteral("f%1.exe").arg(i)).open(QIODevice::WriteOnly));
    openwindow({ QStringLiteral("Install=Kelmora.exe"), QStringLiteral("QUIET") });
    const auto *timer = pWindow->findChild<QTimer *>(QStringLiteral("Timer1"));
    QVERIFY(timer && timer->isActive());
    // Waits until the job's timer has 40 ms or less to run.
    while (timer->isActive() && timer->remainingTime() > 40)
        QTest::qWait(1);
    QElapsedTimer listing;
    listing.start();
    // A key in the filter starts a new listing that is still under way when the job's timer fires.
    QTest::keyClick(control<QLineEdit>("FilterEd"), Qt::Key_K);
    // Fails when the listing ended in time for the job, since then this test would show nothing.
    QVERIFY2(listing.elapsed() > 100, "the listing was too quick to meet the job's timer");
    QTRY_VERIFY(!pWindow->isVisible());
    // The job waited for the listing, installed, closed the window and reported done.
    QCOMPARE(pWindow->ExitCode(), int(Kelmora::ExitDone));
    QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), QByteArray("Kelmora.exe"));
}

// A newer build on the server since the list was filled: the install list shows the date of the
// build now in place, and the status line what was installed.
void TestInstallWindow::installSaysWhatItDid()
{
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    auto *locallv = control<QTreeWidget>("Locallv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    serverlv->topLevelItem(1)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    QCOMPARE(captions(locallv), QStringList { QStringLiteral("Kelmora.exe") });
    // The date the install list was filled with, from before the newer build.
    const QString listed = locallv->topLevelItem(0)->text(1);
    // A newer build is written on the server after the entry was added.
    QVERIFY(writeprogram(server() + QStringLiteral("Kelmora.exe"), "newer build", 86400));
    locallv->topLevelItem(0)->setSelected(true);
    // Catches any modal so it cannot block the install; the test then expects that none appeared.
    auto reply = QorTest::clickWhenModal(QStringLiteral("OK"));
    QTest::mouseClick(control<QPushButton>("Installbtn"), Qt::LeftButton);
    reply->cancelled = true;
    QVERIFY(!reply->done);
    QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), QByteArray("newer build"));
    const QString shown = locallv->topLevelItem(0)->text(1);
    QVERIFY(shown != listed);
    // The date shown is the local copy's time put through listdatetext, the same text the listing
    // uses.
    QCOMPARE(shown, Kelmora::listdatetext(QFileInfo(local() + QStringLiteral("Kelmora.exe")).lastModified()));
    QCOMPARE(control<QLabel>("Installinglab")->text(), QStringLiteral("Installed Kelmora.exe"));
}

void TestInstallWindow::controlsFollowWindowSizeAndPlacementIsSaved()
{
    openwindow();
    // Waits until the window is active, so its first layout is done before the resize.
    QVERIFY(QTest::qWaitForWindowActive(pWindow.get()));
    auto *serverlv = control<QTreeWidget>("Serverlv");
    const QRect before = serverlv->geometry();
    pWindow->resize(pWindow->width() * 2, pWindow->height());
    // Doubling the width widens the server list by more than half, while its height stays the
    // same.
    QTRY_VERIFY(serverlv->width() > before.width() * 3 / 2);
    QCOMPARE(serverlv->height(), before.height());
    // Closing the window writes its placement into a file under the test home's Documents folder.
    pWindow->close();
    // Found by its name's ending, as only one such file is expected.
    const QStringList saved = QDir(pHome.path() + QStringLiteral("/Documents/Corvane"))
                                  .entryList({ QStringLiteral("*defaults.ini") });
    QCOMPARE(saved.size(), 1);
    const QByteArray settings
        = readfile(pHome.path() + QStringLiteral("/Documents/Corvane/") + saved.constFirst());
    QVERIFY2(
        settings.contains("[Installfm]") && settings.contains("LastWidth="), settings.constData());
}

// At its smallest the window keeps every control apart and every caption whole.
void TestInstallWindow::smallestWindowStaysReadable()
{
    openwindow();
    QVERIFY(QTest::qWaitForWindowActive(pWindow.get()));
    QTRY_COMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 5);
    // Asks for a size below what the window allows; it must keep a larger one.
    pWindow->resize(200, 120);
    QTest::qWait(50);
    QVERIFY(pWindow->width() > 200 && pWindow->height() > 120);
    // The window itself and its two group boxes are each checked for controls that leave their box
    // or overlap.
    for (const QWidget *box : { static_cast<QWidget *>(pWindow.get()),
             pWindow->findChild<QWidget *>(QStringLiteral("Localgb")),
             pWindow->findChild<QWidget *>(QStringLiteral("Newgb")) }) {
        QList<const QWidget *> shown;
        // Only direct children are compared, as a control is measured against its own parent's
        // room.
        for (const QWidget *child : box->findChildren<QWidget *>(Qt::FindDirectChildrenOnly)) {
            if (child->isVisible() && !child->isWindow())
                shown.append(child);
        }
        // Inside a group box means below its caption and off its border.
        const QRect room = box->isWindow() ? box->rect() : box->contentsRect();
        for (qsizetype i = 0; i < shown.size(); ++i) {
            QVERIFY2(room.contains(shown[i]->geometry()),
                qPrintable(shown[i]->objectName() + QStringLiteral(" leaves its box")));
            for (qsizetype j = i + 1; j < shown.size(); ++j)
                QVERIFY2(!shown[i]->geometry().intersects(shown[j]->geometry()),
                    qPrintable(shown[i]->objectName() + QStringLiteral(" overlaps ")
                        + shown[j]->objectName()));
        }
    }
    // Each visible button's text must fit with room to spare: strictly less than its width.
    for (const QPushButton *button : pWindow->findChildren<QPushButton *>()) {
        if (button->isVisible())
            QVERIFY2(button->fontMetrics().horizontalAdvance(button->text()) < button->width(),
                qPrintable(button->text()));
    }
    // Labels must show their whole text; empty labels are skipped.
    for (const QLabel *label : pWindow->findChildren<QLabel *>()) {
        if (label->isVisible() && !label->text().isEmpty())
            QVERIFY2(label->fontMetrics().horizontalAdvance(label->text()) <= label->width(),
                qPrintable(label->text()));
    }
}

// Made larger, the window's lists grow their text too (by a third of the window's growth), as
// its labels grow theirs; back at its first size every font is as it was.
void TestInstallWindow::listsGrowWithTheWindow()
{
    openwindow();
    QVERIFY(QTest::qWaitForWindowActive(pWindow.get()));
    QTRY_COMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 5);
    const QSize first = pWindow->size();
    // Reads a control's font size in points, to compare it before and after a resize.
    const auto points = [this](const char *name) { return control<QWidget>(name)->font().pointSizeF(); };
    const double list = points("Serverlv");
    const double label = points("Serverfolderlab");
    // The window becomes one and a half times wider and taller.
    pWindow->resize(first.width() * 3 / 2, first.height() * 3 / 2);
    QTRY_VERIFY(points("Serverfolderlab") > label);
    QVERIFY2(points("Serverlv") > list, qPrintable(QString::number(points("Serverlv"))));
    QVERIFY(points("Locallv") > list);
    // The lists' text grows less than the labels' text.
    QVERIFY(points("Serverlv") < points("Serverfolderlab"));
    // Back at the first size, the label and the list return exactly to their first font sizes.
    pWindow->resize(first);
    QTRY_COMPARE(points("Serverfolderlab"), label);
    QCOMPARE(points("Serverlv"), list);
}

// The Backups view lists the program's backups newest first and restores the highlighted one
// after asking; the list then shows the replaced build as 01.
void TestInstallWindow::backupsViewRestoresAndHolds()
{
    // The live build is v0, with v1 in backup 01 and v2 in backup 02.
    QVERIFY(writeprogram(local() + QStringLiteral("Kelmora.exe"), "v0", 100));
    QVERIFY(writeprogram(local() + QStringLiteral("Kelmora.exe.X01"), "v1", 1000));
    QVERIFY(writeprogram(local() + QStringLiteral("Kelmora.exe.X02"), "v2", 2000));
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    // The highlighted server entry decides which program's backups the view shows.
    serverlv->setCurrentItem(serverlv->findItems(QStringLiteral("Kelmora.exe"), Qt::MatchExactly).value(0));
    QStringList before;
    QStringList after;
    QorTest::ModalAnswerPtr yes;
    QorTest::ModalAnswerPtr ok;
    // Matched by the Backups view's object name, so other modals pass to the answers set up inside
    // it.
    auto view = QorTest::whenModal(
        [](QWidget *modal) { return modal->objectName() == QLatin1String("Backupsfm"); },
        [&](QWidget *modal) {
            auto *list = modal->findChild<QTreeWidget *>(QStringLiteral("Backupslv"));
            before = captions(list);
            // Row 1 is backup 02, the one holding v2.
            list->setCurrentItem(list->topLevelItem(1));
            // Set up before Restore is clicked, as its question and its note are modal and would
            // hold the click until answered.
            yes = QorTest::clickWhenModal(QStringLiteral("Yes"));
            ok = QorTest::clickWhenModal(QStringLiteral("OK"));
            QTest::mouseClick(QorTest::modalButton(modal, QStringLiteral("Restorebtn")), Qt::LeftButton);
            after = captions(list);
            QTest::mouseClick(QorTest::modalButton(modal, QStringLiteral("Closebtn")), Qt::LeftButton);
        });
    clicklink(pWindow.get(), "BackupsLnk");
    QTRY_VERIFY(view->done);
    QVERIFY(yes && yes->done && ok && ok->done);
    QCOMPARE(before, QStringList({ QStringLiteral("01"), QStringLiteral("02") }));
    // Still 01 and 02 after the restore: v0 fills 01 and v1 moves up to 02.
    QCOMPARE(after, QStringList({ QStringLiteral("01"), QStringLiteral("02") }));
    // The restored v2 is now the live build, and slot 02 that held it now holds v1.
    QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), QByteArray("v2"));
    QCOMPARE(backups(local(), QStringLiteral("Kelmora.exe")),
        QStringList({ QStringLiteral("01=v0"), QStringLiteral("02=v1") }));
    // The restore leaves a hold file in the local folder.
    QVERIFY(QFileInfo::exists(Kelmora::holdfilename(local())));
}

// QTEST_MAIN sets up a full widget application, which the window and its modals need.
QTEST_MAIN(TestInstallWindow)
#include "tst_installwindow.moc"
