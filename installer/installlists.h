#pragma once
// Entries of the installer's two list views.

#include <QStringList>

class QDateTime;
class QTreeWidgetItem;

namespace Kelmora {

// A list entry with a caption and sub-items; `checkable` gives it an unticked check box.
QTreeWidgetItem *newlistentry(const QStringList &texts, bool checkable);

// A file time as the lists show it: the user's short date in numbers (two-digit day and month,
// four-digit year, the user's order and separator) and the 24-hour time, "16/12/2026 16:36:31".
QString listdatetext(const QDateTime &when);

} // namespace Kelmora
