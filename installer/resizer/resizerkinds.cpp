/*
 * Classifies a window's widgets and converts their fonts and text colours for the form resizer.
 * formcomponents walks the widget tree through collect. That walk skips other windows and the
 * captions of labelled edits, records every widget whose name does not start with "qt_", and
 * descends only into widgets that iscomposite does not claim; a QScrollArea is entered through its
 * viewport. controlkind names each control's kind. The font helpers read and write sizes in
 * points, and colours as 32-bit values whose system entries go through systemcolor.
 */
#include "resizerkinds.h"

#include "common/dialogs/tlabelededit.h"
#include "common/lib/qorlistview.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextEdit>

#include <algorithm>

namespace ResizerKinds {

namespace {

// Controls whose child widgets are their own parts, placed by the control itself.
bool iscomposite(const QWidget *w)
{
    // Item views and text edits count as composite, so their viewports and headers are not walked.
    // A QScrollArea does not, so collect reaches its content through the viewport.
    return qobject_cast<const QAbstractButton *>(w) || qobject_cast<const QLabel *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTabBar *>(w)
        || qobject_cast<const QProgressBar *>(w) || qobject_cast<const QAbstractSlider *>(w)
        || qobject_cast<const QCalendarWidget *>(w) || w->inherits("TRadioGroup")
        || w->inherits("TButtonGroup")
        || (qobject_cast<const QAbstractScrollArea *>(w) && !qobject_cast<const QScrollArea *>(w));
}

// A widget named this way is left out of the list, but collect still walks its children unless it
// is composite.
bool isinternal(const QWidget *w)
{
    return w->objectName().startsWith(QLatin1String("qt_"));
}

// The captions returned by EditLabel(). collect neither records a skipped widget nor enters it, so
// everything under a caption is left out too.
QSet<const QWidget *> boundlabels(const QWidget *form)
{
    QSet<const QWidget *> labels;
    const QList<TLabeledEdit *> edits = form->findChildren<TLabeledEdit *>();
    for (const TLabeledEdit *edit : edits) {
        if (edit->EditLabel())
            labels.insert(edit->EditLabel());
    }
    return labels;
}

// Depth-first in each parent's children() order, so every widget is recorded before its children.
// The viewport of a QScrollArea is not recorded itself; only the widgets inside it are.
void collect(QWidget *parent, const QSet<const QWidget *> &skipped, QList<QWidget *> &controls)
{
    if (auto *area = qobject_cast<QScrollArea *>(parent)) {
        collect(area->viewport(), skipped, controls);
        return;
    }
    const QObjectList children = parent->children();
    for (QObject *child : children) {
        auto *w = qobject_cast<QWidget *>(child);
        if (!w || w->isWindow() || skipped.contains(w))
            continue;
        if (!isinternal(w))
            controls << w;
        if (!iscomposite(w))
            collect(w, skipped, controls);
    }
}

// Maps the low byte of a system colour value to a role of the application palette. An index not
// listed, such as the 8 of clWindowText, falls to WindowText.
QColor systemcolor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 5:
        return palette.color(QPalette::Base);
    case 13:
        return palette.color(QPalette::Highlight);
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 15:
        return palette.color(QPalette::Button);
    case 18:
        return palette.color(QPalette::ButtonText);
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    default:
        return palette.color(QPalette::WindowText);
    }
}

} // namespace

// The checks run in this order and the first match wins; for example, a QLabel that shows a pixmap
// is a Picture, and the tree-view test comes before the list-view test.
TControlKind controlkind(const QWidget *w)
{
    if (!w)
        return TControlKind::Other;
    if (const auto *label = qobject_cast<const QLabel *>(w))
        return label->pixmap().isNull() ? TControlKind::Label : TControlKind::Picture;
    if (QorLib::istreeview(w))
        return TControlKind::TreeView;
    if (QorLib::islistview(w))
        return TControlKind::ListView;
    if (w->inherits("TButtonGroup"))
        return TControlKind::ButtonGroup;
    if (qobject_cast<const QTableWidget *>(w))
        return TControlKind::StringGrid;
    if (qobject_cast<const QTabWidget *>(w))
        return TControlKind::PageControl;
    if (qobject_cast<const QListWidget *>(w))
        return TControlKind::ListBox;
    if (qobject_cast<const QPushButton *>(w))
        return TControlKind::Button;
    if (qobject_cast<const QCheckBox *>(w))
        return TControlKind::CheckBox;
    if (w->inherits("TRadioGroup"))
        return TControlKind::RadioGroup;
    if (qobject_cast<const QGroupBox *>(w))
        return TControlKind::GroupBox;
    if (w->inherits("TLabeledEdit"))
        return TControlKind::LabeledEdit;
    if (qobject_cast<const QLineEdit *>(w))
        return TControlKind::Edit;
    if (qobject_cast<const QPlainTextEdit *>(w))
        return TControlKind::Memo;
    if (qobject_cast<const QComboBox *>(w))
        return TControlKind::ComboBox;
    // Only a plain QFrame passes the metaobject test; QFrame subclasses such as QLabel do not.
    if (w->inherits("TPanel") || w->metaObject() == &QFrame::staticMetaObject)
        return TControlKind::Panel;
    return TControlKind::Other;
}

QList<QWidget *> formcomponents(QWidget *form)
{
    QList<QWidget *> controls;
    if (form)
        collect(form, boundlabels(form), controls);
    return controls;
}

bool managedbylayout(const QWidget *w)
{
    const QWidget *parent = w->parentWidget();
    // QLayout::indexOf searches only the items of the parent's top layout. A widget placed in a
    // nested sub-layout therefore gives false.
    return parent && parent->layout() && parent->layout()->indexOf(w) >= 0;
}

bool hasfixedborder(const QWidget *form)
{
    return form->minimumSize() == form->maximumSize()
        || form->windowFlags().testFlag(Qt::MSWindowsFixedSizeDialogHint);
}

void fitlabeltotext(QLabel *label)
{
    QRect bounds = label->geometry();
    if (label->wordWrap()) {
        // A height of 0 or less leaves the current height unchanged.
        const int height = label->heightForWidth(bounds.width());
        if (height > 0)
            bounds.setHeight(height);
        label->setGeometry(bounds);
        return;
    }
    const QSize hint = label->sizeHint();
    const Qt::Alignment alignment =
        QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    // visualAlignment resolves leading and trailing alignment for the layout direction. Example:
    // with x 100 and width 80 the right edge is 179, and a hint width of 50 moves the left edge to
    // 130, leaving width 50.
    if (alignment.testFlag(Qt::AlignRight))
        bounds.setLeft(bounds.right() + 1 - hint.width());
    else
        bounds.setWidth(hint.width());
    bounds.setHeight(hint.height());
    label->setGeometry(bounds);
}

bool labelautosize(const QWidget *label)
{
    return label->property("AutoSize").toBool();
}

void setlabelautosize(QWidget *label, bool on)
{
    label->setProperty("AutoSize", on);
}

double fontpoints(const QWidget *w)
{
    const QFont font = w->font();
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    // Example: 16 pixels at 96 dpi give 16 × 72 / 96 = 12 points. The max() keeps a zero dpi from
    // dividing by zero.
    return font.pixelSize() * 72.0 / std::max(w->logicalDpiY(), 1);
}

void setfontpoints(QWidget *w, double points)
{
    QFont font = w->font();
    font.setPointSizeF(points);
    w->setFont(font);
}

QPalette::ColorRole fontrole(const QWidget *w)
{
    if (qobject_cast<const QAbstractItemView *>(w) || qobject_cast<const QLineEdit *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w)
        || qobject_cast<const QPlainTextEdit *>(w) || qobject_cast<const QComboBox *>(w))
        return QPalette::Text;
    if (qobject_cast<const QAbstractButton *>(w))
        return QPalette::ButtonText;
    return QPalette::WindowText;
}

QColor fontcolor(const QWidget *w)
{
    return w->palette().color(fontrole(w));
}

void setfontcolor(QWidget *w, const QColor &color)
{
    QPalette palette = w->palette();
    // All three text roles are set, so fontcolor reads the new colour whichever role the control
    // draws with.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        palette.setColor(role, color);
    w->setPalette(palette);
}

bool hasdefaultfontcolor(const QWidget *w)
{
    return fontcolor(w) == QApplication::palette(w).color(fontrole(w));
}

int colortovalue(const QWidget *w, const QColor &color)
{
    // A colour equal to the application default for the control's role is stored as clWindowText.
    // Any other colour packs red, green and blue into the low three bytes, so RGB(0x12, 0x34,
    // 0x56) gives 0x563412.
    if (color == QApplication::palette(w).color(fontrole(w)))
        return clWindowText;
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

QColor valuetocolor(int value)
{
    const auto bits = static_cast<quint32>(value);
    // A high byte of FF marks a system colour. For any other high byte that byte is ignored, so
    // 0x563412 returns RGB(0x12, 0x34, 0x56).
    if ((bits >> 24) == 0xFF)
        return systemcolor(static_cast<int>(bits & 0xFF));
    return QColor(static_cast<int>(bits & 0xFF), static_cast<int>((bits >> 8) & 0xFF),
                  static_cast<int>((bits >> 16) & 0xFF));
}

} // namespace ResizerKinds
