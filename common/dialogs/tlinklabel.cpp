#include "tlinklabel.h"

#include "qoraccess.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Room around the text for the focus mark, so that it never overlaps the letters.
constexpr int FocusMargin = 2;

class TLinkAccessible : public QAccessibleWidget
{
public:
    explicit TLinkAccessible(TLinkLabel *link)
        : QAccessibleWidget(link, QAccessible::Link)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t != QAccessible::Name)
            return QAccessibleWidget::text(t);
        const QString own = widget()->accessibleName();
        if (!own.isEmpty())
            return own;
        return QorLib::withoutmnemonic(static_cast<TLinkLabel *>(widget())->text());
    }

    QStringList actionNames() const override
    {
        return { pressAction() };
    }

    void doAction(const QString &actionName) override
    {
        if (actionName != pressAction() || !widget()->isEnabled())
            return;
        // The same road as a key, so that every way of pressing it does the same.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QCoreApplication::sendEvent(widget(), &press);
    }
};

QAccessibleInterface *linkinterface(const QString &className, QObject *object)
{
    if (className != QLatin1String("TLinkLabel") || !object || !object->isWidgetType())
        return nullptr;
    return new TLinkAccessible(static_cast<TLinkLabel *>(object));
}

bool activates(const QKeyEvent *event)
{
    const int key = event->key();
    return (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)
        && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

} // namespace

TLinkLabel::TLinkLabel(QWidget *parent)
    : QLabel(parent)
{
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(linkinterface);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setMargin(FocusMargin);
    QFont underlined = font();
    underlined.setUnderline(true);
    setFont(underlined);
    // Blue while it can be clicked; greyed, as a button is, while the window locks it.
    QPalette blue = palette();
    const QColor disabled = blue.color(QPalette::Disabled, QPalette::WindowText);
    blue.setColor(QPalette::WindowText, blue.color(QPalette::Link));
    blue.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    setPalette(blue);
}

bool TLinkLabel::event(QEvent *event)
{
    // Its mnemonic presses it, as a button's does.
    if (event->type() == QEvent::Shortcut) {
        if (isEnabled())
            Q_EMIT clicked();
        return true;
    }
    return QLabel::event(event);
}

void TLinkLabel::keyPressEvent(QKeyEvent *event)
{
    if (!activates(event)) {
        QLabel::keyPressEvent(event);
        return;
    }
    event->accept();
    if (isEnabled())
        Q_EMIT clicked();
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

void TLinkLabel::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QorLib::drawfocusmark(painter, rect());
}
