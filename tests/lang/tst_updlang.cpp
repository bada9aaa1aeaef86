// The language editor on a real window over real files: listing and filtering, updating by the
// Index column, carrying a change to equal texts, Delete and Reset, switching language and file,
// its settings, and translating one record or the whole file against a local HTTPS endpoint.
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/qorfiles.h"
#include "installer/lang/qorlang.h"
#include "installer/langedit/updlangu.h"
#include "tst_translateserver.h"
#include "tst_unreadable.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

using namespace Kelmora;

namespace {

// Decodes through langlinesfrom, as the editor does. A file that cannot be opened gives an empty
// list, so a comparison shows the missing lines.
QStringList readlines(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? langfiledefn::langlinesfrom(f.readAll()) : QStringList();
}

// Reads each literal as UTF-8, so expected texts such as "Schließen" keep their letters.
QStringList L(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromUtf8(t);
    return list;
}

// Encodes through langbytesfrom and is true only when every byte was written.
bool writelines(const QString &file, const QStringList &lines)
{
    QFile f(file);
    const QByteArray bytes = langfiledefn::langbytesfrom(lines);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// "nounderscore=kept" has no "_", so it is not listed, but it keeps index 4, and the listed
// indexes jump from 3 to 5. "Name:" and "Name" differ only by punctuation, for the "equal texts
// follow" row.
const QStringList Sample
    = L({ "button_Closebtn=Close", "label_Namelab=Name:", "label_Titlelab=Name",
        "memo_Notesmemo=First line|Second line", "nounderscore=kept", "radio_Kindrg=Kind" });
// Fewer lines than Sample, in another order.
const QStringList German = L({ "label_Extra=Mehr", "button_Closebtn=Schließen" });

} // namespace

// Drives a TUpdLangfm with real mouse and key events over files in a temporary folder, then checks
// the file on disk, the list and the editing controls. Each test function and data row starts from
// an empty language folder (init), and cleanup closes the editor.
class TestUpdLang : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void lists_data();
    void lists();
    void updates_data();
    void updates();
    void unwritable();
    void deletes_data();
    void deletes();
    void switcheslanguage_data();
    void switcheslanguage();
    void choosesfile();
    void remembers();
    void eightbitfile_data();
    void eightbitfile();
    void unreadablefile();
    void translatesrecord_data();
    void translatesrecord();
    void translatewhilewaiting_data();
    void translatewhilewaiting();
    void bulk_data();
    void opensforwindow();
    void bulk();
    void bulkwhilewaiting_data();
    void bulkwhilewaiting();

private:
    // Opens the editor on the file Default_Testfm.lang holding `lines`.
    void openeditor(const QStringList &lines);
    // Opens the editor on Default_Testfm.lang as it is, the window active.
    void showeditor();
    // Points the editor's translations at a local endpoint that answers after a pause.
    void useserver(TTranslateServer &server);
    // Matches the control name in column 1 exactly, so "L0" would not find "L05"; null when the
    // row is filtered out or deleted.
    QTreeWidgetItem *row(const QString &name) const;
    // Clicks the centre of the row in the viewport as a user would, so the editor's own selection
    // handling runs; the test fails when the row is not listed.
    void click(const QString &name);
    // What a user does: "click:<button>", "key:Return" or "key:Escape" (to the focused
    // control), "close" (the window's close button), "row:<name>" (a click on a row),
    // "filter:<text>" (typed, then Apply Filter), "language:<code>" (typed, then Tab).
    void act(const QString &action);
    // Select all and Backspace empty the field first, so an empty code leaves it blank. Tab moves
    // the focus away, so the editor acts on the finished code.
    void typelanguage(const QString &code);
    // Each row as "name@index": column 1 is the control name and column 3 is the line's index in
    // the file, e.g. "Kindrg@5".
    QStringList listednames() const;
    // The editing area shows the selected row's text, or is hidden when no row is selected.
    bool editingshowsselection() const;
    // pLangFolder ends with "/", so the name is simply appended.
    QString file(const QString &name) const { return pLangFolder + name; }
    // Finds a child by object name; the Q_ASSERT stops a debug build at once on a misspelled name.
    template <class T> T *control(const char *name) const
    {
        T *w = pEditor->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }

    // Holds home, machine, ca, files and config; only files and config are emptied between tests.
    QTemporaryDir pDir;
    QorTest::TTestCA pCA;
    bool pHaveCA = false;
    QString pLangFolder;
    std::unique_ptr<TUpdLangfm> pEditor;
};

void TestUpdLang::initTestCase()
{
    QVERIFY(pDir.isValid());
    // The editor opened for a window keeps its settings in the user's documents.
    qputenv("HOME", QFile::encodeName(pDir.filePath(QStringLiteral("home"))));
    // Points the user's settings at the temporary home, so no test reads or changes the real
    // user's files.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(pDir.filePath(QStringLiteral("home/.config"))));
    QDir().mkpath(pDir.filePath(QStringLiteral("home/.config")));
    // The machine-wide Kelmora.ini that the network tests write their endpoint into lives under
    // this folder.
    qputenv("ALLUSERSPROFILE", QFile::encodeName(pDir.filePath(QStringLiteral("machine"))));
    QDir().mkpath(pDir.filePath(QStringLiteral("machine")));
    // Without openssl no CA is made, pHaveCA stays false, and only the translation tests skip.
    if (QorTest::missingTool(QStringLiteral("openssl")).isEmpty()) {
        QString error;
        QVERIFY2(pCA.make(pDir.filePath(QStringLiteral("ca")), error), qPrintable(error));
        QVERIFY(trusttestca(pCA));
        pHaveCA = true;
    }
}

void TestUpdLang::init()
{
    pLangFolder = pDir.filePath(QStringLiteral("files/lang_files/"));
    // Removing files and config gives each row a fresh folder and no saved editor settings. home
    // and machine are kept, so each network test writes the endpoint again.
    QDir(pDir.filePath(QStringLiteral("files"))).removeRecursively();
    QDir(pDir.filePath(QStringLiteral("config"))).removeRecursively();
    QDir().mkpath(pLangFolder);
    QDir().mkpath(pDir.filePath(QStringLiteral("config")));
}

void TestUpdLang::cleanup()
{
    // Closing before destroying lets the editor's close handling run, which is where remembers
    // sees the settings saved.
    if (pEditor)
        pEditor->close();
    pEditor.reset();
}

void TestUpdLang::openeditor(const QStringList &lines)
{
    QVERIFY(writelines(file(QStringLiteral("Default_Testfm.lang")), lines));
    showeditor();
}

void TestUpdLang::showeditor()
{
    // The second argument is the folder where the editor keeps Updlangsettings.ini (see
    // remembers).
    pEditor = std::make_unique<TUpdLangfm>(nullptr, pDir.filePath(QStringLiteral("config")));
    // The form name, folder and file are set before show(), because the tests expect the list
    // filled as soon as the window is up.
    pEditor->callingform = QStringLiteral("Testfm");
    pEditor->langfolder = pLangFolder;
    pEditor->langfile = file(QStringLiteral("Default_Testfm.lang"));
    pEditor->show();
    QVERIFY(QTest::qWaitForWindowExposed(pEditor.get()));
    // Key clicks go to the focused control, and TWarningWatch only answers active dialogs, so the
    // editor must be the active window.
    pEditor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pEditor.get()));
}

void TestUpdLang::useserver(TTranslateServer &server)
{
    QVERIFY(server.start(pCA));
    // Each answer is held back 200 ms, so events that an action in whilewaiting posts are handled
    // while the editor still waits.
    server.delayms = 200;
    // The editor takes its endpoint from this file in the folder that ALLUSERSPROFILE was set to.
    QorLib::TQorIniFile ini(pDir.filePath(QStringLiteral("machine/Kelmora.ini")));
    QVERIFY(ini.WriteString(
        QStringLiteral("Languages"), QStringLiteral("TranslateHost"), server.host()));
}

QTreeWidgetItem *TestUpdLang::row(const QString &name) const
{
    const auto found = control<QTreeWidget>("Langlv")->findItems(name, Qt::MatchExactly, 1);
    return found.isEmpty() ? nullptr : found.first();
}

void TestUpdLang::click(const QString &name)
{
    auto *list = control<QTreeWidget>("Langlv");
    QTreeWidgetItem *item = row(name);
    QVERIFY2(item, qPrintable(name));
    // The click lands in the middle of the row's cell, in viewport coordinates.
    const QRect cell = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
}

void TestUpdLang::act(const QString &action)
{
    const QString what = action.section(QLatin1Char(':'), 0, 0);
    // Everything after the first ':' is the argument, so a filter text may itself hold ':'.
    const QString arg = action.section(QLatin1Char(':'), 1);
    // The focus is taken before the action, so a key goes to the control that had the focus when
    // the action began.
    QWidget *focused = QApplication::focusWidget();
    if (what == QStringLiteral("click")) {
        QTest::mouseClick(pEditor->findChild<QPushButton *>(arg), Qt::LeftButton);
    } else if (what == QStringLiteral("key")) {
        // Any key name other than "Escape" is sent as Return.
        const Qt::Key key = arg == QStringLiteral("Escape") ? Qt::Key_Escape : Qt::Key_Return;
        // With no focused widget the key goes to the editor window.
        QTest::keyClick(focused ? focused : pEditor.get(), key);
    } else if (what == QStringLiteral("close")) {
        pEditor->close();
    } else if (what == QStringLiteral("row")) {
        click(arg);
    } else if (what == QStringLiteral("filter")) {
        auto *filter = control<QLineEdit>("FilterEd");
        QTest::mouseClick(filter, Qt::LeftButton);
        QTest::keyClicks(filter, arg);
        QTest::mouseClick(control<QPushButton>("FilterBtn"), Qt::LeftButton);
    } else if (what == QStringLiteral("language")) {
        typelanguage(arg);
    } else {
        // An unknown action fails the test instead of doing nothing silently.
        QFAIL(qPrintable(action));
    }
}

void TestUpdLang::typelanguage(const QString &code)
{
    auto *language = control<QLineEdit>("Languageed");
    QTest::mouseClick(language, Qt::LeftButton);
    QTest::keyClick(language, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(language, Qt::Key_Backspace);
    QTest::keyClicks(language, code);
    QTest::keyClick(language, Qt::Key_Tab);
}

bool TestUpdLang::editingshowsselection() const
{
    const QList<QTreeWidgetItem *> selected = control<QTreeWidget>("Langlv")->selectedItems();
    if (selected.isEmpty())
        return !control<QGroupBox>("Langgb")->isVisible();
    // Column 2 holds the text; a memo keeps its lines joined by "|".
    const QString value = selected.first()->text(2);
    // Column 0 holds the kind, and ismultiline decides between the line edit and the memo.
    if (!TUpdLangfm::ismultiline(selected.first()->text(0)))
        return control<QLineEdit>("Langcontented")->text() == value;
    // The memo shows each "|" as a line break, e.g. "First line|Second line" shows as two lines.
    return control<QPlainTextEdit>("langcontentmemo")->toPlainText()
        == QString(value).replace(QLatin1Char('|'), QLatin1Char('\n'));
}

QStringList TestUpdLang::listednames() const
{
    QStringList names;
    auto *list = control<QTreeWidget>("Langlv");
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        names << list->topLevelItem(i)->text(1) + QLatin1Char('@') + list->topLevelItem(i)->text(3);
    return names;
}

void TestUpdLang::lists_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QStringList>("listed");
    QTest::newRow("no filter, line without _ left out")
        << QString() << L({ "Closebtn@0", "Namelab@1", "Titlelab@2", "Notesmemo@3", "Kindrg@5" });
    // The filter is trimmed and matched without regard to letter case. Titlelab matches only
    // through its value "Name", and Namelab through its value "Name:".
    QTest::newRow("value, letter case ignored")
        << QStringLiteral(" NAME ") << L({ "Namelab@1", "Titlelab@2" });
    QTest::newRow("kind") << QStringLiteral("radio") << L({ "Kindrg@5" });
    QTest::newRow("control name") << QStringLiteral("btn") << L({ "Closebtn@0" });
    QTest::newRow("nothing matches") << QStringLiteral("zzz") << QStringList();
}

void TestUpdLang::lists()
{
    QFETCH(QString, filter);
    QFETCH(QStringList, listed);
    openeditor(Sample);
    control<QLineEdit>("FilterEd")->setText(filter);
    QTest::mouseClick(control<QPushButton>("FilterBtn"), Qt::LeftButton);
    QCOMPARE(listednames(), listed);
    // Update without a row acts on nothing.
    QTest::mouseClick(control<QPushButton>("Langupdbtn"), Qt::LeftButton);
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), Sample);
}

void TestUpdLang::updates_data()
{
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("newtext");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("nextrow");
    QTest::newRow("by Index while filtered")
        << QStringLiteral("kind") << QStringLiteral("Kindrg") << QStringLiteral("Art")
        << L({ "button_Closebtn=Close", "label_Namelab=Name:", "label_Titlelab=Name",
               "memo_Notesmemo=First line|Second line", "nounderscore=kept", "radio_Kindrg=Art" })
        << QStringLiteral("Kindrg");
    // Changing Titlelab "Name" to "Nom" also changes Namelab "Name:" to "Nom:": a text equal
    // except for trailing punctuation follows, and its punctuation stays.
    QTest::newRow("equal texts follow, punctuation kept")
        << QString() << QStringLiteral("Titlelab") << QStringLiteral("Nom")
        << L({ "button_Closebtn=Close", "label_Namelab=Nom:", "label_Titlelab=Nom",
               "memo_Notesmemo=First line|Second line", "nounderscore=kept", "radio_Kindrg=Kind" })
        << QStringLiteral("Notesmemo");
    // The line "x|y" is written quoted in the file, so reading it back still gives three lines,
    // not four.
    QTest::newRow("multi-line record")
        << QString() << QStringLiteral("Notesmemo") << QStringLiteral("Erste\nx|y\nZweite")
        << L({ "button_Closebtn=Close", "label_Namelab=Name:", "label_Titlelab=Name",
               "memo_Notesmemo=Erste|\"x|y\"|Zweite", "nounderscore=kept", "radio_Kindrg=Kind" })
        << QStringLiteral("Kindrg");
    // A trailing line break in the memo does not add an empty line to the stored text.
    QTest::newRow("final line break adds no line")
        << QString() << QStringLiteral("Notesmemo") << QStringLiteral("Erste\nZweite\n")
        << L({ "button_Closebtn=Close", "label_Namelab=Name:", "label_Titlelab=Name",
               "memo_Notesmemo=Erste|Zweite", "nounderscore=kept", "radio_Kindrg=Kind" })
        << QStringLiteral("Kindrg");
}

void TestUpdLang::updates()
{
    QFETCH(QString, filter);
    QFETCH(QString, name);
    QFETCH(QString, newtext);
    QFETCH(QStringList, expected);
    QFETCH(QString, nextrow);
    openeditor(Sample);
    control<QLineEdit>("FilterEd")->setText(filter);
    QTest::mouseClick(control<QPushButton>("FilterBtn"), Qt::LeftButton);
    click(name);
    QVERIFY(control<QGroupBox>("Langgb")->isVisible());
    // The record's kind in column 0 decides which editing control is shown.
    const bool multiline = TUpdLangfm::ismultiline(row(name)->text(0));
    QCOMPARE(control<QPlainTextEdit>("langcontentmemo")->isVisible(), multiline);
    QCOMPARE(control<QLineEdit>("Langcontented")->isVisible(), !multiline);
    if (multiline) {
        QCOMPARE(control<QPlainTextEdit>("langcontentmemo")->toPlainText(),
            QStringLiteral("First line\nSecond line"));
        // A line holding "|" is quoted, so it is not read back as two lines.
        control<QPlainTextEdit>("langcontentmemo")->setPlainText(newtext);
    } else {
        control<QLineEdit>("Langcontented")->setText(newtext);
    }
    QTest::mouseClick(control<QPushButton>("Langupdbtn"), Qt::LeftButton);
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), expected);
    auto *list = control<QTreeWidget>("Langlv");
    // Each listed row must show the value part of the file line at its Index, so a change carried
    // to equal texts shows in the list too.
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *item = list->topLevelItem(i);
        const QString line = expected.at(item->text(3).toInt());
        QCOMPARE(item->text(2), line.mid(line.indexOf(QLatin1Char('=')) + 1));
    }
    // The next row is opened for editing; the last row stays.
    QCOMPARE(list->currentItem()->text(1), nextrow);
}

void TestUpdLang::unwritable()
{
    openeditor(Sample);
    // A folder where the file was cannot be replaced: the user is told, the edit stays listed.
    const QString name = file(QStringLiteral("Default_Testfm.lang"));
    QVERIFY(QFile::remove(name));
    // A folder under the file's name makes the write fail while the path still exists.
    QVERIFY(QDir().mkpath(name));
    click(QStringLiteral("Closebtn"));
    control<QLineEdit>("Langcontented")->setText(QStringLiteral("Schließen"));
    // The watch must exist before the click: the warning dialog runs its own event loop inside the
    // click, and the watch's timer answers it there.
    TWarningWatch watch;
    QTest::mouseClick(control<QPushButton>("Langupdbtn"), Qt::LeftButton);
    QCOMPARE(watch.count, 1);
    QCOMPARE(row(QStringLiteral("Closebtn"))->text(2), QStringLiteral("Schließen"));
    // langfilelist holds the lines in memory; it keeps the edit even though the file could not be
    // written.
    QCOMPARE(pEditor->langfilelist.first(), QStringLiteral("button_Closebtn=Schließen"));
    QVERIFY(QFileInfo(name).isDir());
}

void TestUpdLang::deletes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selectedafter");
    // Delete and Reset both remove the record's line here, and the row after it is selected next.
    QTest::newRow("Delete") << QStringLiteral("Deletebtn") << QStringLiteral("Namelab")
                            << QStringLiteral("Titlelab");
    QTest::newRow("Reset") << QStringLiteral("Resetbtn") << QStringLiteral("Namelab")
                           << QStringLiteral("Titlelab");
    // Removing the last row leaves no row to move to, so nothing is selected.
    QTest::newRow("last record") << QStringLiteral("Deletebtn") << QStringLiteral("Kindrg")
                                 << QString();
}

void TestUpdLang::deletes()
{
    QFETCH(QString, button);
    QFETCH(QString, name);
    QFETCH(QString, selectedafter);
    openeditor(Sample);
    click(name);
    auto *press = pEditor->findChild<QPushButton *>(button);
    QTest::mouseClick(press, Qt::LeftButton);
    QStringList expected = Sample;
    // Drops the one Sample line holding "_<name>=", which is the line the button removed.
    expected.removeIf(
        [&](const QString &l) { return l.contains(QLatin1Char('_') + name + QLatin1Char('=')); });
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), expected);
    QVERIFY(!row(name));
    const QList<QTreeWidgetItem *> selected = control<QTreeWidget>("Langlv")->selectedItems();
    QCOMPARE(selected.isEmpty() ? QString() : selected.first()->text(1), selectedafter);
}

void TestUpdLang::switcheslanguage_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QStringList>("others"); // files there beforehand, each holding German
    QTest::addColumn<QString>("expectedfile");
    QTest::addColumn<QStringList>("expectedlines");
    QTest::addColumn<QStringList>("choices");
    const QStringList current { QStringLiteral("Current") };
    // A language with no file yet gets one that starts as a copy of the current file.
    QTest::newRow("new language starts as a copy")
        << QStringLiteral("fr") << QStringList() << QStringLiteral("fr_Testfm.lang") << Sample
        << current;
    // An existing file with fewer lines than Sample is loaded as it is, not filled up or written
    // over.
    QTest::newRow("existing language of another length")
        << QStringLiteral("de") << L({ "de_Testfm.lang" }) << QStringLiteral("de_Testfm.lang")
        << German << current;
    // The code matches "DE_Testfm.lang" without regard to letter case, and the file keeps its
    // name.
    QTest::newRow("code in other letter case")
        << QStringLiteral("de") << L({ "DE_Testfm.lang" }) << QStringLiteral("DE_Testfm.lang")
        << German << current;
    // "Main" is offered only because this language has its own Main file, found here under another
    // letter case.
    QTest::newRow("the language's own Main file")
        << QStringLiteral("de") << L({ "de_Testfm.lang", "DE_Main.lang" })
        << QStringLiteral("de_Testfm.lang") << German << L({ "Current", "Main" });
    QTest::newRow("empty code is the default")
        << QString() << QStringList() << QStringLiteral("Default_Testfm.lang") << Sample << current;
}

void TestUpdLang::switcheslanguage()
{
    QFETCH(QString, code);
    QFETCH(QStringList, others);
    QFETCH(QString, expectedfile);
    QFETCH(QStringList, expectedlines);
    QFETCH(QStringList, choices);
    for (const QString &name : others)
        QVERIFY(writelines(file(name), German));
    openeditor(Sample);
    // An editor opened on the Default file shows "Default" as its language.
    QCOMPARE(control<QLineEdit>("Languageed")->text(), QStringLiteral("Default"));
    // A row of the current file is open for editing when the language changes.
    click(QStringLiteral("Kindrg"));
    typelanguage(code);
    // cleanPath on both sides, so a doubled or trailing slash does not fail the compare.
    QCOMPARE(QDir::cleanPath(pEditor->langfile), QDir::cleanPath(file(expectedfile)));
    QCOMPARE(pEditor->langfilelist, expectedlines);
    QCOMPARE(readlines(file(expectedfile)), expectedlines);
    // Switching language never changes the file that was open before.
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), Sample);
    QStringList files = others + QStringList { QStringLiteral("Default_Testfm.lang") };
    if (!files.contains(expectedfile))
        files << expectedfile;
    files.sort();
    // The folder must hold exactly the files expected, so switching makes at most the one new
    // file.
    QCOMPARE(QDir(pLangFolder).entryList(QDir::Files, QDir::Name), files);

    // The list, the editing area and the file choice are the new file's.
    QStringList listed;
    for (int i = 0; i < expectedlines.size(); ++i) {
        const QString name = expectedlines.at(i).section(QLatin1Char('='), 0, 0);
        if (name.contains(QLatin1Char('_')))
            listed << name.section(QLatin1Char('_'), 1) + QLatin1Char('@') + QString::number(i);
    }
    QCOMPARE(listednames(), listed);
    QVERIFY(editingshowsselection());
    auto *filechoice = control<QComboBox>("LangfileCB");
    QStringList offered;
    for (int i = 0; i < filechoice->count(); ++i)
        offered << filechoice->itemText(i);
    QCOMPARE(offered, choices);

    // Update changes the line it shows.
    QTreeWidgetItem *first = control<QTreeWidget>("Langlv")->topLevelItem(0);
    click(first->text(1));
    control<QLineEdit>("Langcontented")->setText(QStringLiteral("Neu"));
    const int index = first->text(3).toInt();
    QTest::mouseClick(control<QPushButton>("Langupdbtn"), Qt::LeftButton);
    // Rebuilds the line as kind "_" name "=Neu", e.g. "label_Extra=Neu" for German's first row, at
    // the row's own index.
    expectedlines[index]
        = first->text(0) + QLatin1Char('_') + first->text(1) + QStringLiteral("=Neu");
    QCOMPARE(readlines(file(expectedfile)), expectedlines);
}

void TestUpdLang::choosesfile()
{
    const QStringList main { QStringLiteral("message_Saved=Saved") };
    QVERIFY(writelines(file(QStringLiteral("Default_Main.lang")), main));
    openeditor(Sample);
    auto *files = control<QComboBox>("LangfileCB");
    // "Main" is offered through a copy of the default file; "Shared" has none.
    QCOMPARE(files->count(), 2);
    QCOMPARE(files->itemText(0), QStringLiteral("Current"));
    QCOMPARE(files->itemText(1), QStringLiteral("Main"));
    QCOMPARE(readlines(file(QStringLiteral("Default_Main.lang"))), main);
    files->setCurrentIndex(1);
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice, so
    // the signal is emitted to run the editor's handler.
    Q_EMIT files->activated(1);
    QCOMPARE(listednames(), L({ "Saved@0" }));
    files->setCurrentIndex(0);
    Q_EMIT files->activated(0);
    // Back on Current, Sample's five listed rows return.
    QCOMPARE(listednames().size(), 5);
}

void TestUpdLang::remembers()
{
    openeditor(Sample);
    control<QLineEdit>("Fromlanged")->setText(QStringLiteral("en"));
    control<QLineEdit>("ToLanged")->setText(QStringLiteral("de"));
    // Closing stores the codes; the ini is read right after to show the save happened on close.
    pEditor->close();
    const QorLib::TQorIniFile ini(pDir.filePath(QStringLiteral("config/Updlangsettings.ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("Google"), QStringLiteral("Tocode"), QString()),
        QStringLiteral("de"));
    // A new editor replaces the closed one and must show the stored codes.
    openeditor(Sample);
    QCOMPARE(control<QLineEdit>("Fromlanged")->text(), QStringLiteral("en"));
    QCOMPARE(control<QLineEdit>("ToLanged")->text(), QStringLiteral("de"));
}

void TestUpdLang::eightbitfile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // No BOM and a single byte for "ß" in the 8-bit code page, which the list must show as
    // "Straße:".
    QTest::newRow("8-bit file") << QByteArray("button_Closebtn=Close\r\nlabel_Namelab=Stra\xDF"
                                              "e:\r\n");
    // A BOM and UTF-8 letters, then a line in the 8-bit code page; each line must keep its
    // letters.
    QTest::newRow("8-bit line among UTF-8 lines") << QByteArray("\xEF\xBB\xBF"
                                                                "button_Closebtn=Gr\xC3\xB6\xC3\x9F"
                                                                "e\r\nlabel_Namelab=Stra\xDF"
                                                                "e:\r\n");
}

// A file edited by hand in the 8-bit code page keeps its letters through an update.
void TestUpdLang::eightbitfile()
{
    QFETCH(QByteArray, bytes);
    QFile f(file(QStringLiteral("Default_Testfm.lang")));
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
    f.close();
    showeditor();
    QCOMPARE(row(QStringLiteral("Namelab"))->text(2), QStringLiteral("Straße:"));
    click(QStringLiteral("Closebtn"));
    control<QLineEdit>("Langcontented")->setText(QStringLiteral("Zu"));
    QTest::mouseClick(control<QPushButton>("Langupdbtn"), Qt::LeftButton);
    QVERIFY(f.open(QIODevice::ReadOnly));
    bool utf8 = false;
    // After the update the whole file reads back as UTF-8, the 8-bit line included.
    QCOMPARE(langfiledefn::langlinesfrom(f.readAll(), &utf8),
        L({ "button_Closebtn=Zu", "label_Namelab=Straße:" }));
    QVERIFY(utf8);
}

// A file that cannot be read is named in a warning and never written over.
void TestUpdLang::unreadablefile()
{
    const QString name = file(QStringLiteral("Default_Testfm.lang"));
    QVERIFY(writelines(name, Sample));
    {
        const TUnreadableFile unreadable(name);
        if (!unreadable.holds())
            QSKIP("this machine lets the test read a file without read rights");
        // The warning shows while the editor opens, so the watch is created first.
        TWarningWatch watch;
        showeditor();
        QCOMPARE(watch.count, 1);
        QVERIFY(listednames().isEmpty());
        // Bulk on a file that could not be read warns again and does not write.
        QTest::mouseClick(control<QPushButton>("Bulkbtn"), Qt::LeftButton);
        QCOMPARE(watch.count, 2);
        pEditor->close();
    }
    // The file is unchanged, so nothing was written over it.
    QCOMPARE(readlines(name), Sample);
}

void TestUpdLang::translatesrecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("warnings");
    QTest::newRow("word, punctuation kept")
        << QStringLiteral("Namelab") << false << QStringLiteral("de-Name:") << 0;
    // The server prefixes each line it is sent, so "de-" on both lines shows the memo went with a
    // "/r/n" marker between its lines.
    QTest::newRow("memo lines") << QStringLiteral("Notesmemo") << false
                                << QStringLiteral("de-First line\nde-Second line") << 0;
    // A 503 answer shows one warning and leaves the shown text as it was.
    QTest::newRow("failure leaves the text")
        << QStringLiteral("Namelab") << true << QStringLiteral("Name:") << 1;
}

void TestUpdLang::translatesrecord()
{
    QFETCH(QString, name);
    QFETCH(bool, fail);
    QFETCH(QString, shown);
    QFETCH(int, warnings);
    if (!pHaveCA)
        QSKIP("openssl is needed for the test CA (Debian package openssl)");
    TTranslateServer server;
    QVERIFY(server.start(pCA));
    if (fail)
        server.fixedanswer = "HTTP/1.1 503 Busy\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    QorLib::TQorIniFile ini(pDir.filePath(QStringLiteral("machine/Kelmora.ini")));
    QVERIFY(ini.WriteString(
        QStringLiteral("Languages"), QStringLiteral("TranslateHost"), server.host()));
    openeditor(Sample);
    control<QLineEdit>("Fromlanged")->setText(QStringLiteral("en"));
    control<QLineEdit>("ToLanged")->setText(QStringLiteral("de"));
    click(name);
    TWarningWatch watch;
    // The server runs in this thread, so the editor must process events while it waits; the click
    // returns only after the answer or failure.
    QTest::mouseClick(control<QPushButton>("Googlebtn"), Qt::LeftButton);
    QCOMPARE(watch.count, warnings);
    QCOMPARE(server.requestlines.size(), 1);
    // The record's kind picks which control's text is compared.
    const bool multiline = TUpdLangfm::ismultiline(row(name)->text(0));
    QCOMPARE(multiline ? control<QPlainTextEdit>("langcontentmemo")->toPlainText()
                       : control<QLineEdit>("Langcontented")->text(),
        shown);
    // Only Update stores it.
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), Sample);
}

void TestUpdLang::translatewhilewaiting_data()
{
    QTest::addColumn<QString>("action");
    QTest::newRow("Update clicked") << QStringLiteral("click:Langupdbtn");
    QTest::newRow("Enter pressed") << QStringLiteral("key:Return");
    QTest::newRow("another row clicked") << QStringLiteral("row:Titlelab");
    QTest::newRow("Delete clicked") << QStringLiteral("click:Deletebtn");
    QTest::newRow("Escape pressed") << QStringLiteral("key:Escape");
    QTest::newRow("window closed") << QStringLiteral("close");
}

// While "Google Translate" waits, nothing the user does moves its answer to another row.
void TestUpdLang::translatewhilewaiting()
{
    QFETCH(QString, action);
    if (!pHaveCA)
        QSKIP("openssl is needed for the test CA (Debian package openssl)");
    TTranslateServer server;
    useserver(server);
    openeditor(Sample);
    control<QLineEdit>("Fromlanged")->setText(QStringLiteral("en"));
    control<QLineEdit>("ToLanged")->setText(QStringLiteral("de"));
    click(QStringLiteral("Namelab"));
    // The action runs inside the server's readyRead handler, so it reaches the editor while the
    // translate call is still waiting.
    server.whilewaiting = [&](int) { act(action); };
    QTest::mouseClick(control<QPushButton>("Googlebtn"), Qt::LeftButton);
    QCOMPARE(server.requestlines.size(), 1);
    QVERIFY(pEditor->isVisible());
    // Whatever the action did, Namelab stays the current row and gets the answer.
    QCOMPARE(control<QTreeWidget>("Langlv")->currentItem()->text(1), QStringLiteral("Namelab"));
    QCOMPARE(control<QLineEdit>("Langcontented")->text(), QStringLiteral("de-Name:"));
    // Not even an Update clicked or Enter pressed during the wait stores anything.
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), Sample);
    // Afterwards the window takes input again, and Update stores the translation in its row.
    QTest::mouseClick(control<QPushButton>("Langupdbtn"), Qt::LeftButton);
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))).at(1),
        QStringLiteral("label_Namelab=de-Name:"));
}

void TestUpdLang::bulk_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("withmemo");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<int>("calls");
    // 10 records fit one call, 25 need three, and 12 plain records need two, so a memo's own call
    // makes three.
    QTest::newRow("25 records, 3 calls") << 25 << false << false << 3;
    QTest::newRow("10 records, 1 call") << 10 << false << false << 1;
    QTest::newRow("a memo has a call of its own") << 12 << true << false << 3;
    // Each failing call shows its own warning, and every call is still made.
    QTest::newRow("failing server: a warning a call") << 25 << false << true << 3;
}

void TestUpdLang::bulk()
{
    QFETCH(int, records);
    QFETCH(bool, withmemo);
    QFETCH(bool, fail);
    QFETCH(int, calls);
    if (!pHaveCA)
        QSKIP("openssl is needed for the test CA (Debian package openssl)");
    TTranslateServer server;
    QVERIFY(server.start(pCA));
    if (fail)
        server.fixedanswer = "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
    QorLib::TQorIniFile ini(pDir.filePath(QStringLiteral("machine/Kelmora.ini")));
    QVERIFY(ini.WriteString(
        QStringLiteral("Languages"), QStringLiteral("TranslateHost"), server.host()));
    QStringList lines;
    for (int i = 0; i < records; ++i)
        lines << QStringLiteral("label_L%1=&Word%1:").arg(i, 2, 10, QLatin1Char('0'));
    if (withmemo)
        lines << QStringLiteral("memo_M=One|Two");
    openeditor(lines);
    control<QLineEdit>("Fromlanged")->setText(QStringLiteral("en"));
    control<QLineEdit>("ToLanged")->setText(QStringLiteral("de"));
    TWarningWatch watch;
    QTest::mouseClick(control<QPushButton>("Bulkbtn"), Qt::LeftButton);
    QCOMPARE(server.requestlines.size(), calls);
    QCOMPARE(watch.count, fail ? calls : 0);
    // When the run ends, the button is enabled again and the Bulkpb progress bar is hidden.
    QVERIFY(control<QPushButton>("Bulkbtn")->isEnabled());
    QVERIFY(!control<QWidget>("Bulkpb")->isVisible());
    QStringList expected = lines;
    // When every call fails, the file stays as it was written.
    if (!fail) {
        for (QString &line : expected)
            line.replace(QStringLiteral("=&Word"), QStringLiteral("=&de-Word"))
                .replace(QStringLiteral("One|Two"), QStringLiteral("de-One|de-Two"));
    }
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), expected);
}

void TestUpdLang::bulkwhilewaiting_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("call"); // during which request
    QTest::newRow("Escape pressed") << QStringLiteral("key:Escape") << 1;
    QTest::newRow("window closed") << QStringLiteral("close") << 2;
    // Call 3 is the last request of the 25 records.
    QTest::newRow("window closed during the last call") << QStringLiteral("close") << 3;
    QTest::newRow("Delete clicked") << QStringLiteral("click:Deletebtn") << 1;
    QTest::newRow("Reset clicked") << QStringLiteral("click:Resetbtn") << 2;
    QTest::newRow("filter applied") << QStringLiteral("filter:Word1") << 1;
    QTest::newRow("language changed") << QStringLiteral("language:fr") << 1;
    QTest::newRow("Google Translate clicked") << QStringLiteral("click:Googlebtn") << 1;
}

// Nothing the user does while a bulk translation waits loses or misplaces a record.
void TestUpdLang::bulkwhilewaiting()
{
    QFETCH(QString, action);
    QFETCH(int, call);
    if (!pHaveCA)
        QSKIP("openssl is needed for the test CA (Debian package openssl)");
    TTranslateServer server;
    useserver(server);
    QStringList lines;
    for (int i = 0; i < 25; ++i)
        lines << QStringLiteral("label_L%1=&Word%1:").arg(i, 2, 10, QLatin1Char('0'));
    openeditor(lines);
    control<QLineEdit>("Fromlanged")->setText(QStringLiteral("en"));
    control<QLineEdit>("ToLanged")->setText(QStringLiteral("de"));
    // L05 is selected beforehand, so the check at the end sees the selection and editing area
    // still agree.
    click(QStringLiteral("L05"));
    server.whilewaiting = [&](int request) {
        if (request == call)
            act(action);
    };
    TWarningWatch watch;
    QTest::mouseClick(control<QPushButton>("Bulkbtn"), Qt::LeftButton);
    // All three calls are made and no warning shows, whatever the action.
    QCOMPARE(server.requestlines.size(), 3);
    QCOMPARE(watch.count, 0);
    QVERIFY(pEditor->isVisible());
    QStringList expected = lines;
    for (QString &line : expected)
        line.replace(QStringLiteral("=&Word"), QStringLiteral("=&de-Word"));
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), expected);
    // The folder holds only the Default file, so even typing "fr" during the run made no new
    // language file.
    QCOMPARE(QDir(pLangFolder).entryList(QDir::Files),
        QStringList { QStringLiteral("Default_Testfm.lang") });
    QCOMPARE(listednames().size(), 25);
    QVERIFY(editingshowsselection());
    QVERIFY(control<QPushButton>("Bulkbtn")->isEnabled());
    // The list takes input again after the run.
    QVERIFY(control<QTreeWidget>("Langlv")->isEnabled());
}

void TestUpdLang::opensforwindow()
{
    // Makes the editor's folder lookup give pDir's files folder, where lang_files is. It is
    // process-wide, so it is cleared at the end.
    QorLib::Win32findfilesfolderresult = pDir.filePath(QStringLiteral("files/"));
    QVERIFY(writelines(file(QStringLiteral("de_Testfm.lang")), Sample));
    QWidget window;
    // The object name is the form name in the file "de_Testfm.lang".
    window.setObjectName(QStringLiteral("Testfm"));
    window.setWindowTitle(QStringLiteral("Test window"));
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString firstentry;
    QString preselected;
    // openlangeditor blocks until the dialog closes, so the checks and the reject run in this
    // callback once the modal TUpdLangfm appears.
    auto answer = QorTest::whenModal(QorTest::isModal<TUpdLangfm>(), [&](QWidget *modal) {
        firstentry = modal->findChild<QComboBox *>(QStringLiteral("LangfileCB"))->itemText(0);
        const QTreeWidgetItem *current
            = modal->findChild<QTreeWidget *>(QStringLiteral("Langlv"))->currentItem();
        preselected = current ? current->text(1) : QString();
        modal->findChild<QLineEdit *>(QStringLiteral("Languageed"))->setText(QStringLiteral("fr"));
        static_cast<QDialog *>(modal)->reject();
    });
    // The code typed in the Language field, "fr", is returned even though the dialog was rejected;
    // "Titlelab" asks for that row to be preselected.
    QCOMPARE(openlangeditor(&window, QStringLiteral("de"), QStringLiteral("Titlelab")),
        QStringLiteral("fr"));
    QVERIFY(answer->done);
    // The first file choice is the calling window's title.
    QCOMPARE(firstentry, QStringLiteral("Test window"));
    QCOMPARE(preselected, QStringLiteral("Titlelab"));
    QorLib::Win32findfilesfolderresult.clear();
}

QTEST_MAIN(TestUpdLang)
#include "tst_updlang.moc"
