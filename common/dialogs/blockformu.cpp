#include "blockformu.h"
#include "ui_blockformu.h"

#include "qordialogtypes.h"
#include "qorwidgets.h"

#include <QKeyEvent>
#include <QScreen>
#include <QTimer>

#include <algorithm>
#include <cmath>

using namespace QorLib;

namespace {
constexpr int MinimumWidth = 300;
constexpr int MinimumHeight = 250;
constexpr double SheetAlpha = 200.0 / 255.0;
const QColor SkyBlue(166, 202, 240);

// Nearest integer, an exact half going to the even neighbour.
int roundHalfEven(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

// Keeps a rectangle on its screen: pushed back from the left or top edge, and from the right or
// bottom edge as far as it fits.
int clampStart(int start, int length, int screenStart, int screenLength)
{
    if (start < screenStart)
        return screenStart;
    if (start + length > screenStart + screenLength)
        return std::max(screenStart, screenStart + screenLength - length);
    return start;
}
} // namespace

TBlockFrm::TBlockFrm(QWidget *aCallingForm)
    : QDialog(aCallingForm)
    , ui(std::make_unique<Ui::TBlockFrm>())
    , Timer(new QTimer(this))
{
    ui->setupUi(this);
    ui->AP->hide();
    setFont(formfont(QStringLiteral("Tahoma"), 11));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, SkyBlue);
    setPalette(pal);
    setAutoFillBackground(true);
    setWindowOpacity(150.0 / 255.0);

    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(1);
    connect(Timer, &QTimer::timeout, this, &TBlockFrm::TimerTimer);
}

TBlockFrm::~TBlockFrm() = default;

quint32 TBlockFrm::ShowForm(QWidget *aCallingForm, QDialog *aSubForm)
{
    try {
        if (!aCallingForm)
            return mrCancel;
        Localform = false;
        raise();
        setWindowOpacity(SheetAlpha);
        setWindowFlag(Qt::FramelessWindowHint, true);
        coverClientArea(aCallingForm);
        pCallingForm = aCallingForm;
        pSubForm = aSubForm;
        // A screen reader names the sheet after what it carries, not after the class.
        const QWidget *named = aSubForm ? static_cast<QWidget *>(aSubForm) : aCallingForm;
        setAccessibleName(named->accessibleName().isEmpty() ? named->windowTitle()
                                                            : named->accessibleName());
        aCallingForm->installEventFilter(this);
        raise();
        // The sheet may be freed with the calling window while the dialog is open.
        const QPointer<QWidget> caller(aCallingForm);
        const quint32 result = static_cast<quint32>(exec());
        // A window manager may leave no window active once the sheet and its dialog are gone:
        // the calling window takes the keyboard back, where its user left it.
        if (caller && caller->isVisible())
            caller->activateWindow();
        return result;
    } catch (...) {
        return mrCancel;
    }
}

// The calling window's client area on the screen. Where its frame is as wide at the bottom as at
// the sides this is its outer rectangle less the caption and the frame; window managers that
// draw a thicker bottom edge (openbox's handle) would otherwise leave the sheet overhanging it.
void TBlockFrm::coverClientArea(const QWidget *aCallingForm)
{
    const QRect client = aCallingForm->geometry();
    const int height = std::max(client.height(), MinimumHeight);
    const int width = std::max(client.width(), MinimumWidth);
    int top = client.top();
    int left = client.left();
    if (const QScreen *screen = aCallingForm->screen()) {
        const QRect monitor = screen->geometry();
        left = clampStart(left, width, monitor.left(), monitor.width());
        top = clampStart(top, height, monitor.top(), monitor.height());
    }
    setGeometry(left, top, width, height);
}

void TBlockFrm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Timer->start();
}

void TBlockFrm::TimerTimer()
{
    Timer->stop();
    // Without a sub form the sheet stays until someone closes it.
    if (!pSubForm)
        return;
    int result = mrCancel;
    // Closing the covered window while the dialog is open frees the overlay with it.
    const QPointer<TBlockFrm> alive(this);
    try {
        result = showSubForm();
    } catch (...) {
        result = mrCancel;
    }
    if (alive)
        done(result);
}

int TBlockFrm::showSubForm()
{
    if (!pCallingForm)
        return mrCancel;
    QDialog *sub = pSubForm.data();
    const QRect caller = pCallingForm->frameGeometry();
    if (caller.width() < sub->width())
        sub->resize(caller.width() - 50, sub->height());
    if (caller.height() < sub->height())
        sub->resize(sub->width(), caller.height() - 50);
    centreSubForm();
    sub->setWindowFlag(Qt::FramelessWindowHint, true);
    return sub->exec();
}

// Centred over the sheet as it lies over the calling window, not as the screen clamped it.
void TBlockFrm::centreSubForm()
{
    QDialog *sub = pSubForm.data();
    if (!pCallingForm || !sub)
        return;
    const QRect client = pCallingForm->geometry();
    const int top = client.top() + roundHalfEven(height() / 2.0 - sub->height() / 2.0);
    const int left = client.left() + roundHalfEven(width() / 2.0 - sub->width() / 2.0);
    sub->move(left, top);
}

bool TBlockFrm::eventFilter(QObject *watched, QEvent *event)
{
    const bool moved = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (moved && watched == pCallingForm && !Localform && isVisible()) {
        coverClientArea(pCallingForm);
        if (pSubForm && pSubForm->isVisible())
            centreSubForm();
    }
    return QDialog::eventFilter(watched, event);
}

void TBlockFrm::done(int result)
{
    if (pCallingForm)
        pCallingForm->removeEventFilter(this);
    FormClose();
    QDialog::done(result);
}

// Closing the window answers Cancel, as closing a modal window does.
void TBlockFrm::reject()
{
    done(mrCancel);
}

// The overlay has no Cancel button: Escape does not close it.
void TBlockFrm::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TBlockFrm::CloseWith(QObject *clone, int modalResult)
{
    auto *control = qobject_cast<QWidget *>(clone);
    auto *overlay = control ? qobject_cast<TBlockFrm *>(control->window()) : nullptr;
    if (!overlay)
        return false;
    overlay->done(modalResult);
    return true;
}
