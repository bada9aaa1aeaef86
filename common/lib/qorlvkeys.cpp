// Sorting a list with the keyboard: a key stands for a click on a column's header, so the list
// sorts exactly as the click sorts it, wherever the window handles the click.

#include "qorlistview.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMetaMethod>
#include <QTreeView>

namespace QorLib {

namespace {

// Whether anything listens to a header's clicks; only a subclass may ask a QObject that.
class THeaderListeners : public QHeaderView
{
public:
    static bool clicksheard(const QHeaderView *header)
    {
        const auto connected = &THeaderListeners::isSignalConnected;
        return (header->*connected)(QMetaMethod::fromSignal(&QHeaderView::sectionClicked));
    }
};

bool shownsection(const QHeaderView *header, int logical)
{
    return !header->isSectionHidden(logical) && header->sectionSize(logical) > 0;
}

// Logical indexes of the shown columns, left to right as the person sees them.
QList<int> shownsections(const QHeaderView *header)
{
    QList<int> shown;
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical >= 0 && shownsection(header, logical))
            shown << logical;
    }
    return shown;
}

QString caption(const QHeaderView *header, int logical)
{
    if (!header->model())
        return QString();
    const QString text
        = header->model()->headerData(logical, Qt::Horizontal, Qt::DisplayRole).toString();
    return text.trimmed().isEmpty() ? QString::number(logical + 1) : text.trimmed();
}

// The 1-based number a sort key stands for, 0 when the key is no sort key. The keypad's digits
// count too: they are digits on every keyboard layout.
int sortkeynumber(const QKeyEvent *key)
{
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    if (modifiers != Qt::ControlModifier || key->key() < Qt::Key_1 || key->key() > Qt::Key_9)
        return 0;
    return key->key() - Qt::Key_0;
}

} // namespace

bool sortsbyheader(const QTreeView *lv)
{
    if (!lv || lv->isHeaderHidden())
        return false;
    const QHeaderView *header = lv->header();
    return header->sectionsClickable() && THeaderListeners::clicksheard(header);
}

bool sortbykey(QTreeView *lv, const QKeyEvent *key)
{
    const int number = key ? sortkeynumber(key) : 0;
    if (number == 0 || !sortsbyheader(lv))
        return false;
    QHeaderView *header = lv->header();
    const QList<int> shown = shownsections(header);
    // A column that is not there is still the list's key: it must not reach the rows.
    if (number > shown.size())
        return true;
    Q_EMIT header->sectionClicked(shown.at(number - 1));
    return true;
}

QString sortdescription(const QTreeView *lv)
{
    if (!sortsbyheader(lv))
        return QString();
    const QHeaderView *header = lv->header();
    const QList<int> shown = shownsections(header);
    if (shown.isEmpty())
        return QString();
    QStringList keys;
    for (int i = 0; i < shown.size() && i < MaxSortKeys; ++i)
        keys << QStringLiteral("Ctrl+%1 %2").arg(i + 1).arg(caption(header, shown.at(i)));
    QString text = QStringLiteral("Sort by ") + keys.join(QStringLiteral(", "))
        + QStringLiteral("; the same key again reverses the order.");
    const int sorted = header->sortIndicatorSection();
    if (header->isSortIndicatorShown() && sorted >= 0 && sorted < header->count()) {
        text += QStringLiteral(" Sorted by ") + caption(header, sorted)
            + (header->sortIndicatorOrder() == Qt::AscendingOrder
                    ? QStringLiteral(", ascending.")
                    : QStringLiteral(", descending."));
    }
    return text;
}

} // namespace QorLib
