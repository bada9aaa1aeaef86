#include "installlists.h"

#include <QTreeWidgetItem>

namespace Kelmora {

QTreeWidgetItem *newlistentry(const QStringList &texts, bool checkable)
{
    auto *entry = new QTreeWidgetItem(texts);
    // An entry is user-checkable by default; only the server list shows check boxes.
    if (checkable)
        entry->setCheckState(0, Qt::Unchecked);
    else
        entry->setFlags(entry->flags() & ~Qt::ItemIsUserCheckable);
    return entry;
}

} // namespace Kelmora
