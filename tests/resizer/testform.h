/*
 * Builds one fixed test window whose controls are placed by absolute geometry, with no layouts,
 * for the resizer tests to look up by object name. make creates every control through place, which
 * parents, names and positions it in one step. named then finds any of them again by that name,
 * however deeply nested. The window owns all its controls, so releasing the returned pointer
 * destroys them too.
 */
#pragma once
// A window laid out without layouts, as the installer's window is, holding one control of each
// kind the resizer treats differently.

#include "common/dialogs/tlabelededit.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QWidget>

#include <memory>

namespace TestForm {

// The search is recursive, so controls inside the group box or a tab page are found as well. It
// returns nullptr when no child has both that type and that name, and the callers dereference the
// result without checking it.
template <typename T> T *named(const QWidget *form, const char *name)
{
    return form->findChild<T *>(QString::fromLatin1(name));
}

// The new widget is owned by parent, and bounds are in the parent's own coordinates, not the
// window's.
template <typename T> T *place(QWidget *parent, const char *name, const QRect &bounds)
{
    auto *w = new T(parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(bounds);
    return w;
}

// points sets the window's font, which every child inherits. The tests rely on the default of 9
// when they compare font sizes after a restore.
inline std::unique_ptr<QWidget> make(double points = 9)
{
    auto form = std::make_unique<QWidget>();
    form->setObjectName(QStringLiteral("Testfm"));
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(points);
    form->setFont(font);
    form->resize(800, 480);

    place<QLabel>(form.get(), "Namelab", QRect(10, 10, 80, 20))->setText(QStringLiteral("Name"));
    place<QLineEdit>(form.get(), "Nameed", QRect(100, 10, 200, 24));
    auto *count = place<QLabel>(form.get(), "Countlab", QRect(600, 10, 150, 20));
    count->setText(QStringLiteral("Count"));
    count->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *lv = place<QTreeWidget>(form.get(), "Datalv", QRect(10, 50, 380, 200));
    lv->setRootIsDecorated(false);
    lv->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Date"), QStringLiteral("Size")});
    // With the last column not stretched, each column keeps its own width, so resizing the list
    // does not widen its Size column.
    lv->header()->setStretchLastSection(false);
    place<QListWidget>(form.get(), "Itemslb", QRect(400, 50, 200, 200));

    auto *options = place<QGroupBox>(form.get(), "Optionsgb", QRect(610, 50, 180, 200));
    place<QCheckBox>(options, "Fastcb", QRect(10, 20, 150, 20))->setText(QStringLiteral("Fast"));
    // Pathed lies inside the group box and not on the window, so any code that walks the controls
    // has to descend into containers to reach it.
    auto *edit = place<TLabeledEdit>(options, "Pathed", QRect(10, 80, 150, 24));
    edit->setLabelCaption(QStringLiteral("Path"));

    auto *grid = place<QTableWidget>(form.get(), "Gridsg", QRect(10, 260, 300, 150));
    grid->setRowCount(3);
    grid->setColumnCount(3);
    auto *pages = place<QTabWidget>(form.get(), "Pagespgc", QRect(400, 260, 300, 150));
    for (int page = 1; page <= 3; ++page) {
        // The page is created without a parent; addTab then reparents it to the tab widget, which
        // owns and deletes it.
        auto *sheet = new QWidget;
        sheet->setObjectName(QStringLiteral("Page%1").arg(page));
        pages->addTab(sheet, sheet->objectName());
    }
    // Only the first page holds a control, so the other two pages are empty containers.
    place<QPushButton>(pages->widget(0), "Pagebtn", QRect(10, 10, 80, 24))
        ->setText(QStringLiteral("Go"));

    place<QPushButton>(form.get(), "Okbtn", QRect(700, 440, 80, 30))->setText(QStringLiteral("OK"));
    // An underlined label standing in for a link. It differs from Namelab only in its font.
    auto *link = place<QLabel>(form.get(), "RefreshLnk", QRect(10, 420, 60, 20));
    link->setText(QStringLiteral("Refresh"));
    QFont underlined = link->font();
    underlined.setUnderline(true);
    link->setFont(underlined);
    return form;
}

} // namespace TestForm
