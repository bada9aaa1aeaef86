// The window settings file: default placement, restoring and saving placement, fonts, column
// widths and pages, and the revert request.

#include "common/lib/platform/qoriniprofile.h"
#include "installer/resizer/formsettings.h"
#include "installer/resizer/resizerkinds.h"
#include "testform.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestForm;
using QorLib::TQorIniFile;
using ResizerKinds::fontpoints;

namespace {

// The work area is the screen minus 40 pixels at the bottom; the loadsPlacement rows clamp
// placement against this 1920x1040 area.
const TScreenArea kScreen{QRect(0, 0, 1920, 1040), QRect(0, 0, 1920, 1080)};

bool writefile(const QString &name, const QString &text)
{
    QFile file(name);
    // An empty text writes zero bytes, which equals its size, so the "nothing saved" row still
    // gets an empty file.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        && file.write(text.toLatin1()) == text.size();
}

QString key(const char *name)
{
    return QString::fromLatin1(name);
}

} // namespace

class TestFormSettings : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void defaultPlacement_data();
    void defaultPlacement();
    void loadsPlacement_data();
    void loadsPlacement();
    void maximisedAtLastClose();
    void fixedSizeWindowKeepsItsPlace();
    void savesPlacementColumnsAndPages();
    void maximisedCloseWritesOnlyMax();
    void revertRequestLeavesDefaults();
    void columnWidthsAndPagesComeBack();
    void fontSectionsComeBack();
    void fontColorAloneIsApplied();
    void plainControlsFollowTheFormFont();
    void unwritableFileSavesNothing();
    void settingsFileLivesInTheDataFolder();

private:
    // Each test builds its own temporary directory in init, so no settings file carries over
    // between tests.
    QString settingsfile() const { return pDir->filePath(QStringLiteral("Testdefaults.ini")); }
    std::unique_ptr<QTemporaryDir> pDir;
};

void TestFormSettings::init()
{
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
}

void TestFormSettings::defaultPlacement_data()
{
    QTest::addColumn<QRect>("workArea");
    QTest::addColumn<QSize>("form");
    QTest::addColumn<QRect>("expected");

    // The window keeps its shape: 800x480 grows 1.44 times to 1152x691 and is centred, with (1920
    // - 1152) / 2 = 384.
    QTest::newRow("1920 x 1040, 800 x 480") << QRect(0, 0, 1920, 1040) << QSize(800, 480)
                                            << QRect(384, 174, 1152, 691);
    QTest::newRow("narrow form grows at most 1.33 times")
        << QRect(0, 0, 1920, 1040) << QSize(500, 300) << QRect(628, 320, 665, 399);
    QTest::newRow("large form shrinks into 90 %")
        << QRect(0, 0, 1920, 1040) << QSize(1600, 1200) << QRect(384, 88, 1152, 864);
    // On a 1024x768 area the width is 922, about 90 % of 1024, and the height 553 keeps the
    // 800:480 shape.
    QTest::newRow("small screen") << QRect(0, 0, 1024, 768) << QSize(800, 480)
                                  << QRect(51, 108, 922, 553);
    // Here the height is what limits the size: 655 is about 90 % of 728, and the width 873 keeps
    // the 800:600 shape.
    QTest::newRow("wide but low screen keeps the window on it")
        << QRect(0, 0, 1366, 728) << QSize(800, 600) << QRect(246, 36, 873, 655);
    // This is the first row moved down by the area's top of 32, so y goes from 174 to 206.
    QTest::newRow("work area below a top panel")
        << QRect(0, 32, 1920, 1040) << QSize(800, 480) << QRect(384, 206, 1152, 691);
}

void TestFormSettings::defaultPlacement()
{
    QFETCH(QRect, workArea);
    QFETCH(QSize, form);
    QFETCH(QRect, expected);
    QCOMPARE(DefaultFormPlacement(workArea, form), expected);
}

void TestFormSettings::loadsPlacement_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QRect>("expected");

    // With an empty file, the result is the default placement for kScreen's work area, the same as
    // the first defaultPlacement row.
    QTest::newRow("nothing saved") << "" << QRect(384, 174, 1152, 691);
    QTest::newRow("saved bounds")
        << "[Testfm]\r\nLastTop=50\r\nLastLeft=60\r\nLastHeight=500\r\nLastWidth=900\r\n"
        << QRect(60, 50, 900, 500);
    // The section and key names differ in case, and the bounds are still read; the height of 100
    // is skipped, so the form keeps its 480.
    QTest::newRow("a saved height of 100 is not applied")
        << "[testfm]\r\nlasttop=50\r\nLastLeft=60\r\nLastHeight=100\r\nLastWidth=900\r\n"
        << QRect(60, 50, 900, 480);
    // A left of 1919 would put the 900-wide window off the screen, so it is pulled back to 1920 -
    // 900 = 1020.
    QTest::newRow("left beyond the screen pulled back")
        << "[Testfm]\r\nLastTop=50\r\nLastLeft=1919\r\nLastHeight=500\r\nLastWidth=900\r\n"
        << QRect(1020, 50, 900, 500);
    // A top of 1036 is pulled back to 1040 - 500 = 540, so the window fits inside the work area.
    QTest::newRow("top below the work area pulled back")
        << "[Testfm]\r\nLastTop=1036\r\nLastLeft=60\r\nLastHeight=500\r\nLastWidth=900\r\n"
        << QRect(60, 540, 900, 500);
    // A negative top means none of the saved placement is used; the form stays at the (7, 9) and
    // 800x480 it had before loading.
    QTest::newRow("off the desktop's top left is not applied")
        << "[Testfm]\r\nLastTop=-20\r\nLastLeft=60\r\nLastHeight=500\r\nLastWidth=900\r\n"
        << QRect(7, 9, 800, 480);
}

void TestFormSettings::loadsPlacement()
{
    QFETCH(QString, saved);
    QFETCH(QRect, expected);

    QVERIFY(writefile(settingsfile(), saved));
    auto form = make();
    // A known starting position lets the rows check whether saved values were applied or ignored.
    form->move(7, 9);
    LoadFormPlacement(form.get(), kScreen, settingsfile());
    QCOMPARE(QRect(form->pos(), form->size()), expected);
    QVERIFY(!form->isMaximized());
}

void TestFormSettings::maximisedAtLastClose()
{
    QVERIFY(writefile(settingsfile(), QStringLiteral("[Testfm]\r\nMAX=1\r\n")));
    auto form = make();
    LoadFormPlacement(form.get(), kScreen, settingsfile());
    QVERIFY(form->windowState().testFlag(Qt::WindowMaximized));
}

void TestFormSettings::fixedSizeWindowKeepsItsPlace()
{
    QVERIFY(writefile(settingsfile(),
                      QStringLiteral("[Testfm]\r\nLastTop=50\r\nLastLeft=60\r\nMAX=1\r\n")));
    auto form = make();
    // A fixed size blocks both the saved position and the maximised state, and the later save
    // writes no file.
    form->setFixedSize(800, 480);
    form->move(7, 9);
    LoadFormPlacement(form.get(), kScreen, settingsfile());
    QCOMPARE(form->pos(), QPoint(7, 9));
    QVERIFY(!form->windowState().testFlag(Qt::WindowMaximized));

    QFile::remove(settingsfile());
    SaveFormSettings(form.get(), settingsfile());
    QVERIFY(!QFile::exists(settingsfile()));
}

void TestFormSettings::savesPlacementColumnsAndPages()
{
    auto form = make();
    form->move(60, 50);
    form->resize(900, 500);
    auto *lv = named<QTreeWidget>(form.get(), "Datalv");
    // The saved value for column 0 below is 5000, not the 190-pixel width set here.
    lv->setColumnWidth(0, 190);
    named<QTabWidget>(form.get(), "Pagespgc")->setCurrentIndex(2);
    SaveFormSettings(form.get(), settingsfile());

    const TQorIniFile ini(settingsfile());
    QCOMPARE(ini.ReadInteger(key("Testfm"), key("LastTop"), -1), 50);
    QCOMPARE(ini.ReadInteger(key("Testfm"), key("LastLeft"), -1), 60);
    QCOMPARE(ini.ReadInteger(key("Testfm"), key("LastHeight"), -1), 500);
    QCOMPARE(ini.ReadInteger(key("Testfm"), key("LastWidth"), -1), 900);
    // MAX is read as the string "0", which shows the window was not maximised when it was saved.
    QCOMPARE(ini.ReadString(key("Testfm"), key("MAX"), QString()), key("0"));
    QCOMPARE(ini.ReadInteger(key("Testfm_Datalv"), key("LV0"), -1), 5000);
    QCOMPARE(ini.ReadInteger(key("Testfm_Pagespgc"), key("PGC"), -1), 2);
    QVERIFY(ini.ValueExists(key("Testfm_Gridsg"), key("SG0")));
    // Fonts that were never changed write no font keys, for the list or for the form.
    QVERIFY(!ini.ValueExists(key("Testfm_Datalv"), key("LVFontSize")));
    QVERIFY(!ini.ValueExists(key("Testfm"), key("FontSize")));
}

void TestFormSettings::maximisedCloseWritesOnlyMax()
{
    const QString saved = QStringLiteral(
        "[Testfm]\r\nLastTop=50\r\nLastLeft=60\r\nLastHeight=500\r\nLastWidth=900\r\nMAX=0\r\n");
    QVERIFY(writefile(settingsfile(), saved));
    auto form = make();
    form->move(3, 4);
    // Closing while maximised only changes MAX; the bounds saved earlier are kept instead of being
    // replaced by the maximised window's position.
    form->setWindowState(Qt::WindowMaximized);
    SaveFormSettings(form.get(), settingsfile());

    const TQorIniFile ini(settingsfile());
    QCOMPARE(ini.ReadString(key("Testfm"), key("MAX"), QString()), key("1"));
    QCOMPARE(ini.ReadInteger(key("Testfm"), key("LastTop"), -1), 50);
    QCOMPARE(ini.ReadInteger(key("Testfm"), key("LastLeft"), -1), 60);
    QCOMPARE(ini.ReadInteger(key("Testfm"), key("LastHeight"), -1), 500);
    QCOMPARE(ini.ReadInteger(key("Testfm"), key("LastWidth"), -1), 900);
}

void TestFormSettings::revertRequestLeavesDefaults()
{
    auto form = make();
    form->move(60, 50);
    SaveFormSettings(form.get(), settingsfile());
    TQorIniFile ini(settingsfile());
    // The revert request removes the form's section and every section named after the form, and
    // leaves a Request flag under RevertTestfm.
    RequestFormRevert(form.get(), ini);
    QVERIFY(!ini.SectionExists(key("Testfm")));
    QVERIFY(ini.ReadBool(key("RevertTestfm"), key("Request"), false));
    // A list's font and columns are the window's too, and go with it.
    QVERIFY(!ini.SectionExists(key("Testfm_Datalv")));

    // The next save acts on the request: the flag is cleared and the form's section is still not
    // written, so the following load falls back to the default placement.
    SaveFormSettings(form.get(), settingsfile());
    QVERIFY(!ini.SectionExists(key("RevertTestfm")));
    QVERIFY(!ini.SectionExists(key("Testfm")));

    auto next = make();
    LoadFormPlacement(next.get(), kScreen, settingsfile());
    QCOMPARE(QRect(next->pos(), next->size()), QRect(384, 174, 1152, 691));
}

void TestFormSettings::columnWidthsAndPagesComeBack()
{
    auto form = make();
    auto *lv = named<QTreeWidget>(form.get(), "Datalv");
    lv->setColumnWidth(0, 200);
    lv->setColumnWidth(1, 101);
    // A hidden column is saved with width 0, and loading leaves that column at the width it was
    // created with.
    lv->setColumnHidden(2, true);
    auto *grid = named<QTableWidget>(form.get(), "Gridsg");
    grid->setColumnWidth(1, 150);
    named<QTabWidget>(form.get(), "Pagespgc")->setCurrentIndex(1);
    SaveFormSettings(form.get(), settingsfile());
    QCOMPARE(TQorIniFile(settingsfile()).ReadInteger(key("Testfm_Datalv"), key("LV2"), -1), 0);

    auto next = make();
    auto *nextlv = named<QTreeWidget>(next.get(), "Datalv");
    const int untouched = nextlv->columnWidth(2);
    QStringList fontSections;
    TQorIniFile ini(settingsfile());
    LoadFormLayout(next.get(), &ini, fontSections);
    QCOMPARE(nextlv->columnWidth(0), 200);
    QCOMPARE(nextlv->columnWidth(1), 101);
    QCOMPARE(nextlv->columnWidth(2), untouched);
    QCOMPARE(named<QTableWidget>(next.get(), "Gridsg")->columnWidth(1), 150);
    QCOMPARE(named<QTabWidget>(next.get(), "Pagespgc")->currentIndex(), 1);
    // No font was changed, so loading reports no font sections.
    QVERIFY(fontSections.isEmpty());
}

void TestFormSettings::fontSectionsComeBack()
{
    auto form = make();
    auto *lv = named<QTreeWidget>(form.get(), "Datalv");
    QFont serif(QStringLiteral("DejaVu Serif"), 12);
    lv->setFont(serif);
    ResizerKinds::setfontcolor(lv, QColor(255, 0, 0));
    QFont formfont = form->font();
    formfont.setPointSize(11);
    form->setFont(formfont);
    TQorIniFile ini(settingsfile());
    // The section names are passed in different letter case from the names read below, which are
    // written as the form and the form plus list name.
    SaveFormLayout(form.get(), &ini, {key("Testfm"), key("testfm_datalv")});
    QCOMPARE(ini.ReadInteger(key("Testfm_Datalv"), key("LVFontSize"), -1), 12);
    QCOMPARE(ini.ReadString(key("Testfm_Datalv"), key("LVFontName"), QString()), key("DejaVu Serif"));
    // A colour is stored as an integer; pure red is saved as 255.
    QCOMPARE(ini.ReadInteger(key("Testfm_Datalv"), key("LVFontColor"), -1), 255);
    QCOMPARE(ini.ReadInteger(key("Testfm"), key("FontSize"), -1), 11);
    // The form's colour was never set, so the form section stores the clWindowText value.
    QCOMPARE(ini.ReadInteger(key("Testfm"), key("FontColor"), -1), ResizerKinds::clWindowText);

    auto next = make();
    QStringList fontSections;
    LoadFormLayout(next.get(), &ini, fontSections);
    const auto *nextlv = named<QTreeWidget>(next.get(), "Datalv");
    QCOMPARE(fontpoints(nextlv), 12.0);
    QCOMPARE(nextlv->font().family(), key("DejaVu Serif"));
    QCOMPARE(ResizerKinds::fontcolor(nextlv), QColor(255, 0, 0));
    QCOMPARE(fontpoints(next.get()), 11.0);
    // Nameed has no font of its own, so it takes the form's 11 points when that is loaded.
    QCOMPARE(fontpoints(named<QWidget>(next.get(), "Nameed")), 11.0);
    // Only the form's section is reported, even though the list's font section was also applied.
    QCOMPARE(fontSections, QStringList{key("Testfm")});
}

void TestFormSettings::fontColorAloneIsApplied()
{
    // The colour uses the same integer form as LVFontColor above; the expected result below is
    // pure blue.
    QVERIFY(writefile(settingsfile(), QStringLiteral("[Testfm]\r\nFontColor=16711680\r\n")));
    auto form = make();
    QStringList fontSections;
    TQorIniFile ini(settingsfile());
    LoadFormLayout(form.get(), &ini, fontSections);
    QCOMPARE(ResizerKinds::fontcolor(form.get()), QColor(0, 0, 255));
    QCOMPARE(fontpoints(form.get()), 9.0);
    // A colour alone leaves the size at 9 points and does not report the section.
    QVERIFY(fontSections.isEmpty());
}

void TestFormSettings::plainControlsFollowTheFormFont()
{
    QVERIFY(writefile(settingsfile(),
                      QStringLiteral("[Testfm]\r\nFontSize=14\r\nFontName=DejaVu Serif\r\n")));
    auto form = make();
    auto *edit = named<QLineEdit>(form.get(), "Nameed");
    // An explicit font with the form's size but another family is dropped, so the edit follows the
    // form's font again.
    edit->setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
    auto *bold = named<QLabel>(form.get(), "Countlab");
    QFont boldfont = bold->font();
    boldfont.setBold(true);
    // A bold font is only partly dropped: the label keeps bold but takes the form's size and
    // family.
    bold->setFont(boldfont);

    QStringList fontSections;
    TQorIniFile ini(settingsfile());
    LoadFormLayout(form.get(), &ini, fontSections);
    QVERIFY(!edit->testAttribute(Qt::WA_SetFont));
    QCOMPARE(fontpoints(edit), 14.0);
    QCOMPARE(edit->font().family(), key("DejaVu Serif"));
    QCOMPARE(fontpoints(bold), 14.0);
    QCOMPARE(bold->font().family(), key("DejaVu Serif"));
    QVERIFY(bold->font().bold());
    QCOMPARE(fontSections, QStringList{key("Testfm")});
}

void TestFormSettings::unwritableFileSavesNothing()
{
    QVERIFY(writefile(pDir->filePath(QStringLiteral("afile")), QStringLiteral("x")));
    // The path runs through a regular file, so the settings file can never be created there.
    const QString impossible = pDir->filePath(QStringLiteral("afile/Testdefaults.ini"));
    auto form = make();
    // Failing to write is silent: the save returns, and no file appears.
    SaveFormSettings(form.get(), impossible);
    QVERIFY(!QFile::exists(impossible));
}

void TestFormSettings::settingsFileLivesInTheDataFolder()
{
    // With HOME pointing at the temporary directory and XDG_CONFIG_HOME unset, the name must sit
    // under HOME and end with the program's name followed by defaults.ini.
    qputenv("HOME", pDir->path().toLocal8Bit());
    qunsetenv("XDG_CONFIG_HOME");
    const QString name = FormSettingsFileName();
    QVERIFY2(name.startsWith(pDir->path() + QLatin1Char('/')), qPrintable(name));
    QVERIFY2(name.endsWith(QStringLiteral("/tst_formsettingsdefaults.ini")), qPrintable(name));
}

QTEST_MAIN(TestFormSettings)
#include "tst_formsettings.moc"
