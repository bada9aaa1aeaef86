// Proportional layout: link-time restore, scaling of bounds and fonts, labels, link labels.

#include "installer/resizer/formresizer.h"
#include "installer/resizer/resizerkinds.h"
#include "testform.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace TestForm;
using ResizerKinds::fontpoints;

namespace {

// Controls are compared by bounds and font size together; the size is a double, so a difference
// under 0.01 point still counts as equal.
struct ControlState {
    QRect bounds;
    double points;
    bool operator==(const ControlState &other) const
    {
        return bounds == other.bounds && std::abs(points - other.points) < 0.01;
    }
};

// Keyed by object name, so two controls sharing a name would collapse into one entry;
// restoresExactlyAtLinkSize checks for 16 entries, which also shows the names are distinct.
QMap<QString, ControlState> snapshot(const TFormResizer *resizer)
{
    QMap<QString, ControlState> states;
    for (const auto &entry : resizer->ResizerList()) {
        const QWidget *control = entry->Component();
        states.insert(control->objectName(), {control->geometry(), fontpoints(control)});
    }
    return states;
}

// A resizer attached the way a window's first activation attaches it, without the settings file.
TFormResizer *attach(QWidget *form)
{
    // Fonts are switched on before InitializeForm, so the link-time snapshot already covers font
    // sizes.
    auto *resizer = new TFormResizer(form);
    resizer->setResizeFonts(true);
    resizer->InitializeForm();
    return resizer;
}

// Only the window is resized here; the controls move only when ResizeAll runs afterwards.
void resizeform(QWidget *form, TFormResizer *resizer, int width, int height)
{
    form->resize(width, height);
    resizer->ResizeAll();
}

int rnd(double x)
{
    return ResizerKinds::rnd(x);
}

} // namespace

class TestFormResizer : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void constructorsRejectMisuse_data();
    void constructorsRejectMisuse();
    void findsTheWindowsControls();
    void restoresExactlyAtLinkSize();
    void scalesBoundsProportionally();
    void scalesFonts_data();
    void scalesFonts();
    void keepsAFontSetFromOutside();
    void postResizeEventAndSwitches();
    void linkLabelsUnderlineOnHover();
    void labelsFollowTheirText();
    void destroyedControlsAreUnlinked();
    void attachesOnce();
};

void TestFormResizer::constructorsRejectMisuse_data()
{
    QTest::addColumn<int>("misuse");
    QTest::addColumn<QString>("message");

    // The misuse number chooses the switch case below, and the message is the exact text the
    // exception must carry.
    QTest::newRow("resizer without owner") << 0 << "TFormResizer created without an owner";
    QTest::newRow("resizer owned by a non-control")
        << 1 << "TFormResizer owner must be a panel or form";
    QTest::newRow("link without control") << 2 << "TSingleResizer created without a component link";
    QTest::newRow("link without form") << 3 << "TSingleResizer created without a parent form link";
}

void TestFormResizer::constructorsRejectMisuse()
{
    QFETCH(int, misuse);
    QFETCH(QString, message);

    // If a construction fails, nothing may be left behind as a child of plain; the final check
    // depends on this.
    QObject plain;
    QWidget form;
    QWidget control(&form);
    QString raised;
    try {
        switch (misuse) {
        case 0:
            // Because nullptr is not a name, this line builds a temporary object instead of
            // declaring a variable.
            TFormResizer(nullptr);
            break;
        case 1:
            // Braces are needed here: TFormResizer(&plain); would declare a variable called plain
            // instead of building a temporary.
            TFormResizer{&plain};
            break;
        case 2:
            TSingleResizer(nullptr, &form, true, 6, 48);
            break;
        default:
            TSingleResizer(&control, nullptr, true, 6, 48);
            break;
        }
    } catch (const EResizerException &e) {
        raised = e.Message();
    }
    QCOMPARE(raised, message);
    QVERIFY(plain.children().isEmpty());
}

void TestFormResizer::findsTheWindowsControls()
{
    auto form = make();
    const QList<QWidget *> controls = ResizerKinds::formcomponents(form.get());
    QStringList names;
    for (const QWidget *control : controls) {
        names << control->objectName();
        const QWidget *parent = control->parentWidget();
        // The walk goes up to the nearest ancestor that is either in the list or is the form
        // itself; only controls nested in a listed control are checked.
        while (parent && parent != form.get() && !controls.contains(parent))
            parent = parent->parentWidget();
        // Each listed container has to come before its children, so a caller going through the
        // list reaches a parent before its contents.
        if (parent != form.get())
            QVERIFY2(controls.indexOf(parent) < controls.indexOf(control), qPrintable(names.last()));
    }
    // The stacked pages keep the tab widget's own order; everything else is creation order.
    QCOMPARE(names.mid(0, 10).join(QLatin1Char(' ')),
             QStringLiteral("Namelab Nameed Countlab Datalv Itemslb Optionsgb Fastcb Pathed "
                            "Gridsg Pagespgc"));
    // Once sorted, the comparison covers all 16 controls, wherever they appear in the order.
    names.sort();
    QCOMPARE(names.join(QLatin1Char(' ')),
             QStringLiteral("Countlab Datalv Fastcb Gridsg Itemslb Nameed Namelab Okbtn "
                            "Optionsgb Page1 Page2 Page3 Pagebtn Pagespgc Pathed RefreshLnk"));
}

void TestFormResizer::restoresExactlyAtLinkSize()
{
    auto form = make();
    TFormResizer *resizer = attach(form.get());
    // This records every control as it was when linked, at the form's 800x480 link size.
    const auto atlink = snapshot(resizer);
    QCOMPARE(atlink.size(), 16);

    resizeform(form.get(), resizer, 1111, 903);
    // Whether the resizer scales from the link-time values or from the last state, coming back to
    // 800x480 has to give the exact link-time bounds and fonts, with no rounding drift from
    // 1111x903 or 617x350.
    QVERIFY(snapshot(resizer) != atlink);
    resizeform(form.get(), resizer, 617, 350);
    resizeform(form.get(), resizer, 800, 480);
    const auto restored = snapshot(resizer);
    // The report shows the control's name and its actual bounds and points, so a failure names the
    // control that drifted.
    for (auto it = atlink.cbegin(); it != atlink.cend(); ++it) {
        const ControlState &now = restored[it.key()];
        QVERIFY2(now == it.value(), qPrintable(it.key() + QStringLiteral(" %1,%2 %3x%4 %5pt")
                                                            .arg(now.bounds.x())
                                                            .arg(now.bounds.y())
                                                            .arg(now.bounds.width())
                                                            .arg(now.bounds.height())
                                                            .arg(now.points)));
    }
}

void TestFormResizer::scalesBoundsProportionally()
{
    auto form = make();
    TFormResizer *resizer = attach(form.get());
    auto *edit = named<QLineEdit>(form.get(), "Nameed");
    auto *label = named<QLabel>(form.get(), "Namelab");
    auto *count = named<QLabel>(form.get(), "Countlab");
    const QRect countAtLink = count->geometry();

    // 1200x720 is 1.5 times 800x480 in both directions; Nameed's x of 100 at link size (the value
    // destroyedControlsAreUnlinked uses) becomes 150, and the other rectangles are their link-time
    // values times 1.5.
    resizeform(form.get(), resizer, 1200, 720);
    QCOMPARE(edit->geometry(), QRect(150, 15, 300, 36));
    QCOMPARE(named<QTreeWidget>(form.get(), "Datalv")->geometry(), QRect(15, 75, 570, 300));
    QCOMPARE(named<QCheckBox>(form.get(), "Fastcb")->geometry(), QRect(15, 30, 225, 30));

    // Labels move with the window but keep fitting their text instead of widening.
    QCOMPARE(label->pos(), QPoint(15, 15));
    QCOMPARE(label->width(), label->sizeHint().width());
    // Countlab's left edge scales to rnd(x * 1.5), but it keeps its link-time width, which is its
    // size hint, so its right edge is that left plus the old width minus one.
    QCOMPARE(count->geometry().right(), rnd(countAtLink.x() * 1.5) + countAtLink.width() - 1);
    QCOMPARE(count->width(), count->sizeHint().width());
}

void TestFormResizer::scalesFonts_data()
{
    QTest::addColumn<double>("points");
    QTest::addColumn<double>("heightFactor");
    QTest::addColumn<int>("listPoints");
    QTest::addColumn<int>("otherPoints");

    // The columns are form font size, height factor, and the expected points for list-type
    // controls (Datalv, Itemslb, Gridsg) and for the other checked controls; lists grow less: at
    // double height 9 becomes 12 for lists and 18 for the others.
    QTest::newRow("double height") << 9.0 << 2.0 << 12 << 18;
    QTest::newRow("one and a half times") << 9.0 << 1.5 << 10 << 14;
    // 25 points doubled would be 50, but the others stop at 48, and lists reach 33.
    QTest::newRow("clamped to the largest size") << 25.0 << 2.0 << 33 << 48;
    // Halving 9 points gives 4.5; both kinds are raised to 6.
    QTest::newRow("halved and raised to the smallest size") << 9.0 << 0.5 << 6 << 6;
}

void TestFormResizer::scalesFonts()
{
    QFETCH(double, points);
    QFETCH(double, heightFactor);
    QFETCH(int, listPoints);
    QFETCH(int, otherPoints);

    auto form = make(points);
    TFormResizer *resizer = attach(form.get());
    // Only the height changes; the width stays at 800, so this covers fonts that follow the height
    // factor.
    resizeform(form.get(), resizer, 800, rnd(480 * heightFactor));

    for (const char *name : {"Datalv", "Itemslb", "Gridsg"})
        QCOMPARE(fontpoints(named<QWidget>(form.get(), name)), double(listPoints));
    for (const char *name : {"Nameed", "Okbtn", "Namelab", "Fastcb", "Pagebtn"})
        QCOMPARE(fontpoints(named<QWidget>(form.get(), name)), double(otherPoints));
    const auto *grid = named<QTableWidget>(form.get(), "Gridsg");
    // The grid's row height follows the scaled font: the font metrics height plus 11 pixels.
    QCOMPARE(grid->rowHeight(0), grid->fontMetrics().height() + 11);
}

void TestFormResizer::keepsAFontSetFromOutside()
{
    auto form = make();
    TFormResizer *resizer = attach(form.get());
    auto *lv = named<QTreeWidget>(form.get(), "Datalv");
    // The font is changed after attach, so the resizer has to notice it instead of scaling from
    // the 9 points it recorded at link time.
    QFont chosen = lv->font();
    chosen.setPointSize(14);
    lv->setFont(chosen);

    resizeform(form.get(), resizer, 800, 960);
    // At double height the list gets 19 points, scaled from the 14 set from outside and not from
    // the original 9 (which would give 12).
    QCOMPARE(fontpoints(lv), 19.0);
    resizeform(form.get(), resizer, 800, 480);
    QCOMPARE(fontpoints(lv), 14.0);

    // Undoing fonts brings back the link-time 9 points and also clears the explicit-font
    // attribute, so the list follows its parent's font again.
    resizer->RestoreOriginalfonts();
    QCOMPARE(fontpoints(lv), 9.0);
    QVERIFY(!lv->testAttribute(Qt::WA_SetFont));
}

void TestFormResizer::postResizeEventAndSwitches()
{
    auto form = make();
    TFormResizer *resizer = attach(form.get());
    QStringList seen;
    double heightRatio = 0;
    // The callback runs once for each linked control during ResizeAll; the second ratio argument
    // is ignored here.
    resizer->setOnPostResize([&](QObject *sender, QWidget *comp, double hr, double) {
        QCOMPARE(sender, resizer);
        seen << comp->objectName();
        heightRatio = hr;
    });
    resizeform(form.get(), resizer, 800, 600);
    QCOMPARE(seen.size(), 16);
    // 600 / 480 gives the 1.25 height ratio passed to the callback.
    QCOMPARE(heightRatio, 1.25);

    seen.clear();
    // While resizing is disabled, ResizeAll moves nothing and the callback is never called.
    resizer->setResizeDisabled(true);
    resizeform(form.get(), resizer, 800, 700);
    QVERIFY(seen.isEmpty());

    resizer->setResizeDisabled(false);
    // With minimum size enforced, a request below the link size is pushed back to 800x480, and the
    // controls are laid out at ratio 1.0.
    resizer->setEnforceMinSize(true);
    resizeform(form.get(), resizer, 500, 300);
    QCOMPARE(form->size(), QSize(800, 480));
    QCOMPARE(heightRatio, 1.0);
}

void TestFormResizer::linkLabelsUnderlineOnHover()
{
    auto form = make();
    TFormResizer *resizer = attach(form.get());
    auto *link = named<QLabel>(form.get(), "RefreshLnk");
    auto *plain = named<QLabel>(form.get(), "Namelab");
    // The test starts from a laid-out form, so the underline checks below follow a real resize.
    resizer->ResizeAll();
    QVERIFY(!link->font().underline());

    QEvent enter(QEvent::Enter);
    QCoreApplication::sendEvent(link, &enter);
    // The same Enter event goes to an ordinary label, which must not react to it.
    QCoreApplication::sendEvent(plain, &enter);
    QVERIFY(link->font().underline());
    QCOMPARE(link->cursor().shape(), Qt::PointingHandCursor);
    QVERIFY(!plain->font().underline());
    // No cursor is set on the plain label, which shows the hover handling applies to the link
    // label only.
    QVERIFY(!plain->testAttribute(Qt::WA_SetCursor));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(link, &leave);
    QVERIFY(!link->font().underline());
    // On Leave the pointing-hand cursor is unset, not just replaced, so the label falls back to
    // its parent's cursor.
    QVERIFY(!link->testAttribute(Qt::WA_SetCursor));
}

void TestFormResizer::labelsFollowTheirText()
{
    auto form = make();
    TFormResizer *resizer = attach(form.get());
    // The resizer is attached only so the labels are managed; the test never calls it directly.
    Q_UNUSED(resizer)
    auto *label = named<QLabel>(form.get(), "Namelab");
    auto *count = named<QLabel>(form.get(), "Countlab");
    QCOMPARE(label->width(), label->sizeHint().width());
    // At link size Countlab's right edge is at x = 749.
    QCOMPARE(count->geometry().right(), 749);

    form->show();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    label->setText(QStringLiteral("A much longer caption than before"));
    count->setText(QStringLiteral("Count of all programs"));
    // Size changes from the new text arrive as posted events, so they are flushed before the
    // widths are read.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(label->width(), label->sizeHint().width());
    QCOMPARE(count->width(), count->sizeHint().width());
    // The longer text makes the label wider to the left: the right edge stays at 749 and the left
    // edge moves instead.
    QCOMPARE(count->geometry().right(), 749);
}

void TestFormResizer::destroyedControlsAreUnlinked()
{
    auto form = make();
    TFormResizer *resizer = attach(form.get());
    // Deleting the widget leaves its entry in the list, with the entry's component set to null.
    delete named<QPushButton>(form.get(), "Okbtn");
    int unlinked = 0;
    for (const auto &entry : resizer->ResizerList())
        unlinked += entry->Component() == nullptr;
    QCOMPARE(unlinked, 1);
    // A null entry must not stop ResizeAll: Nameed still moves from x = 100 to rnd(112.5).
    resizeform(form.get(), resizer, 900, 500);
    QCOMPARE(named<QLineEdit>(form.get(), "Nameed")->x(), rnd(100 * 900 / 800.0));
}

void TestFormResizer::attachesOnce()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString settings = dir.filePath(QStringLiteral("testdefaults.ini"));
    auto form = make();
    TFormResizer *resizer = nullptr;
    // The first attach succeeds, parents the resizer to the form, makes it current, turns fonts on
    // and initialises it from the form's 480-pixel height with 16 links.
    QVERIFY(AttachFormResizer(form.get(), resizer, settings));
    QVERIFY(resizer);
    QCOMPARE(resizer->parent(), form.get());
    QCOMPARE(CurrentFormResizer.data(), resizer);
    QVERIFY(resizer->ResizeFonts());
    QVERIFY(resizer->IsInitialized());
    QCOMPARE(resizer->InitHeightOwner(), 480);
    QCOMPARE(int(resizer->ResizerList().size()), 16);

    TFormResizer *same = resizer;
    // Clearing the current pointer shows that a repeated attach sets it again to the same resizer.
    CurrentFormResizer = nullptr;
    // A second attach on the same form returns false, leaves the resizer variable as it was and
    // creates no new resizer.
    QVERIFY(!AttachFormResizer(form.get(), resizer, settings));
    QCOMPARE(resizer, same);
    QCOMPARE(CurrentFormResizer.data(), same);

    TFormResizer *none = nullptr;
    // A null form is refused, and the out variable stays null.
    QVERIFY(!AttachFormResizer(nullptr, none, settings));
    QVERIFY(!none);
}

QTEST_MAIN(TestFormResizer)
#include "tst_formresizer.moc"
