// The collect tool run as a program: it writes a file for every window of the installer, leaves
// run-time texts out, keeps records edited by hand, and everything it collects has a German record
// in the files the demo ships.
#include "installer/lang/qorlang.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Folder of the language files the demo ships, fixed at build time. collectedHasGerman reads de_
// and Default_ files for each window from it, and collect() passes installer-messages.txt from it
// to the tool.
const QString kShipped = QStringLiteral(KELMORA_DEMO_LANG_FILES);

// Returns the key of each line (the text before the first '='), case-folded so that keys differing
// only in letter case match. A line with no '=' gives indexOf -1, and QString::left(-1) returns
// the whole string, so the whole line becomes its key.
QStringList keysof(const QStringList &lines)
{
    QStringList keys;
    for (const QString &line : lines)
        keys << line.left(line.indexOf(QLatin1Char('='))).toCaseFolded();
    return keys;
}

} // namespace

class TestLangCollect : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void collectedHasGerman_data();
    void collectedHasGerman();
    void runTimeTextsLeftOut();
    void editedRecordsKept();

private:
    int collect();
    QStringList lines(const QString &file) const;

    // One directory for the whole test case: initTestCase fills it once and every later slot reads
    // the same output. QtTest runs slots in declaration order, so editedRecordsKept, which
    // rewrites Default_Fpopup.lang and runs the tool again, comes after the slots that compare the
    // first run's output.
    QTemporaryDir pDir;
};

// Runs the tool in its own process. HOME and ALLUSERSPROFILE point at the temporary directory, so
// paths the tool takes from them land there. QT_QPA_PLATFORM=offscreen lets it build its windows
// without a display.
int TestLangCollect::collect()
{
    QProcess tool;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), pDir.path());
    env.insert(QStringLiteral("ALLUSERSPROFILE"), pDir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    tool.setProcessEnvironment(env);
    // Arguments: the temporary directory, an empty string, and the shipped installer-messages
    // file.
    tool.start(QStringLiteral(KELMORA_LANGCOLLECT),
        { pDir.path(), QString(), kShipped + QStringLiteral("/installer-messages.txt") });
    // Waits up to 60000 ms, one minute. On timeout it returns -1, and the QProcess destructor
    // kills the tool.
    if (!tool.waitForFinished(60000))
        return -1;
    if (tool.exitCode() != 0)
        qWarning().noquote() << tool.readAllStandardError();
    // A crash also yields -1, whatever exitCode() holds, so only a normal exit can return 0.
    return tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
}

QStringList TestLangCollect::lines(const QString &file) const
{
    QStringList result;
    // The status readlanglines returns is dropped here. collectedHasGerman instead compares the
    // status with 0 when it reads the shipped files.
    langfiledefn::readlanglines(pDir.filePath(QStringLiteral("lang_files/")) + file, result);
    return result;
}

void TestLangCollect::initTestCase()
{
    QVERIFY(pDir.isValid());
    QCOMPARE(collect(), 0);
}

void TestLangCollect::collectedHasGerman_data()
{
    QTest::addColumn<QString>("window");
    QTest::newRow("main window") << QStringLiteral("Installfm");
    QTest::newRow("Backups") << QStringLiteral("Backupsfm");
    QTest::newRow("chart") << QStringLiteral("ovchartfm");
    QTest::newRow("language editor") << QStringLiteral("UpdLangfm");
    QTest::newRow("popup menu") << QStringLiteral("Fpopup");
}

// A control or message added to a window without its German record fails here.
void TestLangCollect::collectedHasGerman()
{
    // Every collected key, compared without letter case, must appear in the shipped German file.
    // For example, a collected "message_Exit=Exit" needs a de_ record whose key folds to
    // "message_exit".
    QFETCH(QString, window);
    const QStringList collected = lines(QStringLiteral("Default_") + window + QStringLiteral(".lang"));
    QVERIFY(!collected.isEmpty());
    QStringList german;
    QCOMPARE(langfiledefn::readlanglines(
                 kShipped + QStringLiteral("/de_") + window + QStringLiteral(".lang"), german),
        0);
    const QStringList germankeys = keysof(german);
    QStringList missing;
    for (const QString &key : keysof(collected)) {
        if (!germankeys.contains(key))
            missing << key;
    }
    QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("no German: ") + missing.join(u' ')));
    // The shipped default file is what the tool collects.
    QStringList shipped;
    QCOMPARE(langfiledefn::readlanglines(
                 kShipped + QStringLiteral("/Default_") + window + QStringLiteral(".lang"), shipped),
        0);
    // A line-for-line comparison, so the shipped Default_ file must be collected again whenever a
    // window changes.
    QCOMPARE(collected, shipped);
}

// Scans every file the tool wrote for texts that depend on the run: the tool's executable name,
// the system temporary path, and any label_Autolab record.
void TestLangCollect::runTimeTextsLeftOut()
{
    for (const QString &file : QDir(pDir.filePath(QStringLiteral("lang_files"))).entryList(QDir::Files)) {
        for (const QString &line : lines(file)) {
            QVERIFY2(!line.contains(QStringLiteral("Langcollect-Program.exe")), qPrintable(line));
            QVERIFY2(!line.contains(QDir::tempPath()), qPrintable(line));
            QVERIFY2(!line.startsWith(QStringLiteral("label_Autolab=")), qPrintable(line));
        }
    }
}

// Changes the text of one record and deletes another, saves the file in the library's own format,
// then runs the tool again. The changed text must survive. The deleted record must come back with
// its collected text.
void TestLangCollect::editedRecordsKept()
{
    const QString file = pDir.filePath(QStringLiteral("lang_files/Default_Fpopup.lang"));
    QStringList edited = lines(QStringLiteral("Default_Fpopup.lang"));
    const qsizetype row = edited.indexOf(QStringLiteral("message_Set_Font=Set Font"));
    QVERIFY(row >= 0);
    edited[row] = QStringLiteral("message_Set_Font=Choose a font");
    edited.removeAll(QStringLiteral("message_Exit=Exit"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(langfiledefn::langbytesfrom(edited));
    out.close();

    QCOMPARE(collect(), 0);
    const QStringList again = lines(QStringLiteral("Default_Fpopup.lang"));
    QVERIFY(again.contains(QStringLiteral("message_Set_Font=Choose a font")));
    QVERIFY(again.contains(QStringLiteral("message_Exit=Exit"))); // collected anew
}

QTEST_MAIN(TestLangCollect)
#include "tst_langcollect.moc"
