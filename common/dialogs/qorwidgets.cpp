#include "qorwidgets.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWidget>

namespace QorLib {

namespace {
QPointer<QWidget> gMainForm;
QPointer<QObject> gMessageHook;

bool isMainFormCandidate(const QWidget *w)
{
    if (!w->isVisible() || qobject_cast<const QDialog *>(w))
        return false;
    const Qt::WindowType type = w->windowType();
    return type == Qt::Window || type == Qt::Widget;
}
} // namespace

QFont formfont(const QString &family, int pixelHeight)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    // The heights are those of a 96-dpi screen; in points the text follows the screen's real
    // resolution, and the resizer, which scales points, can scale it.
    font.setPointSize(qRound(pixelHeight * 72.0 / 96.0));
    return font;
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

} // namespace QorLib
