#include "installlists.h"

#include "common/lib/qortext.h"

#include <QDateTime>
#include <QLocale>
#include <QTreeWidgetItem>

#include <algorithm>
#include <array>
#include <utility>

namespace Kelmora {

namespace {

// Day, month and year in the order the list sort expects them: that of the user's short date
// format. The format itself may name the month or shorten the year, which the sort cannot read.
QString numericdateformat()
{
    const QString format = QorLib::QorFormatsettings.ShortDateFormat.toLower();
    std::array<std::pair<qsizetype, QString>, 3> fields { {
        { format.indexOf(QLatin1Char('d')), QStringLiteral("dd") },
        { format.indexOf(QLatin1Char('m')), QStringLiteral("MM") },
        { format.indexOf(QLatin1Char('y')), QStringLiteral("yyyy") },
    } };
    std::stable_sort(fields.begin(), fields.end(),
        [](const auto &a, const auto &b) { return a.first < b.first; });
    const QChar separator = QorLib::QorFormatsettings.DateSeparator;
    return fields[0].second + separator + fields[1].second + separator + fields[2].second;
}

} // namespace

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

QString listdatetext(const QDateTime &when)
{
    if (!when.isValid())
        return QString();
    // Plain digits and a fixed-width 24-hour time: the sort reads them in every locale, and
    // year-first dates then sort by their text alone.
    return QLocale::c().toString(when, numericdateformat() + QStringLiteral(" HH:mm:ss"));
}

} // namespace Kelmora
