#pragma once
// The panel of the windows: a frame with an optional centred caption, a colour and an outer bevel.

#include <QColor>
#include <QFrame>
#include <QString>

class TPanel : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(TBevelCut bevelOuter READ bevelOuter WRITE setBevelOuter)

public:
    enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
    Q_ENUM(TBevelCut)

    Q_INVOKABLE explicit TPanel(QWidget *parent = nullptr);

    QString caption() const { return pCaption; }
    void setCaption(const QString &caption);
    // Invalid while the panel shows its parent's background.
    QColor color() const { return pColor; }
    void setColor(const QColor &color);
    TBevelCut bevelOuter() const { return pBevelOuter; }
    void setBevelOuter(TBevelCut bevel);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString pCaption;
    QColor pColor;
    TBevelCut pBevelOuter = bvRaised;
};
