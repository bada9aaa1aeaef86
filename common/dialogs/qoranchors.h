#pragma once
// Anchors as the window library knows them: a control anchored to its parent's right (or bottom)
// edge keeps its distance to that edge when the parent is resized; anchored to both opposite edges
// it stretches. Distances are taken when a control is anchored or placed through setBounds.

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QWidget>

class TQorAnchors
{
public:
    void anchor(QWidget *control, Qt::Edges edges);
    // Moves an anchored control and takes its new distances.
    void setBounds(QWidget *control, const QRect &bounds);
    // Takes the current distances of an anchored control again after it was moved directly.
    void remember(QWidget *control);
    // Re-applies every distance after the parents were resized.
    void apply();

private:
    struct Entry {
        QPointer<QWidget> control;
        Qt::Edges edges;
        QMargins distance;
    };
    Entry *find(QWidget *control);
    static QMargins distanceOf(const QWidget *control);

    QList<Entry> pEntries;
};
