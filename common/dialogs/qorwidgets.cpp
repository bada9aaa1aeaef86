#include "qorwidgets.h"

#include "tlabelededit.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>

namespace QorLib {

namespace {
QPointer<QWidget> gMainForm;
QPointer<QObject> gMessageHook;

// What Qt gives an application here when the desktop sets no font (its generic theme), and the
// size of Windows' message font that the windows' pixel heights were drawn against: an
// application font of this size leaves those heights as they are.
constexpr double UsualApplicationPoints = 9.0;

constexpr QChar MayBreak(0x200B);
constexpr QChar MustNotBreak(0x2060);

bool isdelimiter(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\');
}

// Edges are scaled rather than sizes, so that controls that touched still touch.
int scaledcoordinate(int value, double factor)
{
    return qRound(value * factor);
}

QSize scaledsize(const QSize &size, double factor)
{
    return QSize(scaledcoordinate(size.width(), factor), scaledcoordinate(size.height(), factor));
}

QRect scaledrect(const QRect &rect, double factor)
{
    const int left = scaledcoordinate(rect.x(), factor);
    const int top = scaledcoordinate(rect.y(), factor);
    return QRect(left, top, scaledcoordinate(rect.x() + rect.width(), factor) - left,
        scaledcoordinate(rect.y() + rect.height(), factor) - top);
}

int scaledlimit(int value, double factor)
{
    return value >= QWIDGETSIZE_MAX ? QWIDGETSIZE_MAX : scaledcoordinate(value, factor);
}

// Limits a window or control was given; unlimited ones stay so. The limit that makes room goes
// first, so the two never cross.
void scalelimits(QWidget *w, double factor)
{
    const QSize least = scaledsize(w->minimumSize(), factor);
    const QSize most(
        scaledlimit(w->maximumWidth(), factor), scaledlimit(w->maximumHeight(), factor));
    if (factor > 1) {
        w->setMaximumSize(most);
        w->setMinimumSize(least);
    } else {
        w->setMinimumSize(least);
        w->setMaximumSize(most);
    }
}

// Lists, edit boxes with buttons and combo boxes place their own parts.
bool placesownparts(const QWidget *w)
{
    return qobject_cast<const QAbstractScrollArea *>(w) || qobject_cast<const QAbstractSpinBox *>(w)
        || qobject_cast<const QComboBox *>(w);
}

bool placedbyparent(const QWidget *parent, QWidget *child)
{
    return (parent->layout() && parent->layout()->indexOf(child) >= 0)
        || qobject_cast<const QTabWidget *>(parent);
}

void scalecontrols(QWidget *parent, double factor)
{
    if (placesownparts(parent))
        return;
    // A labelled edit box places its caption from its own new place.
    QList<QWidget *> captions;
    for (const TLabeledEdit *edit :
        parent->findChildren<TLabeledEdit *>(Qt::FindDirectChildrenOnly))
        captions << edit->EditLabel();
    const QList<QWidget *> children = parent->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *child : children) {
        if (child->isWindow())
            continue;
        if (!placedbyparent(parent, child) && !captions.contains(child)) {
            scalelimits(child, factor);
            child->setGeometry(scaledrect(child->geometry(), factor));
        }
        scalecontrols(child, factor);
    }
}

bool isMainFormCandidate(const QWidget *w)
{
    if (!w->isVisible() || qobject_cast<const QDialog *>(w))
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Widget;
}
} // namespace

double applicationfontscale()
{
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 1.0;
    const QFont font = QGuiApplication::font();
    double points = font.pointSizeF();
    // A desktop may give its font in pixels; the screen's resolution turns them into points.
    if (points <= 0 && font.pixelSize() > 0 && QGuiApplication::primaryScreen())
        points = font.pixelSize() * 72.0 / QGuiApplication::primaryScreen()->logicalDotsPerInch();
    return points > 0 ? points / UsualApplicationPoints : 1.0;
}

QFont formfont(const QString &family, int pixelHeight)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    // The heights are those of a 96-dpi screen; in points the text follows the screen's real
    // resolution, and the resizer, which scales points, can scale it.
    const int points = qRound(pixelHeight * 72.0 / 96.0 * applicationfontscale());
    font.setPointSize(std::max(points, 1));
    return font;
}

void scaleformtofont(QWidget *form)
{
    const double factor = applicationfontscale();
    if (!form || qFuzzyCompare(factor, 1.0))
        return;
    scalelimits(form, factor);
    form->resize(scaledsize(form->size(), factor));
    scalecontrols(form, factor);
}

void setMainForm(QWidget *form)
{
    gMainForm = form;
}

QWidget *mainForm()
{
    if (gMainForm)
        return gMainForm.data();
    QWidget *found = nullptr;
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget *w : windows) {
        if (!isMainFormCandidate(w))
            continue;
        // Several candidates: no way to tell which came first, so none is the main window.
        if (found)
            return nullptr;
        found = w;
    }
    return found;
}

bool isVisibleSetting(const QWidget *control)
{
    return control
        && !(control->isHidden() && control->testAttribute(Qt::WA_WState_ExplicitShowHide));
}

void setApplicationMessageHook(QObject *hook)
{
    if (gMessageHook && qApp)
        qApp->removeEventFilter(gMessageHook);
    gMessageHook = hook;
    if (hook && qApp)
        qApp->installEventFilter(hook);
}

QObject *applicationMessageHook()
{
    return gMessageHook.data();
}

QString wrappablepaths(const QString &text)
{
    QString wrapped;
    wrapped.reserve(text.size() * 2);
    qsizetype wordStart = 0;
    bool inPath = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            wrapped.append(c);
            continue;
        }
        if (i == 0 || text.at(i - 1).isSpace()) {
            wordStart = i;
            qsizetype end = i;
            while (end < text.size() && !text.at(end).isSpace())
                ++end;
            inPath = std::any_of(text.begin() + i, text.begin() + end, isdelimiter);
        }
        wrapped.append(c);
        const bool last = i + 1 == text.size() || text.at(i + 1).isSpace();
        if (!inPath || last)
            continue;
        // "/tmp" and "C:\" stay whole: their first delimiter is the root, not a place to break.
        const bool root = i == wordStart || (i > wordStart && text.at(i - 1) == QLatin1Char(':'));
        wrapped.append(isdelimiter(c) && !root ? MayBreak : MustNotBreak);
    }
    return wrapped;
}

} // namespace QorLib

bool TMessageLabel::hasHeightForWidth() const
{
    return wordWrap() || QLabel::hasHeightForWidth();
}

int TMessageLabel::textflags() const
{
    return int(QStyle::visualAlignment(layoutDirection(), alignment()))
        | (wordWrap() ? int(Qt::TextWordWrap) : 0);
}

int TMessageLabel::heightForWidth(int width) const
{
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    const QMargins margins = contentsMargins();
    const int inner = width - margins.left() - margins.right() - 2 * margin();
    const QRect needed = fontMetrics().boundingRect(
        QRect(0, 0, std::max(inner, 1), 100000), textflags(), QorLib::wrappablepaths(text()));
    return needed.height() + margins.top() + margins.bottom() + 2 * margin();
}

void TMessageLabel::paintEvent(QPaintEvent *event)
{
    if (!wordWrap() || textFormat() != Qt::PlainText) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    style()->drawItemText(&painter, room, textflags(), palette(), isEnabled(),
        QorLib::wrappablepaths(text()), foregroundRole());
}
