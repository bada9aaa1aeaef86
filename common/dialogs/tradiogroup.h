#pragma once
// The radio group: a captioned group box showing one radio button per item, in columns, with the
// chosen item as an index (-1 when none is chosen).

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox
{
    Q_OBJECT
    Q_PROPERTY(QStringList items READ items WRITE setItems)
    Q_PROPERTY(int itemIndex READ itemIndex WRITE setItemIndex NOTIFY itemIndexChanged)
    Q_PROPERTY(int columns READ columns WRITE setColumns)
    Q_PROPERTY(QString caption READ title WRITE setTitle STORED false)

public:
    Q_INVOKABLE explicit TRadioGroup(QWidget *parent = nullptr);

    QStringList items() const { return pItems; }
    // Keeps the chosen index when it is still in range, else chooses the last item.
    void setItems(const QStringList &items);
    int itemIndex() const { return pItemIndex; }
    void setItemIndex(int index);
    int columns() const { return pColumns; }
    void setColumns(int columns);
    // The button of an item; nullptr out of range.
    QRadioButton *button(int index) const;

Q_SIGNALS:
    // Emitted whenever the chosen item changes, by the user or in code, as the platform's radio
    // group reports its clicks.
    void itemIndexChanged(int index);

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void rebuildButtons();
    void arrangeButtons();
    void showIndex();
    void buttonToggled(int id, bool checked);

    QStringList pItems;
    int pItemIndex = -1;
    int pColumns = 1;
    QButtonGroup *pGroup;
    QList<QRadioButton *> pButtons;
    bool pUpdating = false;
};
