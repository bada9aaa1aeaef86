/*
 * Maps the panel's properties onto QFrame: the bevel picks a frame style, the colour fills the
 * background through the palette, and paintEvent draws the caption over the frame.
 */
#include "tpanel.h"

#include <QPainter>
#include <QPalette>

TPanel::TPanel(QWidget *parent)
    : QFrame(parent)
{
    setBevelOuter(bvRaised);
}

void TPanel::setCaption(const QString &caption)
{
    pCaption = caption;
    update();
}

void TPanel::setColor(const QColor &color)
{
    pColor = color;
    // An invalid colour turns background filling off so the parent shows through; the palette
    // keeps whatever colour was set last.
    setAutoFillBackground(color.isValid());
    if (!color.isValid())
        return;
    QPalette pal = palette();
    pal.setColor(QPalette::Window, color);
    setPalette(pal);
}

void TPanel::setBevelOuter(TBevelCut bevel)
{
    pBevelOuter = bevel;
    switch (bevel) {
    case bvLowered:
        setFrameStyle(QFrame::Panel | QFrame::Sunken);
        break;
    case bvRaised:
        setFrameStyle(QFrame::Panel | QFrame::Raised);
        break;
    case bvNone:
    case bvSpace:
        setFrameStyle(QFrame::NoFrame);
        break;
    }
}

void TPanel::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    if (pCaption.isEmpty())
        return;
    QPainter painter(this);
    painter.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
    painter.drawText(contentsRect(), Qt::AlignCenter | Qt::TextSingleLine, pCaption);
}
