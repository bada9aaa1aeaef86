/*
 * Keeps pItemIndex, one QRadioButton per item and a QButtonGroup in agreement: setItems rebuilds
 * the buttons, arrangeButtons places them on every resize, showIndex pushes the index to the
 * buttons, and buttonToggled takes a user's choice back. pUpdating marks the checks made in code,
 * so they are not reported a second time.
 */
#include "tradiogroup.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QRadioButton>
#include <QResizeEvent>

#include <algorithm>

TRadioGroup::TRadioGroup(QWidget *parent)
    : QGroupBox(parent)
    , pGroup(new QButtonGroup(this))
{
    connect(pGroup, &QButtonGroup::idToggled, this, &TRadioGroup::buttonToggled);
}

void TRadioGroup::setItems(const QStringList &items)
{
    pItems = items;
    rebuildButtons();
    // An index past the new end falls to the last item, or to -1 when the list is empty: item 4
    // chosen among 5 becomes item 2 when 3 items replace them.
    const int clamped = std::min(pItemIndex, static_cast<int>(pItems.size()) - 1);
    if (clamped != pItemIndex) {
        setItemIndex(clamped);
        return;
    }
    showIndex();
}

void TRadioGroup::setItemIndex(int index)
{
    // Anything outside -1 to the last index means no choice.
    if (index < -1 || index >= pItems.size())
        index = -1;
    if (index == pItemIndex)
        return;
    pItemIndex = index;
    showIndex();
    Q_EMIT itemIndexChanged(pItemIndex);
}

void TRadioGroup::setColumns(int columns)
{
    pColumns = std::max(1, columns);
    arrangeButtons();
}

QRadioButton *TRadioGroup::button(int index) const
{
    return pButtons.value(index, nullptr);
}

void TRadioGroup::resizeEvent(QResizeEvent *event)
{
    QGroupBox::resizeEvent(event);
    arrangeButtons();
}

void TRadioGroup::rebuildButtons()
{
    qDeleteAll(pButtons);
    pButtons.clear();
    for (int i = 0; i < pItems.size(); ++i) {
        auto *radio = new QRadioButton(pItems.at(i), this);
        pGroup->addButton(radio, i);
        pButtons.append(radio);
        radio->show();
    }
    arrangeButtons();
}

// Rows share the space below the caption evenly, as the platform's radio group lays them out.
void TRadioGroup::arrangeButtons()
{
    if (pButtons.isEmpty())
        return;
    const int top = fontMetrics().height() + 2;
    const int margin = 8;
    // Buttons fill each column top to bottom: 5 buttons in 2 columns give 3 rows, the first column
    // holding items 0 to 2 and the second items 3 and 4.
    const int rows = (static_cast<int>(pButtons.size()) + pColumns - 1) / pColumns;
    const int rowHeight = std::max(1, (height() - top - 4) / rows);
    const int columnWidth = std::max(1, (width() - 2 * margin) / pColumns);
    for (int i = 0; i < pButtons.size(); ++i) {
        const int column = i / rows;
        const int row = i % rows;
        pButtons.at(i)->setGeometry(
            margin + column * columnWidth, top + row * rowHeight, columnWidth, rowHeight);
    }
}

void TRadioGroup::showIndex()
{
    pUpdating = true;
    if (QRadioButton *chosen = button(pItemIndex)) {
        chosen->setChecked(true);
    } else if (QAbstractButton *checked = pGroup->checkedButton()) {
        // An exclusive group never lets its last checked button go.
        pGroup->setExclusive(false);
        checked->setChecked(false);
        pGroup->setExclusive(true);
    }
    pUpdating = false;
}

void TRadioGroup::buttonToggled(int id, bool checked)
{
    if (pUpdating || !checked || id == pItemIndex)
        return;
    pItemIndex = id;
    Q_EMIT itemIndexChanged(pItemIndex);
}
