// Starting in a language chosen at run time: windows take their file's texts when first shown,
// message boxes and the system's message dialog take their window's message records, and a
// language without files changes nothing.
#include "common/dialogs/qordialogu.h"
#include "installer/lang/qorlang.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

bool writelangfile(const QString &path, const QStringList &lines)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    const QByteArray bytes = langfiledefn::langbytesfrom(lines);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

class TestQorLangStart : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void windowName_data();
    void windowName();
    void unknownLanguageChangesNothing_data();
    void unknownLanguageChangesNothing();
    void windowsTakeTheirTextsWhenShown();
    void messageBoxesTakeTheirWindowsMessages();

private:
    QString langpath(const QString &name) const
    {
        return pDir.filePath(QStringLiteral("lang_files/") + name);
    }
    QTemporaryDir pDir;
};

void TestQorLangStart::initTestCase()
{
    QVERIFY(pDir.isValid());
    QVERIFY(writelangfile(langpath(QStringLiteral("de_Mainfm.lang")),
        { QStringLiteral("button_GoBtn=&Los"),
            QStringLiteral("message_Are_you_sure?=Sind Sie sicher?"),
            QStringLiteral("message_Yes=&Ja"), QStringLiteral("message_Warning=Warnung") }));
}

void TestQorLangStart::windowName_data()
{
    QTest::addColumn<QString>("objectname");
    QTest::addColumn<QString>("windowname");
    QTest::newRow("own name") << QStringLiteral("Installfm") << QStringLiteral("Installfm");
    QTest::newRow("class name loses its T")
        << QStringLiteral("QWidget") << QStringLiteral("QWidget");
    QTest::newRow("unnamed") << QString() << QString();
}

void TestQorLangStart::windowName()
{
    QFETCH(QString, objectname);
    QFETCH(QString, windowname);
    QWidget w;
    w.setObjectName(objectname);
    QCOMPARE(langwindowname(&w), windowname);
    TQorDialogFrm dialog;
    QCOMPARE(langwindowname(&dialog), QStringLiteral("QorDialogFrm"));
}

void TestQorLangStart::unknownLanguageChangesNothing_data()
{
    QTest::addColumn<QString>("code");
    QTest::newRow("no files") << QStringLiteral("fr");
    QTest::newRow("empty") << QString();
    QTest::newRow("path outside the folder") << QStringLiteral("../lang_files/de");
}

void TestQorLangStart::unknownLanguageChangesNothing()
{
    QFETCH(QString, code);
    QVERIFY(!startinlanguage(code, pDir.path()));
    QCOMPARE(currentlangcode, QString());
}

void TestQorLangStart::windowsTakeTheirTextsWhenShown()
{
    QVERIFY(startinlanguage(QStringLiteral("DE"), pDir.path())); // letter case of the code ignored
    QCOMPARE(currentlangcode, QStringLiteral("de"));

    QWidget window;
    window.setObjectName(QStringLiteral("Mainfm"));
    auto *go = new QPushButton(QStringLiteral("&Go"), &window);
    go->setObjectName(QStringLiteral("GoBtn"));
    QCOMPARE(go->text(), QStringLiteral("&Go")); // nothing before the window shows
    window.show();
    QCOMPARE(go->text(), QStringLiteral("&Los"));

    // Applied once: a text the program sets later survives hiding and showing again.
    go->setText(QStringLiteral("&Weiter"));
    window.hide();
    window.show();
    QCOMPARE(go->text(), QStringLiteral("&Weiter"));
}

void TestQorLangStart::messageBoxesTakeTheirWindowsMessages()
{
    QWidget window;
    window.setObjectName(QStringLiteral("Mainfm"));
    window.show();

    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"),
        QStringLiteral("Are you sure?"), QMessageBox::NoButton, &window);
    box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    QTimer::singleShot(0, &box, &QDialog::accept);
    box.exec();
    QCOMPARE(box.text(), QStringLiteral("Sind Sie sicher?"));
    QCOMPARE(box.windowTitle(), QStringLiteral("Warnung"));
    QCOMPARE(box.buttons().at(0)->text(), QStringLiteral("&Ja"));
    QCOMPARE(box.buttons().at(1)->text(), QStringLiteral("&No")); // no record: unchanged

    TQorDialogFrm dialog(&window);
    dialog.setMessageStr(QStringLiteral("Are you sure?"));
    dialog.setTitleStr(QStringLiteral("Unknown title"));
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    dialog.exec();
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("MessageLbl"))->text(),
        QStringLiteral("Sind Sie sicher?"));
    QCOMPARE(dialog.findChild<QLabel *>(QStringLiteral("TitleLbl"))->text(),
        QStringLiteral("Unknown title"));
}

QTEST_MAIN(TestQorLangStart)
#include "tst_qorlangstart.moc"
