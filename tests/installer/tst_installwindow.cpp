// The installer window in-process: the server list, its filter and links, the install list, and
// installs of the highlighted entries.
#include "installerparams.h"
#include "installfixtures.h"
#include "kelmorainstallu.h"
#include "qorapplication.h"
#include "qortestmodal.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

using namespace InstallFixtures;

namespace {

QStringList captions(const QTreeWidget *lv, int column = 0)
{
    QStringList texts;
    for (int i = 0; i < lv->topLevelItemCount(); ++i)
        texts.append(lv->topLevelItem(i)->text(column));
    return texts;
}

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
    for (const QLabel *label : modal->findChildren<QLabel *>())
        texts.append(label->text());
    return texts.join(QLatin1Char('\n'));
}

void clicklink(QWidget *window, const char *name)
{
    auto *link = window->findChild<QLabel *>(QLatin1String(name));
    QVERIFY(link);
    QTest::mouseClick(link, Qt::LeftButton);
}

void clickheader(QTreeWidget *lv, int column)
{
    QHeaderView *header = lv->header();
    const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
    // Spaced out, so that two clicks in a row are not taken for a double click.
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {}, at, QApplication::doubleClickInterval() + 10);
}

} // namespace

class TestInstallWindow : public QObject
{
    Q_OBJECT

private Q_SLOTS:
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
    void unattendedMissingServerFolderStaysOpen();
    void unattendedRefusedNameWarnsAndCloses();
    void controlsFollowWindowSizeAndPlacementIsSaved();

private:
    TInstallfm *openwindow(const QStringList &extra = {});
    template <class T> T *control(const char *name) const
    {
        return pWindow->findChild<T *>(QLatin1String(name));
    }
    QString server() const { return slash(pDir->path() + QStringLiteral("/server")); }
    QString local() const { return slash(pDir->path() + QStringLiteral("/local")); }

    QTemporaryDir pHome;
    std::unique_ptr<QorLib::QorApplicationScope> pLibrary;
    std::unique_ptr<QTemporaryDir> pDir;
    std::unique_ptr<TInstallfm> pWindow;
};

void TestInstallWindow::initTestCase()
{
    QVERIFY(pHome.isValid());
    // The window keeps its placement in the user's documents folder: keep it in the test's.
    qputenv("HOME", pHome.path().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", pHome.filePath(QStringLiteral("config")).toLocal8Bit());
    qputenv("ALLUSERSPROFILE", pHome.path().toLocal8Bit());
    pLibrary = std::make_unique<QorLib::QorApplicationScope>();
}

void TestInstallWindow::init()
{
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(QDir(pDir->path()).mkpath(QStringLiteral("server")));
    QVERIFY(QDir(pDir->path()).mkpath(QStringLiteral("local")));
    const char *files[] = { "Kelmora.dll", "Kelmora.exe", "abcTool.exe", "grid.ocx", "xABCx.dll",
        "notes.txt", ".hidden.exe" };
    int age = 100;
    for (const char *name : files)
        QVERIFY(writeprogram(server() + QLatin1String(name), name, age += 100));
    QVERIFY(QDir(server()).mkdir(QStringLiteral("folder.exe")));
}

void TestInstallWindow::cleanup()
{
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
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    QCOMPARE(captions(serverlv),
        QStringList({ QStringLiteral("abcTool.exe"), QStringLiteral("Kelmora.exe"),
            QStringLiteral("grid.ocx"), QStringLiteral("Kelmora.dll"),
            QStringLiteral("xABCx.dll") }));
    for (const QString &date : captions(serverlv, 1))
        QVERIFY(!date.isEmpty());
    QCOMPARE(ticked(serverlv), QStringList());
    QCOMPARE(serverlv->topLevelItem(0)->checkState(0), Qt::Unchecked);
    QVERIFY(control<QPushButton>("Installbtn")->isEnabled());
    QCOMPARE(control<QLabel>("VersionLab")->text(), QStringLiteral("v1.00"));
    QCOMPARE(control<QLabel>("Serverfolderlab")->text(), server());
    QCOMPARE(control<QLabel>("Localfolderlab")->text(), local());
    QCOMPARE(control<QLabel>("Installinglab")->text(), QString());
    QVERIFY(!control<QLabel>("Autolab")->isVisible());
    QCOMPARE(pWindow->windowTitle(), QStringLiteral("Install New Software  "));
}

void TestInstallWindow::usesSettingsFileFolder()
{
    const QString folder = pDir->path() + QStringLiteral("/server");
    QVERIFY(writefile(pHome.filePath(QStringLiteral("KelmoraStart.ini")),
        "[Config]\r\nFolder=" + folder.toLocal8Bit() + "\r\n"));
    pWindow = std::make_unique<TInstallfm>(QStringList { QStringLiteral("LOCAL=") + local() });
    pWindow->show();
    QFile::remove(pHome.filePath(QStringLiteral("KelmoraStart.ini")));
    QCOMPARE(control<QLabel>("Serverfolderlab")->text(), folder + QLatin1Char('/'));
    QTRY_COMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 5);
}

void TestInstallWindow::filterAndRefresh_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("any letter case") << QStringLiteral(
        "abc") << QStringList { QStringLiteral("abcTool.exe"), QStringLiteral("xABCx.dll") };
    QTest::newRow("blanks around")
        << QStringLiteral("  grid ") << QStringList { QStringLiteral("grid.ocx") };
    QTest::newRow("extension") << QStringLiteral(
        ".DLL") << QStringList { QStringLiteral("Kelmora.dll"), QStringLiteral("xABCx.dll") };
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
    QTest::keyClicks(filter, typed);
    QCOMPARE(captions(serverlv), shown);
    clicklink(pWindow.get(), "RefreshLnk");
    QCOMPARE(serverlv->topLevelItemCount(), 5);
    QCOMPARE(filter->text(), typed);
}

void TestInstallWindow::selectAllAndInvert()
{
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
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
    serverlv->topLevelItem(2)->setCheckState(0, Qt::Checked);
    serverlv->topLevelItem(0)->setCheckState(0, Qt::Checked);
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    const QStringList once { QStringLiteral("abcTool.exe"), QStringLiteral("grid.ocx") };
    QCOMPARE(captions(locallv), once + once);
    QCOMPARE(locallv->topLevelItem(1)->text(1), serverlv->topLevelItem(2)->text(1));
    QCOMPARE(ticked(serverlv), once);
    QVERIFY(!locallv->topLevelItem(0)->data(0, Qt::CheckStateRole).isValid());
}

void TestInstallWindow::deleteAsks_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QStringList>("left");
    const QStringList all { QStringLiteral("abcTool.exe"), QStringLiteral("Kelmora.exe"),
        QStringLiteral("grid.ocx"), QStringLiteral("Kelmora.dll"), QStringLiteral("xABCx.dll") };
    QTest::newRow("No keeps the list") << QStringLiteral("No") << all;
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
    for (int row : { 0, 2, 4 })
        locallv->topLevelItem(row)->setSelected(true);
    QString question;
    auto reply = QorTest::clickWhenModal(
        answer, [&question](QWidget *modal) { question = modaltexts(modal); });
    clicklink(pWindow.get(), "DeleteLnk");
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
    locallv->topLevelItem(1)->setSelected(true);
    locallv->topLevelItem(4)->setSelected(true);
    QVERIFY(writefile(local() + QStringLiteral("Kelmora.exe"), "old"));

    QTest::mouseClick(control<QPushButton>("Installbtn"), Qt::LeftButton);
    QCOMPARE(allnames(local()),
        QStringList({ QStringLiteral("Kelmora.exe"), QStringLiteral("Kelmora.exe.X01"),
            QStringLiteral("xABCx.dll") }));
    QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), QByteArray("Kelmora.exe"));
    QCOMPARE(
        backups(local(), QStringLiteral("Kelmora.exe")), QStringList { QStringLiteral("01=old") });
    // The server list is read again (ticks gone); the install list stays with its highlights.
    QCOMPARE(ticked(serverlv), QStringList());
    QCOMPARE(locallv->topLevelItemCount(), 5);
    QCOMPARE(locallv->selectedItems().size(), 2);
    QVERIFY(control<QPushButton>("Installbtn")->isEnabled());
    QVERIFY(control<QProgressBar>("ProgressBar1")->isHidden());
    QCOMPARE(control<QLabel>("Installinglab")->text(), QString());
}

void TestInstallWindow::progressBarRunsThroughEveryEntry()
{
    openwindow();
    auto *locallv = control<QTreeWidget>("Locallv");
    QTRY_COMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 5);
    clicklink(pWindow.get(), "SelectAllLnk");
    QTest::mouseClick(control<QPushButton>("Addbtn"), Qt::LeftButton);
    locallv->clearSelection();
    auto *progress = control<QProgressBar>("ProgressBar1");
    QList<int> seen;
    int maximum = -1;
    bool shown = false;
    progress->setValue(3); // left over from an earlier run
    connect(progress, &QProgressBar::valueChanged, this, [&](int value) {
        seen.append(value);
        maximum = progress->maximum();
        shown = progress->isVisible();
    });
    QTest::mouseClick(control<QPushButton>("Installbtn"), Qt::LeftButton);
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
    locallv->topLevelItem(0)->setSelected(true);
    locallv->topLevelItem(1)->setSelected(true);
    QVERIFY(QFile::remove(server() + QStringLiteral("abcTool.exe")));
    QString warning;
    auto reply = QorTest::clickWhenModal(
        QStringLiteral("OK"), [&warning](QWidget *modal) { warning = modaltexts(modal); });
    QTest::mouseClick(control<QPushButton>("Installbtn"), Qt::LeftButton);
    QVERIFY(reply->done);
    QVERIFY2(warning.contains(QStringLiteral("Install error code:2")), qPrintable(warning));
    QCOMPARE(allnames(local()), QStringList { QStringLiteral("Kelmora.exe") });
    QCOMPARE(pWindow->ExitCode(), 0);
}

void TestInstallWindow::sortingTwiceReverses()
{
    openwindow();
    auto *serverlv = control<QTreeWidget>("Serverlv");
    QTRY_COMPARE(serverlv->topLevelItemCount(), 5);
    QStringList ascending = captions(serverlv);
    std::sort(ascending.begin(), ascending.end(),
        [](const QString &a, const QString &b) { return QString::localeAwareCompare(a, b) < 0; });
    QStringList descending = ascending;
    std::reverse(descending.begin(), descending.end());
    clickheader(serverlv, 0);
    QCOMPARE(captions(serverlv), descending);
    clickheader(serverlv, 0);
    QCOMPARE(captions(serverlv), ascending);
}

// The launcher waits for the user to read the warning; the exit code tells a script.
void TestInstallWindow::unattendedMissingServerFolderStaysOpen()
{
    const QString missing = pDir->path() + QStringLiteral("/nowhere/");
    QString warning;
    auto reply = QorTest::clickWhenModal(
        QStringLiteral("OK"), [&warning](QWidget *modal) { warning = modaltexts(modal); });
    pWindow = std::make_unique<TInstallfm>(QStringList { QStringLiteral("Install=Kelmora.exe"),
        QStringLiteral("SERVER=") + missing, QStringLiteral("LOCAL=") + local() });
    pWindow->show();
    QTRY_VERIFY(reply->done);
    QVERIFY2(
        warning.contains(QStringLiteral("Missing server folder ") + missing), qPrintable(warning));
    QTest::qWait(700);
    QVERIFY(pWindow->isVisible());
    QCOMPARE(control<QTreeWidget>("Serverlv")->topLevelItemCount(), 0);
    QVERIFY(!control<QPushButton>("Installbtn")->isEnabled());
    QCOMPARE(pWindow->ExitCode(), int(Kelmora::ExitFolderMissing));
}

void TestInstallWindow::unattendedRefusedNameWarnsAndCloses()
{
    QVERIFY(writeprogram(pDir->path() + QStringLiteral("/evil.exe"), "evil"));
    QString warning;
    auto reply = QorTest::clickWhenModal(
        QStringLiteral("OK"), [&warning](QWidget *modal) { warning = modaltexts(modal); });
    openwindow({ QStringLiteral("Install=../evil.exe") });
    QTRY_VERIFY(reply->done);
    QVERIFY2(warning.contains(QStringLiteral("../evil.exe")), qPrintable(warning));
    QTRY_VERIFY(!pWindow->isVisible());
    QCOMPARE(control<QLabel>("Autolab")->text(), QStringLiteral("../evil.exe"));
    QCOMPARE(allnames(local()), QStringList());
    QCOMPARE(pWindow->ExitCode(), int(Kelmora::ExitRefused));
}

void TestInstallWindow::controlsFollowWindowSizeAndPlacementIsSaved()
{
    openwindow();
    QVERIFY(QTest::qWaitForWindowActive(pWindow.get()));
    auto *serverlv = control<QTreeWidget>("Serverlv");
    const QRect before = serverlv->geometry();
    pWindow->resize(pWindow->width() * 2, pWindow->height());
    QTRY_VERIFY(serverlv->width() > before.width() * 3 / 2);
    QCOMPARE(serverlv->height(), before.height());
    pWindow->close();
    const QStringList saved = QDir(pHome.path() + QStringLiteral("/Documents/Corvane"))
                                  .entryList({ QStringLiteral("*defaults.ini") });
    QCOMPARE(saved.size(), 1);
    const QByteArray settings
        = readfile(pHome.path() + QStringLiteral("/Documents/Corvane/") + saved.constFirst());
    QVERIFY2(
        settings.contains("[Installfm]") && settings.contains("LastWidth="), settings.constData());
}

QTEST_MAIN(TestInstallWindow)
#include "tst_installwindow.moc"
