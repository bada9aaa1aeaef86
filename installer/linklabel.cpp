#include "linklabel.h"

#include <QMouseEvent>

TLinkLabel::TLinkLabel(QWidget *parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    // Blue while it can be clicked; greyed, as a button is, while the window locks it.
    QPalette blue = palette();
    const QColor disabled = blue.color(QPalette::Disabled, QPalette::WindowText);
    blue.setColor(QPalette::WindowText, Qt::blue);
    blue.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    setPalette(blue);
}

void TLinkLabel::mousePressEvent(QMouseEvent *event)
{
    pPressed = event->button() == Qt::LeftButton;
    QLabel::mousePressEvent(event);
}

// A click counts only when the button is let go over the link, as with a button.
void TLinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    const bool click = pPressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    pPressed = false;
    QLabel::mouseReleaseEvent(event);
    if (click)
        Q_EMIT clicked();
}
