// Windows laid out in pixels follow the desktop's application font: their fonts and, where the
// window asks for it, their controls' places and sizes scale by its ratio to the usual 9 points.
#include "common/dialogs/qorwidgets.h"
#include "common/dialogs/tlabelededit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QtTest>

#include <memory>

namespace {

// A window as the forms are built: a font from pixel heights, controls placed in pixels, one
// group laid out by Qt.
std::unique_ptr<QWidget> pixelform()
{
    // Each call builds an identical form, so one copy can stay unscaled as the reference for the
    // other.
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("Testfm"));
    form->resize(400, 300);
    // The form's font is built from a height of 11 pixels, as the forms are.
    form->setFont(QorLib::formfont(QStringLiteral("Tahoma"), 11));
    // Parents, names and places a control in pixels. The names are what named() searches for
    // later.
    const auto place = [&form](QWidget *w, const char *name, const QRect &where) {
        w->setParent(form.get());
        w->setObjectName(QLatin1String(name));
        w->setGeometry(where);
    };
    place(new QLabel(QStringLiteral("Programs folder")), "Folderlab", QRect(10, 10, 150, 20));
    place(new QPushButton(QStringLiteral("Add")), "Addbtn", QRect(10, 40, 75, 25));
    place(new QPushButton(QStringLiteral("Delete")), "Deletebtn", QRect(85, 40, 75, 25));
    auto *edit = new TLabeledEdit;
    place(edit, "Foldered", QRect(10, 110, 200, 22));
    edit->setLabelCaption(QStringLiteral("Kelmora Programs Folder"));
    place(new QTreeWidget, "Serverlv", QRect(220, 10, 170, 120));
    auto *fixed = new QPushButton(QStringLiteral("..."));
    place(fixed, "Browsebtn", QRect(215, 110, 24, 22));
    // A fixed size sets both the minimum and the maximum size, and the test expects both to be
    // scaled.
    fixed->setFixedSize(24, 22);
    auto *group = new QGroupBox(QStringLiteral("Options"));
    place(group, "Optionsgb", QRect(10, 150, 200, 80));
    // The check box is placed by the group's layout rather than in pixels, so it has no pixel
    // geometry to compare.
    auto *layout = new QVBoxLayout(group);
    auto *check = new QCheckBox(QStringLiteral("Fast"), group);
    check->setObjectName(QStringLiteral("Fastcb"));
    layout->addWidget(check);
    return form;
}

// Scales the left, top, right and bottom edges rather than the width and height, so rectangles
// that touched still touch. At 12/9, Addbtn (10, 40, 75, 25) becomes left 13, top 53, width 113 -
// 13 = 100 and height 87 - 53 = 34, and Deletebtn's left edge, 85, also becomes 113.
QRect scaled(const QRect &r, double factor)
{
    const int left = qRound(r.x() * factor);
    const int top = qRound(r.y() * factor);
    return QRect(left, top, qRound((r.x() + r.width()) * factor) - left,
        qRound((r.y() + r.height()) * factor) - top);
}

// findChild searches the whole widget tree under the form by object name and yields null when no
// widget has that name.
template <typename T> T *named(QWidget *form, const char *name)
{
    return form->findChild<T *>(QLatin1String(name));
}

} // namespace

class TestFormScale : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void formfontFollowsTheApplicationFont_data();
    void formfontFollowsTheApplicationFont();
    void controlsScaleWithTheFont_data();
    void controlsScaleWithTheFont();
};

void TestFormScale::formfontFollowsTheApplicationFont_data()
{
    QTest::addColumn<QFont>("application");
    QTest::addColumn<int>("pixels");
    QTest::addColumn<int>("points");
    const QFont usual = QApplication::font();
    QFont larger = usual;
    larger.setPointSize(12);
    QFont smaller = usual;
    smaller.setPointSizeF(7.5);
    QFont inpixels = usual;
    inpixels.setPixelSize(24); // 18 points at 96 dpi
    // With the usual application font the point sizes stay as before. Under a 12 point font, the
    // expected 11 points match 8.25 points for 11 pixels at 96 dpi, scaled by 12/9.
    QTest::newRow("usual font: 11 px is 8 pt as always") << usual << 11 << 8;
    QTest::newRow("usual font: 15 px is 11 pt as always") << usual << 15 << 11;
    QTest::newRow("12 pt: a third larger") << larger << 11 << 11;
    QTest::newRow("7.5 pt: a sixth smaller") << smaller << 12 << 8;
    QTest::newRow("a font given in pixels") << inpixels << 12 << 18;
}

void TestFormScale::formfontFollowsTheApplicationFont()
{
    QFETCH(QFont, application);
    QFETCH(int, pixels);
    QFETCH(int, points);
    const QFont before = QApplication::font();
    // The guard restores the application font even when a QCOMPARE returns early, so later rows
    // and tests start from the usual font.
    const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
    QApplication::setFont(application);
    QCOMPARE(QorLib::formfont(QStringLiteral("Tahoma"), pixels).pointSize(), points);
}

void TestFormScale::controlsScaleWithTheFont_data()
{
    QTest::addColumn<double>("points");
    QTest::newRow("usual 9 points: nothing moves") << 9.0;
    QTest::newRow("12 points: a third larger") << 12.0;
    QTest::newRow("16 points") << 16.0;
    QTest::newRow("7.5 points: smaller") << 7.5;
}

void TestFormScale::controlsScaleWithTheFont()
{
    QFETCH(double, points);
    // The factor is the application font's ratio to 9 points, for example 4/3 for 12 points and
    // 5/6 for 7.5 points.
    const double factor = points / 9.0;
    const QFont before = QApplication::font();
    const auto restore = qScopeGuard([before] { QApplication::setFont(before); });
    QFont application = before;
    application.setPointSizeF(points);
    QApplication::setFont(application);
    // Both forms are built under the changed font, but only the second is scaled. The first
    // supplies the reference geometries.
    const std::unique_ptr<QWidget> usual = pixelform();
    const std::unique_ptr<QWidget> form = pixelform();
    QorLib::scaleformtofont(form.get());
    form->show();
    // The check waits until the window is exposed, so the geometries read afterwards are the ones
    // actually shown.
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));

    // The form size is scaled as a rectangle at the origin, so 400 by 300 at 12 points must become
    // 533 by 400.
    QCOMPARE(form->size(), scaled(QRect(QPoint(), usual->size()), factor).size());
    // Browsebtn and Fastcb are left out because they are checked separately below.
    for (const char *name :
        { "Folderlab", "Addbtn", "Deletebtn", "Foldered", "Serverlv", "Optionsgb" })
        QCOMPARE(named<QWidget>(form.get(), name)->geometry(),
            scaled(named<QWidget>(usual.get(), name)->geometry(), factor));
    // Controls that touched still touch.
    QCOMPARE(named<QWidget>(form.get(), "Deletebtn")->x(),
        named<QWidget>(form.get(), "Addbtn")->geometry().right() + 1);
    // At 12 points the fixed 24 by 22 button must become fixed at 32 by 29.
    const QSize fixed = scaled(QRect(0, 0, 24, 22), factor).size();
    QCOMPARE(named<QWidget>(form.get(), "Browsebtn")->minimumSize(), fixed);
    QCOMPARE(named<QWidget>(form.get(), "Browsebtn")->maximumSize(), fixed);
    // The list's own parts fill it; the caption of the labelled edit stands right above it.
    auto *lv = named<QTreeWidget>(form.get(), "Serverlv");
    // The tree's viewport must stay inside it and span nearly its full width, which shows its
    // inner parts were resized with it.
    QVERIFY(lv->viewport()->geometry().bottom() < lv->height());
    QVERIFY(lv->viewport()->width() > lv->width() - 10);
    const auto *edit = named<TLabeledEdit>(form.get(), "Foldered");
    // bottom() plus 1 is the label's lower edge, so this requires exactly labelSpacing pixels
    // between the label and the scaled edit.
    QCOMPARE(edit->EditLabel()->geometry().bottom() + 1 + edit->labelSpacing(), edit->y());
    QCOMPARE(edit->EditLabel()->x(), edit->x());
    // The group's layout places its box inside the group.
    const QWidget *group = named<QWidget>(form.get(), "Optionsgb");
    QVERIFY(group->rect().contains(named<QWidget>(form.get(), "Fastcb")->geometry()));
    // Text that fitted at the usual size fits at this one.
    auto *label = named<QLabel>(form.get(), "Folderlab");
    // On failure the message shows the label's size hint width.
    QVERIFY2(label->sizeHint().width() <= label->width(),
        qPrintable(QString::number(label->sizeHint().width())));
}

QTEST_MAIN(TestFormScale)
#include "tst_formscale.moc"
