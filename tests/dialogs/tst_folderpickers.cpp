// The folder pickers: which dialog opens, where it starts, and what a choice or a cancel gives.
#include "common/dialogs/qorfolderpickers.h"
#include "common/dialogs/qorwidgets.h"
#include "common/dialogs/tlabelededit.h"
#include "tests/support/qortestmodal.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

using namespace QorLib;

namespace {

// Records how the folder dialog looked at the moment it was answered. classic is true when
// DontUseNativeDialog was set, and owner is the dialog's parent widget.
struct SeenDialog {
    bool classic = false;
    QString title;
    QString startDir;
    QWidget *owner = nullptr;
};

// Answers the next folder dialog: chooses `choice`, or cancels when it is empty.
QorTest::ModalAnswerPtr answerFolderDialog(const QString &choice, SeenDialog &seen)
{
    // The handler runs once a QFileDialog is modal and captures seen by reference, so the caller's
    // SeenDialog must outlive the answer. Title, start folder and owner are read before the dialog
    // is answered.
    return QorTest::whenModal(QorTest::isModal<QFileDialog>(), [choice, &seen](QWidget *modal) {
        auto *dialog = static_cast<QFileDialog *>(modal);
        seen.classic = dialog->testOption(QFileDialog::DontUseNativeDialog);
        seen.title = dialog->windowTitle();
        seen.startDir = dialog->directory().absolutePath();
        seen.owner = dialog->parentWidget();
        // An empty choice takes the cancel path through reject.
        if (choice.isEmpty()) {
            dialog->reject();
            return;
        }
        // Opening the folder and choosing it, with nothing typed in the name box.
        dialog->setDirectory(choice);
        static_cast<QDialog *>(dialog)->accept(); // the dialog's own Choose
    });
}

} // namespace

class TestFolderPickers : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void classicBrowser_data();
    void classicBrowser();
    void nativeDialog_data();
    void nativeDialog();
    void selectfolderByMethod_data();
    void selectfolderByMethod();
    void selectfolderFillsEditBox_data();
    void selectfolderFillsEditBox();

private:
    // The temporary folder and its subfolders are removed when the test object is destroyed.
    QTemporaryDir pTemp;
    QString pStart;
    QString pData;
};

// Runs once before every test. The folders are stored as canonical paths, with symlinks resolved,
// so they compare equal to the absolute path the dialog reports.
void TestFolderPickers::initTestCase()
{
    QVERIFY(pTemp.isValid());
    QDir(pTemp.path()).mkpath(QStringLiteral("start"));
    QDir(pTemp.path()).mkpath(QStringLiteral("Data"));
    pStart = QDir(pTemp.filePath(QStringLiteral("start"))).canonicalPath();
    pData = QDir(pTemp.filePath(QStringLiteral("Data"))).canonicalPath();
}

void TestFolderPickers::classicBrowser_data()
{
    QTest::addColumn<QString>("choice"); // "data", "root" or "" to cancel
    QTest::newRow("a folder gets one trailing delimiter") << "data";
    QTest::newRow("the root keeps its single delimiter") << "root";
    QTest::newRow("cancel gives nothing") << "";
}

void TestFolderPickers::classicBrowser()
{
    QFETCH(QString, choice);
    // The row tag picks the folder to choose: the Data folder, the root "/" or nothing. Only the
    // Data folder gets a '/' appended in the expectation, so a Data folder of /x/Data must come
    // back as /x/Data/, while "/" stays "/" and a cancel stays empty.
    const QString chosen = choice == QLatin1String("data") ? pData
        : choice == QLatin1String("root")                  ? QStringLiteral("/")
                                                           : QString();
    const QString expected = choice == QLatin1String("data") ? pData + QLatin1Char('/') : chosen;

    QWidget owner;
    SeenDialog seen;
    auto answer = answerFolderDialog(chosen, seen);
    // Besides the result, the dialog must be the non-native one, titled with the given caption,
    // opened in pStart and owned by the passed window.
    QCOMPARE(qorp_OpenDir(&owner, QStringLiteral("Programs folder"), pStart), expected);
    QVERIFY(answer->done);
    QVERIFY(seen.classic);
    QCOMPARE(seen.title, QStringLiteral("Programs folder"));
    QCOMPARE(seen.startDir, pStart);
    QCOMPARE(seen.owner, &owner);

    // A fresh answer is armed so that OpenDir can be checked against the same expectations as
    // qorp_OpenDir.
    answer = answerFolderDialog(chosen, seen);
    QCOMPARE(OpenDir(&owner, QStringLiteral("Programs folder"), pStart), expected);
    QVERIFY(answer->done);
}

void TestFolderPickers::nativeDialog_data()
{
    QTest::addColumn<bool>("cancel");
    QTest::newRow("the folder as chosen, no delimiter added") << false;
    QTest::newRow("cancel gives the start folder back") << true;
}

void TestFolderPickers::nativeDialog()
{
    QFETCH(bool, cancel);
    SeenDialog seen;
    auto answer = answerFolderDialog(cancel ? QString() : pData, seen);
    // With no owner, a cancel returns the start folder instead of an empty string, and a choice
    // comes back without a trailing delimiter.
    QCOMPARE(FOD(nullptr, QStringLiteral("Data folder"), pStart), cancel ? pStart : pData);
    QVERIFY(answer->done);
    QVERIFY(!seen.classic);
    QCOMPARE(seen.title, QStringLiteral("Data folder"));
    QCOMPARE(seen.startDir, pStart);
}

void TestFolderPickers::selectfolderByMethod_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("classic");
    QTest::addColumn<bool>("delimiter");
    QTest::newRow("0: the modern dialog here") << 0 << false << false;
    QTest::newRow("1: the classic browser") << 1 << true << true;
    QTest::newRow("2: the modern dialog") << 2 << false << false;
}

void TestFolderPickers::selectfolderByMethod()
{
    QFETCH(int, method);
    QFETCH(bool, classic);
    QFETCH(bool, delimiter);

    QWidget mainWindow;
    mainWindow.show();
    // Selectfolder takes no owner here. The dialog must belong to the window given to setMainForm.
    setMainForm(&mainWindow);
    SeenDialog seen;
    auto answer = answerFolderDialog(pData, seen);
    const QString result = Selectfolder(QStringLiteral("Pick"), pStart, method);
    // The main form is cleared before any check can return early, so it never points at the
    // destroyed local window.
    setMainForm(nullptr);
    QVERIFY(answer->done);
    QCOMPARE(result, delimiter ? pData + QLatin1Char('/') : pData);
    QCOMPARE(seen.classic, classic);
    QCOMPARE(seen.owner, &mainWindow);

    // Any other method opens nothing: a dialog would be answered.
    auto stray = answerFolderDialog(pData, seen);
    QCOMPARE(Selectfolder(QStringLiteral("Pick"), pStart, 3), QString());
    // The unused answer is marked cancelled. done still being false shows that method 3 opened no
    // dialog.
    stray->cancelled = true;
    QVERIFY(!stray->done);
}

void TestFolderPickers::selectfolderFillsEditBox_data()
{
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("result"); // "data", "data/", "start" or ""
    QTest::newRow("classic, chosen") << 1 << false << "data/";
    QTest::newRow("classic, cancelled: the box is emptied") << 1 << true << "";
    QTest::newRow("modern, chosen") << 2 << false << "data";
    QTest::newRow("modern, cancelled: the box keeps its folder") << 2 << true << "start";
}

void TestFolderPickers::selectfolderFillsEditBox()
{
    QFETCH(int, method);
    QFETCH(bool, cancel);
    QFETCH(QString, result);
    // Row tags map to folders: "data/" becomes pData plus "/", "data" becomes pData, "start"
    // becomes pStart, and "" becomes empty.
    const QString expected = result.startsWith(QLatin1String("data"))
        ? pData + (result.endsWith(QLatin1Char('/')) ? QStringLiteral("/") : QString())
        : result == QLatin1String("start") ? pStart
                                           : QString();

    QWidget window;
    auto *folder = new TLabeledEdit(&window);
    folder->setLabelCaption(QStringLiteral("Programs folder"));
    folder->setText(pStart);
    SeenDialog seen;
    auto answer = answerFolderDialog(cancel ? QString() : pData, seen);
    // This overload takes its title from the edit's caption and its start folder from the edit's
    // text. It writes the result back into the box, so a classic cancel empties the box while a
    // modern cancel leaves the start folder in it.
    QCOMPARE(Selectfolder(folder, method), expected);
    QVERIFY(answer->done);
    QCOMPARE(folder->text(), expected);
    QCOMPARE(seen.title, QStringLiteral("Programs folder"));
    QCOMPARE(seen.startDir, pStart);
}

QTEST_MAIN(TestFolderPickers)
#include "tst_folderpickers.moc"
