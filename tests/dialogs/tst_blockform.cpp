// The blocking overlay over a calling window: where the sheet and the dialog go, and what it
// answers.
#include "common/dialogs/blockformu.h"
#include "common/dialogs/qordialogtypes.h"
#include "tests/support/qortestmodal.h"

#include <QDialog>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <stdexcept>

namespace {

// A dialog whose OK button answers a given result.
class TSubForm : public QDialog
{
public:
    // The button is named OK so that clickWhenModal can find it by that name. done(answer) ends
    // exec with answer, which the tests expect ShowForm to return.
    explicit TSubForm(QSize size, int answer = QorLib::mrOk)
    {
        resize(size);
        auto *ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setObjectName(QStringLiteral("OK"));
        ok->setGeometry(5, 5, 40, 20);
        connect(ok, &QPushButton::clicked, this, [this, answer] { done(answer); });
    }
};

// A dialog that fails when it is to be shown.
class TFailingForm : public QDialog
{
public:
    // Throws instead of running a modal loop, so the tests can see how ShowForm handles a failing
    // exec.
    int exec() override { throw std::runtime_error("cannot show"); }
};

// Filled inside the modal callback while the sheet and dialog are still up. It is checked after
// ShowForm returned, when both are hidden.
struct Shown {
    QRect overlay;
    QRect sub;
    double opacity = 0;
    bool overlayFrameless = false;
    bool subFrameless = false;
};

} // namespace

class TestBlockForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void placement_data();
    void placement();
    void answersWithSubFormResult_data();
    void answersWithSubFormResult();
    void failureWhileShowingAnswersCancel();
    void withoutSubFormStaysUntilClosed();
    void sheetFollowsTheCoveredWindow();
};

// Rows give the caller's outer (frame) rectangle. The offscreen platform decorates a window with
// 2 pixels on every side, so the sizing frame F is 2 and the caption C is 0.
void TestBlockForm::placement_data()
{
    // The caller, overlay and sub columns are all frame rectangles. In every row the sheet starts
    // at the caller's client top-left, and the dialog is centred in the sheet. A dialog wider or
    // taller than the caller is shrunk to the caller's frame size minus 50 on that side. In the
    // first row, 660 becomes 632 - 50 = 582, centred with (628 - 582) / 2 = 23.
    QTest::addColumn<QRect>("caller");
    QTest::addColumn<QSize>("subSize");
    QTest::addColumn<QRect>("overlay");
    QTest::addColumn<QRect>("sub");

    // Halves round to the even neighbour: 462 / 2 - 213 / 2 = 124.5 gives 124.
    QTest::newRow("launcher-sized caller, wider dialog shrunk by 50")
        << QRect(48, 38, 632, 466) << QSize(660, 213) << QRect(50, 40, 628, 462)
        << QRect(48 + 23 + 2, 38 + 124 + 2, 582, 213);
    // The client area of 196 x 146 is smaller than 300 x 250, so the sheet takes that size at 102,
    // 102. The dialog then sits at offset (300 - 100) / 2 = 100 and (250 - 50) / 2 = 100.
    QTest::newRow("200 x 150 caller gets a 300 x 250 sheet")
        << QRect(100, 100, 200, 150) << QSize(100, 50) << QRect(102, 102, 300, 250)
        << QRect(100 + 100 + 2, 100 + 100 + 2, 100, 50);
    // Only the height is too large, so it becomes 300 - 50 = 250 while the width stays 300.
    // Centring in 396 x 296 gives offsets 48 and 23.
    QTest::newRow("taller dialog shrunk by 50")
        << QRect(0, 0, 400, 300) << QSize(300, 400) << QRect(2, 2, 396, 296)
        << QRect(0 + 48 + 2, 0 + 23 + 2, 300, 250);
    // The sheet is pulled left so it ends at the screen's edge, at 800 - 396 = 404. The dialog
    // keeps its place relative to the caller, at offset (396 - 200) / 2 = 98.
    QTest::newRow("caller beyond the screen's right edge")
        << QRect(700, 100, 400, 300) << QSize(200, 100) << QRect(800 - 396, 102, 396, 296)
        << QRect(700 + 98 + 2, 100 + 98 + 2, 200, 100);
    // The same happens vertically: the sheet's top becomes 800 - 296 = 504, while the dialog stays
    // at the caller's offset.
    QTest::newRow("caller beyond the screen's bottom edge")
        << QRect(100, 700, 400, 300) << QSize(200, 100) << QRect(102, 800 - 296, 396, 296)
        << QRect(100 + 98 + 2, 700 + 98 + 2, 200, 100);
}

void TestBlockForm::placement()
{
    QFETCH(QRect, caller);
    QFETCH(QSize, subSize);
    QFETCH(QRect, overlay);
    QFETCH(QRect, sub);

    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QVERIFY2(screen == QRect(0, 0, 800, 800),
        "the rows assume the offscreen platform's 800 x 800 screen");
    QWidget window;
    window.resize(caller.size());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QMargins frame = window.windowHandle()->frameMargins();
    QCOMPARE(frame, QMargins(2, 2, 2, 2));
    // setGeometry takes the client rectangle, so the frame margins are removed from the row's
    // frame rectangle first. The following check confirms that the frame landed where the row
    // says.
    window.setGeometry(caller.marginsRemoved(frame));
    QCOMPARE(window.frameGeometry(), caller);

    TSubForm subForm(subSize);
    Shown shown;
    // The watcher is registered before ShowForm because ShowForm blocks until the dialog closes.
    // The sheet and dialog can only be measured inside this callback.
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        const auto *sheet = window.findChild<TBlockFrm *>();
        shown.overlay = sheet->frameGeometry();
        shown.opacity = sheet->windowOpacity();
        shown.overlayFrameless = sheet->windowFlags().testFlag(Qt::FramelessWindowHint);
        shown.sub = modal->frameGeometry();
        shown.subFrameless = modal->windowFlags().testFlag(Qt::FramelessWindowHint);
    });
    TBlockFrm blockFrm(&window);
    QCOMPARE(blockFrm.ShowForm(&window, &subForm), quint32(QorLib::mrOk));
    QVERIFY(answer->done);
    QCOMPARE(shown.overlay, overlay);
    QCOMPARE(shown.sub, sub);
    // Scaling to 0..255 and rounding absorbs the precision lost when the opacity is stored. 200 /
    // 255 is about 0.78.
    QCOMPARE(qRound(shown.opacity * 255), 200);
    QVERIFY(shown.overlayFrameless);
    QVERIFY(shown.subFrameless);
}

void TestBlockForm::answersWithSubFormResult_data()
{
    QTest::addColumn<int>("result");
    QTest::newRow("Yes") << int(QorLib::mrYes);
    QTest::newRow("No") << int(QorLib::mrNo);
    QTest::newRow("nothing") << int(QorLib::mrNone);
}

void TestBlockForm::answersWithSubFormResult()
{
    QFETCH(int, result);
    QWidget window;
    window.resize(400, 300);
    window.show();
    TSubForm subForm(QSize(200, 100), result);
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"));
    TBlockFrm blockFrm(&window);
    // Each result comes back unchanged, mrNone included.
    QCOMPARE(blockFrm.ShowForm(&window, &subForm), quint32(result));
    QVERIFY(answer->done);
    QVERIFY(!blockFrm.isVisible());
    QVERIFY(!subForm.isVisible());
}

void TestBlockForm::failureWhileShowingAnswersCancel()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    TFailingForm subForm;
    TBlockFrm blockFrm(&window);
    // The exception thrown by exec does not escape ShowForm. The answer becomes mrCancel and the
    // sheet is hidden again.
    QCOMPARE(blockFrm.ShowForm(&window, &subForm), quint32(QorLib::mrCancel));
    QVERIFY(!blockFrm.isVisible());
}

// Without a sub form the sheet is a plain modal block that its owner closes.
void TestBlockForm::withoutSubFormStaysUntilClosed()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    TBlockFrm blockFrm(&window);
    bool shownAfterTick = false;
    // Nothing ends this modal loop by itself. The callback waits 50 ms to confirm the sheet is
    // still visible after events ran, then ends the loop with 9, the value ShowForm must pass
    // back.
    auto answer = QorTest::whenModal(QorTest::isModal<TBlockFrm>(), [&](QWidget *modal) {
        QTest::qWait(50);
        shownAfterTick = modal->isVisible();
        static_cast<QDialog *>(modal)->done(9);
    });
    QCOMPARE(blockFrm.ShowForm(&window, nullptr), quint32(9));
    QVERIFY(answer->done);
    QVERIFY(shownAfterTick);
}

// The window manager places a window after it was shown, and a person may drag it while the
// message is open: the sheet and the message go along.
void TestBlockForm::sheetFollowsTheCoveredWindow()
{
    QWidget window;
    window.resize(400, 300);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.move(50, 60);
    TSubForm subForm(QSize(200, 100));
    QRect sheet;
    QRect covered;
    QPoint subOffset;
    QPoint subOffsetBefore;
    auto answer = QorTest::clickWhenModal(QStringLiteral("OK"), [&](QWidget *modal) {
        // The dialog's offset from the window is taken before and after the move. Equal offsets
        // mean the dialog moved by the same amount as the window.
        subOffsetBefore = modal->pos() - window.geometry().topLeft();
        window.move(250, 330);
        // The wait lets the move reach the sheet before it is measured.
        QTest::qWait(50);
        sheet = window.findChild<TBlockFrm *>()->geometry();
        covered = window.geometry();
        subOffset = modal->pos() - window.geometry().topLeft();
    });
    TBlockFrm blockFrm(&window);
    QCOMPARE(blockFrm.ShowForm(&window, &subForm), quint32(QorLib::mrOk));
    QVERIFY(answer->done);
    // After the move to 250, 330 the sheet's geometry must equal the window's.
    QCOMPARE(sheet, covered);
    QCOMPARE(subOffset, subOffsetBefore);
}

// Creates the application and runs each private slot as a test, with each _data slot supplying the
// rows for its namesake.
QTEST_MAIN(TestBlockForm)
#include "tst_blockform.moc"
