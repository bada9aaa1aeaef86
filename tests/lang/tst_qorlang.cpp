// Language files on real widgets of every kind: collecting a window's texts into a file and
// applying a file to a window, message records, the file format and damaged or unwritable files.
#include "common/dialogs/tlabelededit.h"
#include "common/dialogs/tpanel.h"
#include "common/dialogs/tradiogroup.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/qormessagehook.h"
#include "installer/lang/qorlang.h"
#include "tst_unreadable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QtTest>

#include <csignal>
#include <memory>
#include <sys/resource.h>

namespace {

// Creates a T owned by parent, so it is deleted with the window, and gives it the Latin-1 name
// that records and lookups use.
template <typename T> T *add(QWidget *parent, const char *name)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// A window with one control of every kind the language files know, and a tree view, which they
// leave alone.
std::unique_ptr<QWidget> makewindow()
{
    // The unique_ptr owns only the top-level widget; every control is a child and is deleted with
    // it.
    auto window = std::make_unique<QWidget>();
    QWidget *w = window.get();
    w->setObjectName(QStringLiteral("Testfm"));
    w->setWindowTitle(QStringLiteral("Test window"));
    add<QLabel>(w, "NameLab")->setText(QStringLiteral("Name"));
    // "{}" is a placeholder text. collect_data expects no record for it, and
    // applyLeavesControlsWithoutRecords expects it unchanged.
    add<QLabel>(w, "PlaceLab")->setText(QStringLiteral("{}"));
    // A labelled edit carries two texts: its caption (label_UserEd) and its content (edit_UserEd).
    // Collecting takes only the caption, while applying sets both.
    auto *user = add<TLabeledEdit>(w, "UserEd");
    user->setLabelCaption(QStringLiteral("User name"));
    user->setText(QStringLiteral("bob"));
    add<QLineEdit>(w, "PathEd")->setText(QStringLiteral("/opt"));
    add<QPushButton>(w, "OkBtn")->setText(QStringLiteral("&OK"));
    auto *pages = add<QTabWidget>(w, "Pages");
    // Created without a parent; addTab reparents it into the tab widget, and the tabs record is
    // keyed by this page's name, not by the tab widget's.
    auto *general = new QWidget;
    general->setObjectName(QStringLiteral("GeneralTab"));
    pages->addTab(general, QStringLiteral("General"));
    add<QGroupBox>(general, "OptionsGroup")->setTitle(QStringLiteral("Options"));
    add<TPanel>(w, "TopPanel")->setCaption(QStringLiteral("Top"));
    auto *mode = add<TRadioGroup>(w, "ModeRG");
    mode->setTitle(QStringLiteral("Mode"));
    // The line break inside an item is collected as a bar, giving "Fast|Safe|and slow", so after
    // applying the window may show three items where it began with two.
    mode->setItems({ QStringLiteral("Fast"), QStringLiteral("Safe\nand slow") });
    // A second radio group checks that each group's items are collected under its own name and not
    // mixed with ModeRG's.
    auto *size = add<TRadioGroup>(w, "SizeRG");
    size->setTitle(QStringLiteral("Size"));
    size->setItems({ QStringLiteral("Small"), QStringLiteral("Large") });
    add<QRadioButton>(w, "AllRB")->setText(QStringLiteral("All"));
    add<QCheckBox>(w, "LogCB")->setText(QStringLiteral("Write a log"));
    auto *kind = add<QComboBox>(w, "KindCB");
    kind->setEditable(true);
    kind->setEditText(QStringLiteral("zip"));
    add<QPlainTextEdit>(w, "NotesMemo")->setPlainText(QStringLiteral("one\ntwo"));
    add<QListWidget>(w, "FilesLB")->addItems({ QStringLiteral("a.txt"), QStringLiteral("b.txt") });
    // Four header titles, so the "two of four titles" row in apply_data can show that only the
    // titles given in the record change.
    auto *view = add<QTreeWidget>(w, "FilesLV");
    view->setHeaderLabels({ QStringLiteral("Name"), QStringLiteral("Size"), QStringLiteral("Date"),
        QStringLiteral("Folder") });
    auto *tree = add<QTreeWidget>(w, "FoldersTV");
    tree->setHeaderLabels({ QStringLiteral("Folder") });
    // With its header hidden, this tree view gets no listview record, and applying a record to it
    // leaves "Folder" in place.
    tree->setHeaderHidden(true);
    // A dialog owned by the window is collected as a form record. The window itself gets none, and
    // applying leaves the dialog's title alone.
    add<QDialog>(w, "AboutDlg")->setWindowTitle(QStringLiteral("About"));
    return window;
}

// findChild searches the whole subtree. qFatal ends the entire test program, not just the current
// row, when a name in the test data matches no control.
template <typename T> T *child(QWidget *w, const QString &name)
{
    T *found = w->findChild<T *>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

// What the window shows under a record kind, read straight from the widgets.
QString shown(QWidget *w, const QString &kind, const QString &name)
{
    // Reads back what applying should have changed, one record kind at a time. Multi-valued
    // controls are joined with '/', so a record "Schnell|Sicher" is expected as "Schnell/Sicher".
    // The labelled edit is tried first because label_UserEd names a TLabeledEdit, not a QLabel.
    if (kind == QStringLiteral("label")) {
        if (auto *e = w->findChild<TLabeledEdit *>(name))
            return e->EditLabel()->text();
        return child<QLabel>(w, name)->text();
    }
    if (kind == QStringLiteral("edit"))
        return child<QLineEdit>(w, name)->text();
    if (kind == QStringLiteral("button") || kind == QStringLiteral("radio-button")
        || kind == QStringLiteral("check"))
        return child<QAbstractButton>(w, name)->text();
    if (kind == QStringLiteral("tabs")) {
        auto *tabs = child<QTabWidget>(w, QStringLiteral("Pages"));
        // The page's tab text is found through its index in "Pages", so only pages of that one tab
        // widget can be checked.
        return tabs->tabText(tabs->indexOf(child<QWidget>(w, name)));
    }
    // A radio record is read through QGroupBox, so ModeRG is found only if TRadioGroup is a
    // QGroupBox; otherwise child stops the program.
    if (kind == QStringLiteral("group") || kind == QStringLiteral("radio"))
        return child<QGroupBox>(w, name)->title();
    if (kind == QStringLiteral("panel"))
        return child<TPanel>(w, name)->caption();
    if (kind == QStringLiteral("radio-items"))
        return child<TRadioGroup>(w, name)->items().join(u'/');
    if (kind == QStringLiteral("combo"))
        return child<QComboBox>(w, name)->currentText();
    // Line breaks become '/', so "one\ntwo" reads "one/two". Radio items are joined without this
    // step, so an item holding "\n" keeps it.
    if (kind == QStringLiteral("memo"))
        return child<QPlainTextEdit>(w, name)->toPlainText().replace(u'\n', u'/');
    if (kind == QStringLiteral("listbox")) {
        auto *list = child<QListWidget>(w, name);
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items.append(list->item(i)->text());
        return items.join(u'/');
    }
    if (kind == QStringLiteral("listview")) {
        QTreeWidgetItem *header = child<QTreeWidget>(w, name)->headerItem();
        QStringList titles;
        for (int i = 0; i < header->columnCount(); ++i)
            titles.append(header->text(i));
        return titles.join(u'/');
    }
    if (kind == QStringLiteral("form"))
        return child<QWidget>(w, name)->windowTitle();
    qFatal("unknown kind %s", qPrintable(kind));
}

// An unopenable file gives an empty array, so a comparison with expected bytes also fails when the
// file cannot be read.
QByteArray readall(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and every byte was written.
bool writeall(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Builds file bytes with the library's own encoder, so tests write files in the same format the
// library saves.
QByteArray langfile(const QStringList &lines)
{
    return langfiledefn::langbytesfrom(lines);
}

// Limits the size of files this process writes, so that writing a larger one fails even for
// root; restored when it goes out of scope.
class FileSizeLimit
{
public:
    // Saves the old limit and SIGXFSZ handler first. It ignores SIGXFSZ, because by POSIX an
    // over-limit write otherwise kills the process instead of failing. Only the soft limit is
    // lowered; the hard limit stays as it was.
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &pOld);
        pOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = pOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Restores the limit before the handler, so once the old handler is back no write can still
    // hit the lowered limit.
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &pOld);
        std::signal(SIGXFSZ, pOldHandler);
    }

private:
    rlimit pOld {};
    void (*pOldHandler)(int) = nullptr;
};

} // namespace

// Each slot gets a fresh directory from init(), so no file survives from one test or data row to
// the next.
class TestQorLang : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void collect_data();
    void collect();
    void collectKeepsEditedRecords();
    void apply_data();
    void apply();
    void applyLeavesControlsWithoutRecords();
    void messageKey_data();
    void messageKey();
    void messages_data();
    void messages();
    void messagesAloneKeepTheWindowsRecords();
    void fileFormat();
    void fileNames_data();
    void fileNames();
    void codeInOtherCase_data();
    void codeInOtherCase();
    void damagedFile_data();
    void damagedFile();
    void unreadableFile_data();
    void unreadableFile();
    void failedWriteKeepsThePreviousFile();
    void aliases();

private:
    // base() is the root handed to init and langfiledefn. The language files themselves sit in its
    // lang_files subfolder, where langpath points.
    QString base() const { return pDir->path(); }
    QString langpath(const QString &name) const
    {
        return pDir->filePath(QStringLiteral("lang_files/") + name);
    }
    // Replaced in every init(); the previous QTemporaryDir is destroyed then, and by default it
    // removes its folder.
    std::unique_ptr<QTemporaryDir> pDir;
};

void TestQorLang::init()
{
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
    // langaliases is shared by all runs in the process. Clearing it lets aliases() expect exactly
    // one entry whatever earlier tests recorded.
    langaliases().clear();
}

void TestQorLang::collect_data()
{
    QTest::addColumn<QString>("key");
    // A null text and an empty text differ: null means the key must be absent, while "" would
    // demand a record with empty text.
    QTest::addColumn<QString>("text"); // null: no record

    const auto row = [](const char *name, const char *key, const char *text) {
        QTest::newRow(name) << QString::fromLatin1(key)
                            << (text ? QString::fromUtf8(text) : QString());
    };
    row("label", "label_NameLab", "Name");
    row("placeholder label", "label_PlaceLab", nullptr);
    row("labelled edit's caption", "label_UserEd", "User name");
    row("labelled edit's own label is no component", "label_SubLabel", nullptr);
    row("edit box not collected", "edit_PathEd", nullptr);
    row("labelled edit's text not collected", "edit_UserEd", nullptr);
    row("button", "button_OkBtn", "&OK");
    row("tab sheet", "tabs_GeneralTab", "General");
    row("group box", "group_OptionsGroup", "Options");
    row("panel", "panel_TopPanel", "Top");
    row("radio group caption", "radio_ModeRG", "Mode");
    row("radio group is no group box", "group_ModeRG", nullptr);
    row("radio items, line break made a bar", "radio-items_ModeRG", "Fast|Safe|and slow");
    row("second radio group's own items", "radio-items_SizeRG", "Small|Large");
    row("radio button", "radio-button_AllRB", "All");
    row("check box", "check_LogCB", "Write a log");
    row("combo box not collected", "combo_KindCB", nullptr);
    row("memo not collected", "memo_NotesMemo", nullptr);
    row("list box not collected", "listbox_FilesLB", nullptr);
    row("list view titles", "listview_FilesLV", "Name|Size|Date|Folder");
    row("tree view has no titles to collect", "listview_FoldersTV", nullptr);
    row("owned window", "form_AboutDlg", "About");
    row("the window itself", "form_Testfm", nullptr);
}

// A collect run: write mode with an empty language code, then doscreenparse and done. The file is
// read back under the empty code, which fileNames shows means Default_Testfm.lang. The first
// QCOMPARE checks presence both ways: a row with text needs the record, and a null row forbids it.
void TestQorLang::collect()
{
    QFETCH(QString, key);
    QFETCH(QString, text);

    auto window = makewindow();
    langmessdefn run;
    run.init(window.get(), base(), QStringLiteral("Testfm"), QString(), true);
    run.doscreenparse(window.get());
    run.done();

    langfiledefn file;
    file.init(base());
    file.readlangfile(QStringLiteral("Testfm"), QString());
    const int row = file.langrecords.indexofkey(key);
    QCOMPARE(row >= 0, !text.isNull());
    if (row >= 0)
        QCOMPARE(file.langrecords.textat(row), text);
    // The inner buttons of the radio groups never get records of their own.
    for (const QString &line : file.langrecords.lines())
        QVERIFY2(!line.startsWith(QStringLiteral("radio-button_"))
                || line.startsWith(QStringLiteral("radio-button_AllRB")),
            qPrintable(line));
}

void TestQorLang::collectKeepsEditedRecords()
{
    auto window = makewindow();
    langfiledefn file;
    file.init(base());
    file.makelangrecords(QStringLiteral("Testfm"), QStringLiteral("de"), window.get());
    const QString path = langpath(QStringLiteral("de_Testfm.lang"));
    QByteArray bytes = readall(path);
    // A byte-level replace works because key and text are ASCII, so their UTF-8 bytes equal the
    // literal.
    bytes.replace("button_OkBtn=&OK", "button_OkBtn=&Gut");
    QVERIFY(writeall(path, bytes));

    // A control added after the first run must get a record on the second run, with its current
    // text "New", beside the record edited by hand.
    add<QCheckBox>(window.get(), "NewCB")->setText(QStringLiteral("New"));
    file.makelangrecords(QStringLiteral("Testfm"), QStringLiteral("de"), window.get());

    file.readlangfile(QStringLiteral("Testfm"), QStringLiteral("de"));
    QString text;
    QVERIFY(file.readrecord(QStringLiteral("button"), QStringLiteral("OkBtn"), text));
    QCOMPARE(text, QStringLiteral("&Gut"));
    QVERIFY(file.readrecord(QStringLiteral("check"), QStringLiteral("NewCB"), text));
    QCOMPARE(text, QStringLiteral("New"));
}

void TestQorLang::apply_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");

    const auto row = [](const char *name, const char *line, const char *kind, const char *control,
                         const char *expected) {
        QTest::newRow(name) << QString::fromUtf8(line) << QString::fromLatin1(kind)
                            << QString::fromLatin1(control) << QString::fromUtf8(expected);
    };
    // The trailing blank in "Name " is trimmed. In the next row the key matches despite its letter
    // case, and the leading blanks of "  Vorname" are trimmed.
    row("label", "label_NameLab=Name ", "label", "NameLab", "Name");
    row("key in other letter case", "LABEL_namelab=  Vorname", "label", "NameLab", "Vorname");
    row("labelled edit's caption", "label_UserEd=Benutzer", "label", "UserEd", "Benutzer");
    row("labelled edit's text", "edit_UserEd=anna", "edit", "UserEd", "anna");
    row("edit box", "edit_PathEd=/srv", "edit", "PathEd", "/srv");
    row("button", "button_OkBtn=&Gut", "button", "OkBtn", "&Gut");
    row("tab sheet", "tabs_GeneralTab=Allgemein", "tabs", "GeneralTab", "Allgemein");
    row("group box", "group_OptionsGroup=Optionen", "group", "OptionsGroup", "Optionen");
    row("panel", "panel_TopPanel=Oben", "panel", "TopPanel", "Oben");
    row("radio group caption", "radio_ModeRG=Modus", "radio", "ModeRG", "Modus");
    row("radio items", "radio-items_ModeRG=Schnell|Sicher", "radio-items", "ModeRG",
        "Schnell/Sicher");
    row("empty radio items kept", "radio-items_SizeRG=", "radio-items", "SizeRG", "Small/Large");
    row("radio button", "radio-button_AllRB=Alle", "radio-button", "AllRB", "Alle");
    row("check box", "check_LogCB=Protokoll schreiben", "check", "LogCB", "Protokoll schreiben");
    row("combo box", "combo_KindCB=tar", "combo", "KindCB", "tar");
    row("memo lines", "memo_NotesMemo=eins|zwei|drei", "memo", "NotesMemo", "eins/zwei/drei");
    row("list box items", "listbox_FilesLB=c.txt|d.txt", "listbox", "FilesLB", "c.txt/d.txt");
    row("all list view titles", "listview_FilesLV=N|G|D|O", "listview", "FilesLV", "N/G/D/O");
    // Only the two titles given replace the first two columns; the rest keep their texts, giving
    // "Datei/Größe/Date/Folder".
    row("two of four titles", "listview_FilesLV=Datei|Größe", "listview", "FilesLV",
        "Datei/Größe/Date/Folder");
    row("owned window's caption not applied", "form_AboutDlg=Über", "form", "AboutDlg", "About");
    row("tree view not applied", "listview_FoldersTV=Ordner", "listview", "FoldersTV", "Folder");
    row("final bar adds no radio item", "radio-items_ModeRG=Schnell|Sicher|", "radio-items",
        "ModeRG", "Schnell/Sicher");
    row("final bar adds no list item", "listbox_FilesLB=c.txt|", "listbox", "FilesLB", "c.txt");
    row("final bar adds no memo line", "memo_NotesMemo=eins|zwei|", "memo", "NotesMemo",
        "eins/zwei");
    // "eins||" splits into "eins", "" and "". Only the final empty part is dropped, leaving two
    // lines that show as "eins/".
    row("empty memo line before the end kept", "memo_NotesMemo=eins||", "memo", "NotesMemo",
        "eins/");
}

// An apply run: write mode off, with the record file written before init. That is why the folder
// is made first with mkpath, and done() is never called.
void TestQorLang::apply()
{
    QFETCH(QString, line);
    QFETCH(QString, kind);
    QFETCH(QString, name);
    QFETCH(QString, expected);

    QDir().mkpath(langpath(QString()));
    QVERIFY(writeall(langpath(QStringLiteral("de_Testfm.lang")), langfile({ line })));
    auto window = makewindow();
    langmessdefn run;
    run.init(window.get(), base(), QStringLiteral("Testfm"), QStringLiteral("de"), false);
    run.doscreenparse(window.get());
    QCOMPARE(shown(window.get(), kind, name), expected);
}

// Applies through loadlangrecords with one record only. Every control without a record must keep
// its original text, including the "{}" placeholder, the radio item with its line break and the
// memo lines.
void TestQorLang::applyLeavesControlsWithoutRecords()
{
    QDir().mkpath(langpath(QString()));
    QVERIFY(writeall(langpath(QStringLiteral("de_Testfm.lang")),
        langfile({ QStringLiteral("check_LogCB=Protokoll") })));
    auto window = makewindow();
    langfiledefn file;
    file.init(base());
    file.loadlangrecords(QStringLiteral("Testfm"), QStringLiteral("de"), window.get());
    QCOMPARE(shown(window.get(), QStringLiteral("check"), QStringLiteral("LogCB")),
        QStringLiteral("Protokoll"));
    QCOMPARE(shown(window.get(), QStringLiteral("label"), QStringLiteral("PlaceLab")),
        QStringLiteral("{}"));
    QCOMPARE(shown(window.get(), QStringLiteral("radio-items"), QStringLiteral("ModeRG")),
        QStringLiteral("Fast/Safe\nand slow"));
    QCOMPARE(shown(window.get(), QStringLiteral("memo"), QStringLiteral("NotesMemo")),
        QStringLiteral("one/two"));
}

void TestQorLang::messageKey_data()
{
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("key");

    // Each blank, colon, backslash, equals sign, quote or slash becomes '_'. For example, "Save
    // as: \x" turns blank, colon, blank and backslash into "_", "_", "_" and "_", giving
    // "Save_as___x".
    QTest::newRow("colon at the end")
        << QStringLiteral("Cannot delete file:") << QStringLiteral("Cannot_delete_file_");
    QTest::newRow("blank, colon, backslash")
        << QStringLiteral("Save as: \\x") << QStringLiteral("Save_as___x");
    // Outer blanks are trimmed and '&' is removed rather than replaced, so "  &Open file  " gives
    // "Open_file".
    QTest::newRow("blanks trimmed, ampersand removed")
        << QStringLiteral("  &Open file  ") << QStringLiteral("Open_file");
    QTest::newRow("equals and quotes")
        << QStringLiteral("a=\"b\" 'c'/d") << QStringLiteral("a__b___c__d");
    // Non-ASCII letters and '?' pass through unchanged.
    QTest::newRow("letters beyond ASCII kept")
        << QStringLiteral("Größe?") << QStringLiteral("Größe?");
}

void TestQorLang::messageKey()
{
    QFETCH(QString, message);
    QFETCH(QString, key);
    QCOMPARE(langmessagekey(message), key);
}

void TestQorLang::messages_data()
{
    QTest::addColumn<QStringList>("file");
    QTest::addColumn<bool>("writemode");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("shown"); // the message after findmessage
    QTest::addColumn<QString>("record"); // the record's text afterwards, null when none

    const QStringList translated { QStringLiteral(
        "message_Cannot_delete_file_=Löschen fehlgeschlagen:") };
    const QString message = QStringLiteral("Cannot delete file:");
    // Only read mode translates the message. In write mode the message comes back untranslated and
    // an existing record keeps its text. An empty record is filled with the message, and a message
    // with a "{0}" placeholder is never written.
    QTest::newRow("read: translated")
        << translated << false << message << QStringLiteral("Löschen fehlgeschlagen:")
        << QStringLiteral("Löschen fehlgeschlagen:");
    QTest::newRow("read: no record") << QStringList() << false << message << message << QString();
    QTest::newRow("write: new record") << QStringList() << true << message << message << message;
    QTest::newRow("write: existing record kept")
        << translated << true << message << message << QStringLiteral("Löschen fehlgeschlagen:");
    QTest::newRow("write: empty record filled")
        << QStringList { QStringLiteral("message_Cannot_delete_file_=") } << true << message
        << message << message;
    QTest::newRow("write: placeholder never written")
        << QStringList() << true << QStringLiteral("{0} files") << QStringLiteral("{0} files")
        << QString();
}

void TestQorLang::messages()
{
    QFETCH(QStringList, file);
    QFETCH(bool, writemode);
    QFETCH(QString, message);
    QFETCH(QString, shown);
    QFETCH(QString, record);

    QDir().mkpath(langpath(QString()));
    if (!file.isEmpty())
        QVERIFY(writeall(langpath(QStringLiteral("de_Testfm.lang")), langfile(file)));
    langmessdefn run;
    // No window: the run serves messages alone. done() saves in write mode, and a fresh
    // langfiledefn then looks the record up by the same key langmessagekey derives.
    run.init(nullptr, base(), QStringLiteral("Testfm"), QStringLiteral("de"), writemode);
    QString s = message;
    run.findmessage(s);
    QCOMPARE(s, shown);
    run.done();

    langfiledefn after;
    after.init(base());
    after.readlangfile(QStringLiteral("Testfm"), QStringLiteral("de"));
    QString text;
    const bool found = after.readrecord(QStringLiteral("message"), langmessagekey(message), text);
    QCOMPARE(found, !record.isNull());
    if (found)
        QCOMPARE(text, record);
}

// A run opened for its messages alone must not replace the window's records when it saves.
void TestQorLang::messagesAloneKeepTheWindowsRecords()
{
    // readmessage shows only the text before the bar, and that is also what it records: "Ready".
    // The expected lines are in key order, and the window's button record stays among them.
    QDir().mkpath(langpath(QString()));
    QVERIFY(writeall(langpath(QStringLiteral("Default_Testfm.lang")),
        langfile({ QStringLiteral("button_OkBtn=&OK") })));
    langmessdefn run;
    run.init(nullptr, base(), QStringLiteral("Testfm"), QString(), true);
    QString s;
    run.readmessage(s, QStringLiteral("Ready|details follow"));
    QCOMPARE(s, QStringLiteral("Ready"));
    run.writemessage(QStringLiteral("Done."), QStringLiteral("Done!"));
    run.done();

    langfiledefn file;
    file.init(base());
    file.readlangfile(QStringLiteral("Testfm"), QString());
    QCOMPARE(file.langrecords.lines(),
        QStringList({ QStringLiteral("button_OkBtn=&OK"), QStringLiteral("message_Done.=Done!"),
            QStringLiteral("message_Ready=Ready") }));
}

void TestQorLang::fileFormat()
{
    QDir().mkpath(langpath(QString()));
    const QString path = langpath(QStringLiteral("Default_Testfm.lang"));
    // Input holds a duplicate line, CRLF and LF line ends, a blank line and no final line end.
    // Reading keeps three records.
    QVERIFY(writeall(path, "label_b=B\nlabel_b=B\nLabel_A=  spaced  \r\n\r\nbutton_C=C"));
    langfiledefn file;
    file.init(base());
    file.readlangfile(QStringLiteral("Testfm"), QString());
    QCOMPARE(file.langfilename, path);
    QCOMPARE(file.langrecords.count(), 3); // identical lines once, blank line dropped
    QString text;
    // The lookup ignores letter case, so "a" finds Label_A, and its text comes back trimmed.
    QVERIFY(file.readrecord(QStringLiteral("label"), QStringLiteral("a"), text));
    QCOMPARE(text, QStringLiteral("spaced"));
    QVERIFY(!file.readrecord(QStringLiteral("label"), QStringLiteral("zz"), text));
    QCOMPARE(text, QStringLiteral("spaced")); // unchanged when missing

    // Replacing label_b also takes the new key spelling: the output shows LABEL_B. The "{name}"
    // placeholder and the empty text add no record, and the non-ASCII key is stored as UTF-8.
    file.writerecord(QStringLiteral("LABEL"), QStringLiteral("B"), QStringLiteral("Bee"));
    file.writerecord(QStringLiteral("label"), QStringLiteral("d"), QStringLiteral("{name}"));
    file.writerecord(QStringLiteral("label"), QStringLiteral("e"), QString());
    file.writerecord(QStringLiteral("check"), QStringLiteral("ä"), QStringLiteral("Ä"));
    QVERIFY(file.savefile());
    // Saved with a byte-order mark, CRLF after every line including the last, and records sorted
    // without regard to letter case. Label_A keeps its blanks in the file even though readrecord
    // trims them.
    QCOMPARE(readall(path),
        QByteArray("\xEF\xBB\xBF"
                   "button_C=C\r\n"
                   "check_\xC3\xA4=\xC3\x84\r\n"
                   "Label_A=  spaced  \r\n"
                   "LABEL_B=Bee\r\n"));
}

void TestQorLang::fileNames_data()
{
    QTest::addColumn<QString>("langcode");
    QTest::addColumn<QString>("filename");
    QTest::newRow("empty code") << QString() << QStringLiteral("Default_Installfm.lang");
    QTest::newRow("code") << QStringLiteral("de") << QStringLiteral("de_Installfm.lang");
}

// An empty code selects Default_<window>.lang and sets alangcode to "Default". init only makes the
// lang_files folder; the file first appears at done(), even though no record was added.
void TestQorLang::fileNames()
{
    QFETCH(QString, langcode);
    QFETCH(QString, filename);

    langmessdefn run;
    run.init(nullptr, base(), QStringLiteral("Installfm"), langcode, true);
    QVERIFY(QFileInfo(langpath(QString())).isDir()); // made by init
    QCOMPARE(run.langrec.langfilename, langpath(filename));
    QCOMPARE(run.alangcode, langcode.isEmpty() ? QStringLiteral("Default") : langcode);
    QVERIFY(!QFile::exists(run.langrec.langfilename)); // nothing read or written yet
    run.done();
    QVERIFY(QFile::exists(langpath(filename)));

    QStringList files;
    langfiledefn::findlangfiles(&files, langpath(QString()));
    QCOMPARE(files, QStringList { filename });
}

void TestQorLang::damagedFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("records"); // every record readable afterwards

    // A bad UTF-8 line is read as 8-bit text on its own, while valid lines in the same file stay
    // UTF-8.
    QTest::newRow("8-bit line among UTF-8 lines")
        << QByteArray("\xEF\xBB\xBFlabel_A=Gr\xC3\xB6\xC3\x9F"
                      "e\r\nlabel_B=Stra\xDF"
                      "e\r\n")
        << QStringList { QStringLiteral("label_A=Größe"), QStringLiteral("label_B=Straße") };
    QTest::newRow("cut inside a character")
        << QByteArray("label_A=ok\nlabel_B=\xC3\n")
        << QStringList { QStringLiteral("label_A=ok"), QStringLiteral("label_B=Ã") };
    // A lone CR ends a line like LF does.
    QTest::newRow("no line end, lone CR")
        << QByteArray("label_A=a\rlabel_B=b")
        << QStringList { QStringLiteral("label_A=a"), QStringLiteral("label_B=b") };
    // label_a and LABEL_A are both kept: only identical lines are dropped, and these differ in
    // text as well as case.
    QTest::newRow("8-bit file with a lone CR")
        << QByteArray("label_B=Stra\xDF"
                      "e\r\nlabel_a=x\rLABEL_A= y \n")
        << QStringList { QStringLiteral("label_B=Straße"), QStringLiteral("label_a=x"),
               QStringLiteral("LABEL_A= y ") };
    QTest::newRow("two byte-order marks before an 8-bit byte")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                      "butt\xEF"
                      "Ad")
        << QStringList { QStringLiteral("\u00EF\u00BB\u00BF"
                                        "butt\u00EF"
                                        "Ad") };
    QTest::newRow("a second byte-order mark in a UTF-8 file")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF"
                      "label_A=a\n")
        << QStringList { QStringLiteral("\uFEFFlabel_A=a") };
    // Lines without '=' are kept as records, and any '=' after the first belongs to the text.
    QTest::newRow("lines without equals sign")
        << QByteArray("garbage\nlabel_A=a=b\n")
        << QStringList { QStringLiteral("garbage"), QStringLiteral("label_A=a=b") };
}

// Pass one reads the damaged file, and reading rewrites it as UTF-8. Pass two must read the same
// records from the rewritten file, and only then must langlinesfrom find the bytes valid.
void TestQorLang::damagedFile()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, records);

    QDir().mkpath(langpath(QString()));
    const QString path = langpath(QStringLiteral("de_Testfm.lang"));
    QVERIFY(writeall(path, bytes));
    for (int pass = 0; pass < 2; ++pass) { // the second pass reads the converted file
        langfiledefn file;
        file.init(base());
        file.readlangfile(QStringLiteral("Testfm"), QStringLiteral("de"));
        QCOMPARE(file.langrecords.lines(), records);
        bool valid = false;
        langfiledefn::langlinesfrom(readall(path), &valid);
        QVERIFY2(valid || pass == 0, "the file was not converted to UTF-8");
    }
}

void TestQorLang::codeInOtherCase_data()
{
    QTest::addColumn<QStringList>("files"); // each holding button_OkBtn=&Gut
    QTest::addColumn<QString>("langcode");
    QTest::addColumn<QString>("used");
    QTest::addColumn<bool>("found");

    // A file whose name differs only in the letter case of the code is used instead of creating a
    // second file. When both spellings exist, the exact one wins; files of other windows never
    // match.
    QTest::newRow("code in capitals in the file name")
        << QStringList { QStringLiteral("DE_Testfm.lang") } << QStringLiteral("de")
        << QStringLiteral("DE_Testfm.lang") << true;
    QTest::newRow("code in capitals given")
        << QStringList { QStringLiteral("de_Testfm.lang") } << QStringLiteral("DE")
        << QStringLiteral("de_Testfm.lang") << true;
    QTest::newRow("default language") << QStringList { QStringLiteral("DEFAULT_Testfm.lang") }
                                      << QString() << QStringLiteral("DEFAULT_Testfm.lang") << true;
    QTest::newRow("the exact spelling first")
        << QStringList { QStringLiteral("DE_Testfm.lang"), QStringLiteral("de_Testfm.lang") }
        << QStringLiteral("de") << QStringLiteral("de_Testfm.lang") << true;
    QTest::newRow("another window's file is not taken")
        << QStringList { QStringLiteral("DE_Testfm2.lang"), QStringLiteral("de_Test.lang") }
        << QStringLiteral("de") << QStringLiteral("de_Testfm.lang") << false;
}

// The collect run writes into the file it found, keeping &Gut, so the folder must hold the given
// files plus at most the one named in used. The apply run then shows &Gut when found, or the
// collected &OK. NameLab stays "Name" because collecting wrote its own text.
void TestQorLang::codeInOtherCase()
{
    QFETCH(QStringList, files);
    QFETCH(QString, langcode);
    QFETCH(QString, used);
    QFETCH(bool, found);

    QDir().mkpath(langpath(QString()));
    for (const QString &name : files)
        QVERIFY(writeall(langpath(name), langfile({ QStringLiteral("button_OkBtn=&Gut") })));
    auto window = makewindow();
    langmessdefn collect;
    collect.init(window.get(), base(), QStringLiteral("Testfm"), langcode, true);
    QCOMPARE(collect.langrec.langfilename, langpath(used));
    collect.doscreenparse(window.get());
    collect.done();

    // One file per language: the collect run wrote into the one that was there.
    QStringList expected = files;
    if (!expected.contains(used))
        expected << used;
    expected.sort();
    QCOMPARE(QDir(langpath(QString())).entryList(QDir::Files, QDir::Name), expected);

    auto fresh = makewindow();
    langmessdefn apply;
    apply.init(fresh.get(), base(), QStringLiteral("Testfm"), langcode, false);
    apply.doscreenparse(fresh.get());
    QCOMPARE(shown(fresh.get(), QStringLiteral("button"), QStringLiteral("OkBtn")),
        found ? QStringLiteral("&Gut") : QStringLiteral("&OK"));
    QCOMPARE(shown(fresh.get(), QStringLiteral("label"), QStringLiteral("NameLab")),
        QStringLiteral("Name"));
}

void TestQorLang::unreadableFile_data()
{
    QTest::addColumn<QString>("run");
    QTest::addColumn<int>("warnings");

    // Only the write-mode runs report a library warning about the unreadable file; applying
    // reports none.
    QTest::newRow("collecting a window") << QStringLiteral("collect") << 1;
    QTest::newRow("collecting messages alone") << QStringLiteral("messages") << 1;
    QTest::newRow("applying") << QStringLiteral("apply") << 0;
}

namespace {
// Global because the handler is a plain function pointer; reset before each row.
int gLibraryWarnings = 0;
void countwarning(const QString &, int aUseMode, const QString &)
{
    // Counts only calls whose mode argument is 1; the other arguments are ignored.
    if (aUseMode == 1)
        ++gLibraryWarnings;
}
} // namespace

// A file that exists but cannot be read is no empty file: nothing is written over it.
void TestQorLang::unreadableFile()
{
    // If holds() is false, the file is still readable to this process and the row is skipped. The
    // block ends unreadable's life before the file is read back.
    QFETCH(QString, run);
    QFETCH(int, warnings);

    QDir().mkpath(langpath(QString()));
    const QString path = langpath(QStringLiteral("de_Testfm.lang"));
    const QByteArray bytes
        = langfile({ QStringLiteral("button_OkBtn=&Gut"), QStringLiteral("message_Ready=Bereit") });
    QVERIFY(writeall(path, bytes));
    auto window = makewindow();
    gLibraryWarnings = 0;
    QorLib::setLibraryMessageHandler(countwarning);
    int error = 0;
    {
        const TUnreadableFile unreadable(path);
        if (!unreadable.holds())
            QSKIP("this machine lets the test read a file without read rights");
        langmessdefn lang;
        // Write mode for both collect rows, read mode for the apply row.
        lang.init(window.get(), base(), QStringLiteral("Testfm"), QStringLiteral("de"),
            run != QStringLiteral("apply"));
        if (run == QStringLiteral("messages")) {
            QString message = QStringLiteral("Saved");
            lang.findmessage(message);
        } else {
            lang.doscreenparse(window.get());
        }
        lang.done();
        error = lang.langrec.langreaderror;
    }
    QorLib::setLibraryMessageHandler(nullptr);
    // The bytes must be unchanged, no other file may be left in the folder (hidden ones included),
    // and the error must be access denied. The button keeps "&OK" because no record was applied.
    QCOMPARE(readall(path), bytes);
    QCOMPARE(QDir(langpath(QString())).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("de_Testfm.lang") });
    QCOMPARE(error, int(QorLib::Platform::ErrAccessDenied));
    QCOMPARE(gLibraryWarnings, warnings);
    QCOMPARE(shown(window.get(), QStringLiteral("button"), QStringLiteral("OkBtn")),
        QStringLiteral("&OK"));
}

void TestQorLang::failedWriteKeepsThePreviousFile()
{
    QDir().mkpath(langpath(QString()));
    const QString path = langpath(QStringLiteral("de_Testfm.lang"));
    const QByteArray previous = langfile({ QStringLiteral("label_A=a") });
    QVERIFY(writeall(path, previous));
    langfiledefn file;
    file.init(base());
    file.readlangfile(QStringLiteral("Testfm"), QStringLiteral("de"));
    // A 4096-character record makes the saved file larger than the 1024-byte limit set next, so
    // savefile must fail.
    file.writerecord(QStringLiteral("memo"), QStringLiteral("Long"), QString(4096, u'x'));
    {
        const FileSizeLimit limit(1024);
        QVERIFY(!file.savefile());
    }
    // After the failed save, the old bytes must be intact and no extra file, hidden or not, may
    // remain beside it.
    QCOMPARE(readall(path), previous);
    QCOMPARE(QDir(langpath(QString())).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("de_Testfm.lang") });
}

// The window's object name "TInstallForm" differs from the form name "Installfm", so the first run
// records the alias "TInstallForm=Installfm".
void TestQorLang::aliases()
{
    QWidget window;
    window.setObjectName(QStringLiteral("TInstallForm"));
    langmessdefn first;
    first.init(&window, base(), QStringLiteral("Installfm"), QString(), false);
    QCOMPARE(first.aformname, QStringLiteral("Installfm"));
    QCOMPARE(langaliases(), QStringList { QStringLiteral("TInstallForm=Installfm") });

    // A later run under the component's own name uses the window's first name.
    langmessdefn second;
    // "tinstallform" differs from the object name only in letter case, yet it resolves to
    // Installfm through the alias, and no second alias is added.
    second.init(&window, base(), QStringLiteral("tinstallform"), QString(), false);
    QCOMPARE(second.aformname, QStringLiteral("Installfm"));
    QCOMPARE(second.langrec.langfilename, langpath(QStringLiteral("Default_Installfm.lang")));
    QCOMPARE(langaliases().size(), 1);
}

QTEST_MAIN(TestQorLang)
#include "tst_qorlang.moc"
