#pragma once
// Entries of the installer's two list views.

#include <QStringList>

class QTreeWidgetItem;

namespace Kelmora {

// A list entry with a caption and sub-items; `checkable` gives it an unticked check box.
QTreeWidgetItem *newlistentry(const QStringList &texts, bool checkable);

} // namespace Kelmora
