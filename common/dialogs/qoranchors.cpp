/*
 * Keeps controls at fixed distances from their parent's edges. anchor stores a control's edges and
 * its current margins to the parent, updating an existing entry for that control and first
 * dropping entries whose controls were destroyed. setBounds and remember refresh those margins
 * after a move, and apply rebuilds each geometry from them once the parents are resized.
 */
#include "qoranchors.h"

void TQorAnchors::anchor(QWidget *control, Qt::Edges edges)
{
    if (!control)
        return;
    pEntries.removeIf([](const Entry &entry) { return entry.control.isNull(); });
    if (Entry *entry = find(control)) {
        entry->edges = edges;
        entry->distance = distanceOf(control);
        return;
    }
    pEntries.append({ control, edges, distanceOf(control) });
}

void TQorAnchors::setBounds(QWidget *control, const QRect &bounds)
{
    control->setGeometry(bounds);
    remember(control);
}

void TQorAnchors::remember(QWidget *control)
{
    if (Entry *entry = find(control))
        entry->distance = distanceOf(control);
}

void TQorAnchors::apply()
{
    for (const Entry &entry : pEntries) {
        QWidget *control = entry.control.data();
        if (!control || !control->parentWidget())
            continue;
        const QSize parentSize = control->parentWidget()->size();
        QRect r = control->geometry();
        const QMargins &d = entry.distance;
        // testFlags needs both edges, so the control stretches; with the right edge alone it keeps
        // its width and moves, e.g. parent 400 wide, right distance 10, width 80 gives left 310. A
        // left edge alone leaves x unchanged.
        if (entry.edges.testFlags(Qt::LeftEdge | Qt::RightEdge))
            r.setWidth(parentSize.width() - d.left() - d.right());
        else if (entry.edges.testFlag(Qt::RightEdge))
            r.moveLeft(parentSize.width() - d.right() - r.width());
        if (entry.edges.testFlags(Qt::TopEdge | Qt::BottomEdge))
            r.setHeight(parentSize.height() - d.top() - d.bottom());
        else if (entry.edges.testFlag(Qt::BottomEdge))
            r.moveTop(parentSize.height() - d.bottom() - r.height());
        control->setGeometry(r);
    }
}

TQorAnchors::Entry *TQorAnchors::find(QWidget *control)
{
    for (Entry &entry : pEntries) {
        if (entry.control == control)
            return &entry;
    }
    return nullptr;
}

// Margins are left, top, space to the parent's right and space to its bottom, e.g. parent 400x300
// and control at (20,30) sized 100x50 give 20, 30, 280, 220; without a parent the right and bottom
// are 0.
QMargins TQorAnchors::distanceOf(const QWidget *control)
{
    const QWidget *parent = control->parentWidget();
    const QRect r = control->geometry();
    if (!parent)
        return QMargins(r.left(), r.top(), 0, 0);
    return QMargins(r.left(), r.top(), parent->width() - r.x() - r.width(),
        parent->height() - r.y() - r.height());
}
