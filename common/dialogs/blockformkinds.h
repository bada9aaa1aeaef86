#pragma once
// Control kinds as the overlay's panel copy sees them; shared by the copy and the write-back.

#include "tradiogroup.h"

#include <QGroupBox>
#include <QLabel>
#include <QList>
#include <QWidget>

namespace BlockFormKinds {

// The bound label of a labelled edit box travels with its edit box, never on its own.
inline bool isSubLabel(const QWidget *control)
{
    return control->objectName().compare(QLatin1String("sublabel"), Qt::CaseInsensitive) == 0;
}

// A group box whose children are copied one by one (a radio group makes its own buttons).
inline bool isGroupBox(const QWidget *control)
{
    return qobject_cast<const QGroupBox *>(control) && !qobject_cast<const TRadioGroup *>(control);
}

// Controls with a tab order: everything but labels and pictures.
inline bool isWindowed(const QWidget *control)
{
    return !qobject_cast<const QLabel *>(control);
}

// The controls placed directly on a container, in creation order.
inline QList<QWidget *> childControls(const QWidget *container)
{
    QList<QWidget *> controls;
    for (QObject *child : container->children()) {
        auto *control = qobject_cast<QWidget *>(child);
        if (control && !control->isWindow())
            controls.append(control);
    }
    return controls;
}

} // namespace BlockFormKinds
