#include "qoraccess.h"

#include "common/lib/qorlistview.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleOption>
#include <QTreeView>

#include <cmath>

namespace QorLib {

namespace {

constexpr double TextContrast = 4.5;

double channel(double c)
{
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double luminance(const QColor &c)
{
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

// Fusion draws frames, check boxes and focus in shades derived from the window colour, which stay
// below 3:1; this draws them again in colours that do not.
class TQorStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        if (element == PE_FrameFocusRect) {
            // Inside its rectangle: on a row's very edge it would merge with the rows around.
            drawfocusmark(*painter, option->rect.adjusted(1, 1, -1, -1));
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        if (element == PE_FrameLineEdit || element == PE_IndicatorCheckBox
            || element == PE_IndicatorItemViewItemCheck)
            drawborder(painter, option);
    }

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
        const QWidget *widget) const override
    {
        QProxyStyle::drawControl(element, option, painter, widget);
        // The default button already wears the highlighted outline; focus needs a mark of its own.
        if (element == CE_PushButton && (option->state & State_HasFocus))
            drawfocusmark(*painter, option->rect.adjusted(4, 4, -4, -4));
    }

private:
    static void drawborder(QPainter *painter, const QStyleOption *option)
    {
        if (!(option->state & State_Enabled))
            return;
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setBrush(Qt::NoBrush);
        painter->setPen(QPen((option->state & State_HasFocus) ? FocusColour : BorderColour, 1));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
};

// Shift+F10 opens the popup menu where the keyboard is, as the Menu key does.
class TMenuKey : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType())
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier)
            return false;
        QWidget *focus = QApplication::focusWidget();
        if (!focus || focus != watched)
            return false;
        openmenu(focus);
        return true;
    }

private:
    static void openmenu(QWidget *focus)
    {
        QWidget *receiver = focus;
        QPoint at = focus->rect().center();
        // A list opens its menu at the current row, in the coordinates of its rows' area.
        if (auto *view = qobject_cast<QAbstractItemView *>(focus)) {
            receiver = view->viewport();
            const QRect row = view->visualRect(view->currentIndex());
            at = row.isValid() ? row.center() : QPoint(8, 8);
        }
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, receiver->mapToGlobal(at));
        QCoreApplication::sendEvent(receiver, &menu);
    }
};

// Ctrl+1 to Ctrl+9 sort the focused list as clicks on its headers do. The list's description
// tells a screen reader which key sorts by what and how the list is sorted now.
class TSortKeys : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::Show && type != QEvent::FocusIn)
            return false;
        auto *lv = qobject_cast<QTreeView *>(watched);
        if (!lv)
            return false;
        if (type != QEvent::KeyPress) {
            describe(lv);
            return false;
        }
        return lv == QApplication::focusWidget() && sortbykey(lv, static_cast<QKeyEvent *>(event));
    }

private:
    static constexpr const char *Described = "SortDescription";

    static void describe(QTreeView *lv)
    {
        // A description the window gave the list itself is left alone.
        const QString own = lv->accessibleDescription();
        if (!own.isEmpty() && own != lv->property(Described).toString())
            return;
        const QString text = sortdescription(lv);
        if (text != own)
            lv->setAccessibleDescription(text);
        if (!lv->property(Described).isValid())
            connect(lv->header(), &QHeaderView::sortIndicatorChanged, lv, [lv] { describe(lv); });
        lv->setProperty(Described, text);
    }
};

} // namespace

double contrastratio(const QColor &a, const QColor &b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette accessiblepalette(QPalette base)
{
    // Only what falls short is replaced: a desktop's own high-contrast colours stay.
    const auto ensure = [&base](QPalette::ColorGroup group, QPalette::ColorRole text,
                            QPalette::ColorRole ground, const QColor &replacement) {
        if (contrastratio(base.color(group, text), base.color(group, ground)) < TextContrast)
            base.setColor(group, text, replacement);
    };
    for (const auto group : { QPalette::Active, QPalette::Inactive }) {
        if (contrastratio(base.color(group, QPalette::HighlightedText),
                base.color(group, QPalette::Highlight)) < TextContrast) {
            base.setColor(group, QPalette::Highlight, SelectionColour);
            base.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        ensure(group, QPalette::WindowText, QPalette::Window, Qt::black);
        ensure(group, QPalette::Text, QPalette::Base, Qt::black);
        ensure(group, QPalette::ButtonText, QPalette::Button, Qt::black);
        ensure(group, QPalette::PlaceholderText, QPalette::Base, PlaceholderColour);
        ensure(group, QPalette::Link, QPalette::Window, LinkColour);
    }
    return base;
}

void installaccessaids()
{
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    static bool installed = false;
    if (!app || installed)
        return;
    installed = true;
    QApplication::setStyle(new TQorStyle(QApplication::style()->name()));
    QApplication::setPalette(accessiblepalette(QApplication::palette()));
    app->installEventFilter(new TMenuKey(app));
    app->installEventFilter(new TSortKeys(app));
}

QString withoutmnemonic(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (int i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        text.append(caption.at(i));
    }
    return text;
}

void drawfocusmark(QPainter &painter, const QRect &rect)
{
    // Black dots on white: one of the two stands out on any background, a selected row included.
    const QRect edge = rect.adjusted(0, 0, -1, -1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawRect(edge);
    painter.setPen(QPen(FocusColour, 1, Qt::DotLine));
    painter.drawRect(edge);
    painter.restore();
}

void announce(QWidget *source)
{
    if (!source)
        return;
    QAccessibleEvent changed(source, QAccessible::NameChanged);
    QAccessible::updateAccessibility(&changed);
    QAccessibleEvent alert(source, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);
}

void enterpressesbuttons(QWidget *window)
{
    if (!window)
        return;
    for (QPushButton *button : window->findChildren<QPushButton *>())
        button->setAutoDefault(true);
}

} // namespace QorLib
