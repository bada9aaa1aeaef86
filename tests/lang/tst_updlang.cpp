// The language editor on a real window over real files: listing and filtering, updating by the
// Index column, carrying a change to equal texts, Delete and Reset, switching language and file,
// its settings, and translating one record or the whole file against a local HTTPS endpoint.
#include "platform/qoriniprofile.h"
#include "qorfiles.h"
#include "qorlang.h"
#include "tst_translateserver.h"
#include "updlangu.h"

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

QStringList readlines(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? langfiledefn::langlinesfrom(f.readAll()) : QStringList();
}

QStringList L(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *t : texts)
        list << QString::fromUtf8(t);
    return list;
}

bool writelines(const QString &file, const QStringList &lines)
{
    QFile f(file);
    const QByteArray bytes = langfiledefn::langbytesfrom(lines);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

const QStringList Sample
    = L({ "button_Closebtn=Close", "label_Namelab=Name:", "label_Titlelab=Name",
        "memo_Notesmemo=First line|Second line", "nounderscore=kept", "radio_Kindrg=Kind" });

} // namespace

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
    void translatesrecord_data();
    void translatesrecord();
    void bulk_data();
    void opensforwindow();
    void bulk();

private:
    // Opens the editor on the file Default_Testfm.lang holding `lines`.
    void openeditor(const QStringList &lines);
    QTreeWidgetItem *row(const QString &name) const;
    void click(const QString &name);
    QStringList listednames() const;
    QString file(const QString &name) const { return pLangFolder + name; }
    template <class T> T *control(const char *name) const
    {
        T *w = pEditor->findChild<T *>(QLatin1String(name));
        Q_ASSERT(w);
        return w;
    }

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
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(pDir.filePath(QStringLiteral("home/.config"))));
    QDir().mkpath(pDir.filePath(QStringLiteral("home/.config")));
    qputenv("ALLUSERSPROFILE", QFile::encodeName(pDir.filePath(QStringLiteral("machine"))));
    QDir().mkpath(pDir.filePath(QStringLiteral("machine")));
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
    QDir(pDir.filePath(QStringLiteral("files"))).removeRecursively();
    QDir(pDir.filePath(QStringLiteral("config"))).removeRecursively();
    QDir().mkpath(pLangFolder);
    QDir().mkpath(pDir.filePath(QStringLiteral("config")));
}

void TestUpdLang::cleanup()
{
    if (pEditor)
        pEditor->close();
    pEditor.reset();
}

void TestUpdLang::openeditor(const QStringList &lines)
{
    QVERIFY(writelines(file(QStringLiteral("Default_Testfm.lang")), lines));
    pEditor = std::make_unique<TUpdLangfm>(nullptr, pDir.filePath(QStringLiteral("config")));
    pEditor->callingform = QStringLiteral("Testfm");
    pEditor->langfolder = pLangFolder;
    pEditor->langfile = file(QStringLiteral("Default_Testfm.lang"));
    pEditor->show();
    QVERIFY(QTest::qWaitForWindowExposed(pEditor.get()));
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
    const QRect cell = list->visualItemRect(item);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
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
    QTest::newRow("equal texts follow, punctuation kept")
        << QString() << QStringLiteral("Titlelab") << QStringLiteral("Nom")
        << L({ "button_Closebtn=Close", "label_Namelab=Nom:", "label_Titlelab=Nom",
               "memo_Notesmemo=First line|Second line", "nounderscore=kept", "radio_Kindrg=Kind" })
        << QStringLiteral("Notesmemo");
    QTest::newRow("multi-line record")
        << QString() << QStringLiteral("Notesmemo") << QStringLiteral("Erste\nx|y\nZweite")
        << L({ "button_Closebtn=Close", "label_Namelab=Name:", "label_Titlelab=Name",
               "memo_Notesmemo=Erste|\"x|y\"|Zweite", "nounderscore=kept", "radio_Kindrg=Kind" })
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
    QVERIFY(QDir().mkpath(name));
    click(QStringLiteral("Closebtn"));
    control<QLineEdit>("Langcontented")->setText(QStringLiteral("Schließen"));
    TWarningWatch watch;
    QTest::mouseClick(control<QPushButton>("Langupdbtn"), Qt::LeftButton);
    QCOMPARE(watch.count, 1);
    QCOMPARE(row(QStringLiteral("Closebtn"))->text(2), QStringLiteral("Schließen"));
    QCOMPARE(pEditor->langfilelist.first(), QStringLiteral("button_Closebtn=Schließen"));
    QVERIFY(QFileInfo(name).isDir());
}

void TestUpdLang::deletes_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("selectedafter");
    QTest::newRow("Delete") << QStringLiteral("Deletebtn") << QStringLiteral("Namelab")
                            << QStringLiteral("Titlelab");
    QTest::newRow("Reset") << QStringLiteral("Resetbtn") << QStringLiteral("Namelab")
                           << QStringLiteral("Titlelab");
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
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QString>("expectedfile");
    QTest::addColumn<QStringList>("expectedlines");
    QTest::newRow("new language starts as a copy")
        << QStringLiteral("fr") << QStringList() << QStringLiteral("fr_Testfm.lang") << Sample;
    const QStringList german = L({ "button_Closebtn=Schließen" });
    QTest::newRow("existing language loaded unchanged")
        << QStringLiteral("de") << german << QStringLiteral("de_Testfm.lang") << german;
    QTest::newRow("empty code is the default")
        << QString() << QStringList() << QStringLiteral("Default_Testfm.lang") << Sample;
}

void TestUpdLang::switcheslanguage()
{
    QFETCH(QString, code);
    QFETCH(QStringList, existing);
    QFETCH(QString, expectedfile);
    QFETCH(QStringList, expectedlines);
    if (!existing.isEmpty())
        QVERIFY(writelines(file(code + QStringLiteral("_Testfm.lang")), existing));
    openeditor(Sample);
    pEditor->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(pEditor.get()));
    auto *language = control<QLineEdit>("Languageed");
    QCOMPARE(language->text(), QStringLiteral("Default"));
    language->setFocus();
    language->setText(code);
    control<QLineEdit>("FilterEd")->setFocus();
    QCOMPARE(QDir::cleanPath(pEditor->langfile), QDir::cleanPath(file(expectedfile)));
    QCOMPARE(pEditor->langfilelist, expectedlines);
    QCOMPARE(readlines(file(expectedfile)), expectedlines);
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), Sample);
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
    Q_EMIT files->activated(1);
    QCOMPARE(listednames(), L({ "Saved@0" }));
    files->setCurrentIndex(0);
    Q_EMIT files->activated(0);
    QCOMPARE(listednames().size(), 5);
}

void TestUpdLang::remembers()
{
    openeditor(Sample);
    control<QLineEdit>("Fromlanged")->setText(QStringLiteral("en"));
    control<QLineEdit>("ToLanged")->setText(QStringLiteral("de"));
    pEditor->close();
    const QorLib::TQorIniFile ini(pDir.filePath(QStringLiteral("config/Updlangsettings.ini")));
    QCOMPARE(ini.ReadString(QStringLiteral("Google"), QStringLiteral("Tocode"), QString()),
        QStringLiteral("de"));
    openeditor(Sample);
    QCOMPARE(control<QLineEdit>("Fromlanged")->text(), QStringLiteral("en"));
    QCOMPARE(control<QLineEdit>("ToLanged")->text(), QStringLiteral("de"));
}

void TestUpdLang::translatesrecord_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("warnings");
    QTest::newRow("word, punctuation kept")
        << QStringLiteral("Namelab") << false << QStringLiteral("de-Name:") << 0;
    QTest::newRow("memo lines") << QStringLiteral("Notesmemo") << false
                                << QStringLiteral("de-First line\nde-Second line") << 0;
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
    QTest::mouseClick(control<QPushButton>("Googlebtn"), Qt::LeftButton);
    QCOMPARE(watch.count, warnings);
    QCOMPARE(server.requestlines.size(), 1);
    const bool multiline = TUpdLangfm::ismultiline(row(name)->text(0));
    QCOMPARE(multiline ? control<QPlainTextEdit>("langcontentmemo")->toPlainText()
                       : control<QLineEdit>("Langcontented")->text(),
        shown);
    // Only Update stores it.
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), Sample);
}

void TestUpdLang::bulk_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<bool>("withmemo");
    QTest::addColumn<bool>("fail");
    QTest::addColumn<int>("calls");
    QTest::newRow("25 records, 3 calls") << 25 << false << false << 3;
    QTest::newRow("10 records, 1 call") << 10 << false << false << 1;
    QTest::newRow("a memo has a call of its own") << 12 << true << false << 3;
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
    QVERIFY(control<QPushButton>("Bulkbtn")->isEnabled());
    QVERIFY(!control<QWidget>("Bulkpb")->isVisible());
    QStringList expected = lines;
    if (!fail) {
        for (QString &line : expected)
            line.replace(QStringLiteral("=&Word"), QStringLiteral("=&de-Word"))
                .replace(QStringLiteral("One|Two"), QStringLiteral("de-One|de-Two"));
    }
    QCOMPARE(readlines(file(QStringLiteral("Default_Testfm.lang"))), expected);
}

void TestUpdLang::opensforwindow()
{
    QorLib::Win32findfilesfolderresult = pDir.filePath(QStringLiteral("files/"));
    QVERIFY(writelines(file(QStringLiteral("de_Testfm.lang")), Sample));
    QWidget window;
    window.setObjectName(QStringLiteral("Testfm"));
    window.setWindowTitle(QStringLiteral("Test window"));
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QString firstentry;
    QString preselected;
    auto answer = QorTest::whenModal(QorTest::isModal<TUpdLangfm>(), [&](QWidget *modal) {
        firstentry = modal->findChild<QComboBox *>(QStringLiteral("LangfileCB"))->itemText(0);
        const QTreeWidgetItem *current
            = modal->findChild<QTreeWidget *>(QStringLiteral("Langlv"))->currentItem();
        preselected = current ? current->text(1) : QString();
        modal->findChild<QLineEdit *>(QStringLiteral("Languageed"))->setText(QStringLiteral("fr"));
        static_cast<QDialog *>(modal)->reject();
    });
    QCOMPARE(openlangeditor(&window, QStringLiteral("de"), QStringLiteral("Titlelab")),
        QStringLiteral("fr"));
    QVERIFY(answer->done);
    QCOMPARE(firstentry, QStringLiteral("Test window"));
    QCOMPARE(preselected, QStringLiteral("Titlelab"));
    QorLib::Win32findfilesfolderresult.clear();
}

QTEST_MAIN(TestUpdLang)
#include "tst_updlang.moc"
