/*
 * Lays a window's controls out in proportion to its size. TSingleResizer records one control's
 * bounds, font and the window's size at link time, and scales from those on each Resize; when the
 * window is back at that size it restores them instead. TFormResizer owns one TSingleResizer per
 * control, made once by InitializeForm, and ResizeAll computes the window's ratios and drives each
 * in list order. Its event filter watches fonts set from outside and takes them as the new base,
 * underlines link labels on hover, and refits auto-size labels on layout requests. InitializeForm
 * must run before ResizeAll does anything, since the ratios divide by the sizes it records.
 */
#include "formresizer.h"

#include "resizerkinds.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QScopedValueRollback>
#include <QTableWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>

using namespace ResizerKinds;

namespace {

// Lists grow their fonts only by a third of the window's growth, so they show more rows rather
// than bigger ones.
constexpr double ListFontGrowth = 0.33;
// Room a label keeps from the sides of its container.
constexpr int LabelInset = 2;
// Extra height of a string grid's row over its text.
constexpr int GridRowPadding = 11;

// Lists, list boxes and string grids get the damped growth of fontfactor; every other kind scales
// at the full height ratio.
bool dampsfontgrowth(const QWidget *control)
{
    const TControlKind kind = controlkind(control);
    return kind == TControlKind::ListView || kind == TControlKind::ListBox
        || kind == TControlKind::StringGrid;
}

// The font is set only when the underline really changes.
void setunderline(QWidget *label, bool on)
{
    QFont font = label->font();
    if (font.underline() == on)
        return;
    font.setUnderline(on);
    label->setFont(font);
}

void fitgridrows(QTableWidget *grid)
{
    // Rows follow the grid's current font: a font 16 pixels high gives rows of 27.
    const int height = grid->fontMetrics().height() + GridRowPadding;
    // The default section size covers rows added later; the loop fixes the rows already there.
    grid->verticalHeader()->setDefaultSectionSize(height);
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->setRowHeight(row, height);
}

} // namespace

// Every later Resize scales from the bounds, font and window size taken here, never from the
// control's current geometry.
TSingleResizer::TSingleResizer(QWidget *LinkedControl, QWidget *ParentForm, bool IncFont,
                               int MinFS, int MaxFS)
    : FComponent(LinkedControl),
      FSglResizeFonts(IncFont),
      FSglMinFontSize(MinFS),
      FSglMaxFontSize(MaxFS),
      Owner(ParentForm)
{
    if (!LinkedControl)
        throw EResizerException(QStringLiteral("TSingleResizer created without a component link"));
    if (!ParentForm)
        throw EResizerException(QStringLiteral("TSingleResizer created without a parent form link"));
    const QRect bounds = LinkedControl->geometry();
    InitHeight = bounds.height();
    InitLeft = bounds.x();
    InitTop = bounds.y();
    InitWidth = bounds.width();
    FOrigFont = LinkedControl->font();
    // No WA_SetFont means the control was following its parent's font, so a restore clears the
    // font with QFont() rather than pinning a copy of it.
    pOrigFontInherited = !LinkedControl->testAttribute(Qt::WA_SetFont);
    pInitFontSize = fontpoints(LinkedControl);
    pAppliedFontSize = pInitFontSize;
    InitHeightOwner = ParentForm->height();
    InitWidthOwner = ParentForm->width();
    // A label keeps its width when scaled; placecontrol fits it to its text instead.
    if (controlkind(LinkedControl) == TControlKind::Label)
        FFlexWidth = false;
}

bool TSingleResizer::scalesfont() const
{
    return FHasFontProp && FSglResizeFonts;
}

double TSingleResizer::fontfactor(double HeightRatio) const
{
    // Example: a list at ratio 1.6 gets (1.6 - 1) * 0.33 + 1 = 1.198. Shrinking (ratio at or below
    // 1) is never damped.
    if (HeightRatio > 1 && dampsfontgrowth(FComponent))
        return (HeightRatio - 1) * ListFontGrowth + 1;
    return HeightRatio;
}

// Only the size goes back: other changes of the font since (a link label's underline) stay.
void TSingleResizer::restorelinkfont()
{
    QWidget *control = FComponent;
    // An inherited font that was never rebased is cleared to follow the parent; a pixel-sized
    // original gets its pixel size back; otherwise the base point size is set, which after a
    // rebase is no longer the link-time one.
    if (pOrigFontInherited && !pFontRebased) {
        control->setFont(QFont());
    } else {
        QFont font = control->font();
        if (!pFontRebased && FOrigFont.pixelSize() > 0)
            font.setPixelSize(FOrigFont.pixelSize());
        else
            font.setPointSizeF(pInitFontSize);
        control->setFont(font);
    }
    // Kept so FontChanged can tell this change from one made from outside.
    pAppliedFontSize = fontpoints(control);
}

void TSingleResizer::scalefont(double HeightRatio)
{
    QWidget *control = FComponent;
    // Example: base 9 pt at ratio 1.5 gives 13.5 before rounding by rnd. The minimum is applied
    // last, so it wins if the limits cross.
    int size = ResizerKinds::rnd(pInitFontSize * fontfactor(HeightRatio));
    if (size > FSglMaxFontSize)
        size = FSglMaxFontSize;
    if (size < FSglMinFontSize)
        size = FSglMinFontSize;
    setfontpoints(control, size);
    // The size is read back from the control instead of stored from `size`, so FontChanged
    // compares against what the control reports.
    pAppliedFontSize = fontpoints(control);
}

void TSingleResizer::placecontrol(const QRect &bounds)
{
    QWidget *control = FComponent;
    control->setGeometry(bounds);
    // Labels always fit their text after a resize, whatever their own auto-size setting.
    if (auto *label = qobject_cast<QLabel *>(control);
        label && controlkind(label) == TControlKind::Label) {
        // Fitting and keeping inside follow setGeometry, so the fit starts from the scaled
        // position.
        fitlabeltotext(label);
        keepinside(label);
        label->update();
    }
}

// A label that grew with its text stays inside its container: below a group box's caption, off
// its borders, and within the window's edge when the window is at its smallest.
void TSingleResizer::keepinside(QLabel *label)
{
    const QWidget *parent = label->parentWidget();
    if (!parent)
        return;
    const QRect room = parent->contentsRect().adjusted(LabelInset, 0, -LabelInset, 0);
    QRect bounds = label->geometry();
    // Right edge first, then left: a label wider than the room ends at the room's left edge and is
    // then cut at its right.
    if (bounds.right() > room.right())
        bounds.moveRight(room.right());
    if (bounds.left() < room.left())
        bounds.moveLeft(room.left());
    if (bounds.right() > room.right())
        bounds.setRight(room.right());
    if (bounds.top() < room.top())
        bounds.moveTop(room.top());
    if (bounds != label->geometry()) {
        label->setGeometry(bounds);
        // A label cut narrower than its text shows the whole text as a tooltip; otherwise any
        // tooltip it had is cleared.
        label->setToolTip(bounds.width() < label->sizeHint().width() ? label->text() : QString());
    }
}

void TSingleResizer::Resize(double OwnerHeight, double OwnerWidth, double HeightRatio,
                            double WidthRatio)
{
    QWidget *control = FComponent;
    // FComponent is a QPointer, so a destroyed control reads as null here.
    if (!control || managedbylayout(control))
        return;
    const QRect current = control->geometry();
    // Back at the link-time window size, the link-time font is restored instead of scaled, and a
    // fitted label takes InitWidth even though FFlexWidth is off for labels.
    if (ResizerKinds::rnd(OwnerHeight) == InitHeightOwner
        && ResizerKinds::rnd(OwnerWidth) == InitWidthOwner) {
        // A fitted label takes its link-time width too: back at its link-time font that width
        // fits its text, and a right-aligned label keeps its link-time right edge.
        auto *label = qobject_cast<QLabel *>(control);
        const bool fitted = label && labelautosize(label);
        // Axes that are not flexible keep the control's current value.
        const QRect bounds(FFlexHorizPos ? InitLeft : current.x(), FFlexVertPos ? InitTop : current.y(),
                           FFlexWidth || fitted ? InitWidth : current.width(),
                           FFlexHeight ? InitHeight : current.height());
        // The font goes back before setGeometry, so fitlabeltotext measures the text at the
        // restored size.
        if (scalesfont())
            restorelinkfont();
        control->setGeometry(bounds);
        if (fitted) {
            fitlabeltotext(label);
            keepinside(label);
        }
        return;
    }
    // Example: InitLeft 40 at WidthRatio 1.25 gives x 50, and InitWidth 200 gives width 250.
    const QRect bounds(FFlexHorizPos ? ResizerKinds::rnd(InitLeft * WidthRatio) : current.x(),
                       FFlexVertPos ? ResizerKinds::rnd(InitTop * HeightRatio) : current.y(),
                       FFlexWidth ? ResizerKinds::rnd(InitWidth * WidthRatio) : current.width(),
                       FFlexHeight ? ResizerKinds::rnd(InitHeight * HeightRatio) : current.height());
    // The font is scaled before placing, so a label's fit and a grid's rows use the new size.
    if (scalesfont())
        scalefont(HeightRatio);
    placecontrol(bounds);
    if (auto *grid = qobject_cast<QTableWidget *>(control))
        fitgridrows(grid);
}

// Example: a list given 12 pt from outside at ratio 2 has factor 1.33, so its base becomes about
// 9.02 pt, and scaling carries the chosen size on from there.
void TSingleResizer::FontChanged(double HeightRatio)
{
    QWidget *control = FComponent;
    if (!control || !scalesfont())
        return;
    const double size = fontpoints(control);
    const double factor = fontfactor(HeightRatio);
    // A size within 0.01 pt of the last applied one is this resizer's own change; a non-positive
    // factor would make the division meaningless.
    if (std::abs(size - pAppliedFontSize) < 0.01 || factor <= 0)
        return;
    pInitFontSize = size / factor;
    pAppliedFontSize = size;
    pFontRebased = true;
}

void TSingleResizer::TakeFontAsBase()
{
    QWidget *control = FComponent;
    if (!control || !FHasFontProp)
        return;
    // The current font becomes the base as it is, unlike FontChanged, which divides it by the
    // current factor.
    pFontRebased = true;
    pInitFontSize = fontpoints(control);
    pAppliedFontSize = pInitFontSize;
}

void TSingleResizer::RestoreOriginalFont()
{
    QWidget *control = FComponent;
    if (!control || !FHasFontProp)
        return;
    // Clearing the flag lets restorelinkfont use the link-time font again.
    pFontRebased = false;
    if (pOrigFontInherited)
        control->setFont(QFont());
    else
        control->setFont(FOrigFont);
    pInitFontSize = fontpoints(control);
    pAppliedFontSize = pInitFontSize;
}

TFormResizer::TFormResizer(QObject *AOwner) : QObject(AOwner)
{
    // The owner must be a widget: form() casts the parent to one.
    if (!AOwner)
        throw EResizerException(QStringLiteral("TFormResizer created without an owner"));
    if (!AOwner->isWidgetType())
        throw EResizerException(QStringLiteral("TFormResizer owner must be a panel or form"));
    buildpopup();
}

TFormResizer::~TFormResizer() = default;

QWidget *TFormResizer::form() const
{
    return qobject_cast<QWidget *>(parent());
}

double TFormResizer::currentheightratio() const
{
    const QWidget *owner = form();
    // Before InitializeForm, and for a missing window, the ratio is 1.
    if (!owner || pInitHeightOwner <= 0)
        return 1.0;
    return static_cast<double>(owner->height()) / pInitHeightOwner;
}

void TFormResizer::DoPostResize(QObject *Sender, QWidget *Comp, double HeightRatio,
                                double WidthRatio)
{
    if (FOnPostResize)
        FOnPostResize(Sender, Comp, HeightRatio, WidthRatio);
}

void TFormResizer::assignpopup(QWidget *control)
{
    // Only controls still on the default context-menu policy get the menu, so one with its own
    // menu keeps it.
    if (!Fpopup || control->contextMenuPolicy() != Qt::DefaultContextMenu)
        return;
    control->setContextMenuPolicy(Qt::CustomContextMenu);
    // With Fpopup as the context object, Qt drops this connection when the menu is destroyed.
    connect(control, &QWidget::customContextMenuRequested, Fpopup, [this, control](const QPoint &pos) {
        // A list reports the point in the coordinates of its rows' area.
        const auto *area = qobject_cast<QAbstractScrollArea *>(control);
        const QWidget *origin = area ? area->viewport() : control;
        // The menu's commands act on this control and this screen point.
        pPopupComponent = control;
        pPopupPoint = origin->mapToGlobal(pos);
        enablelistcommands();
        Fpopup->popup(pPopupPoint);
    });
}

void TFormResizer::preparecontrol(QWidget *control)
{
    // Centred labels and labels in a layout are not made auto-size. Picture labels scale their
    // image to their size.
    switch (controlkind(control)) {
    case TControlKind::Label: {
        auto *label = static_cast<QLabel *>(control);
        if (!label->alignment().testFlag(Qt::AlignHCenter) && !managedbylayout(label)) {
            setlabelautosize(label, true);
            fitlabeltotext(label);
        }
        break;
    }
    case TControlKind::Picture:
        static_cast<QLabel *>(control)->setScaledContents(true);
        break;
    case TControlKind::ListView:
    case TControlKind::TreeView:
    case TControlKind::ButtonGroup:
    case TControlKind::StringGrid:
        assignpopup(control);
        break;
    default:
        break;
    }
}

void TFormResizer::link(QWidget *control)
{
    auto entry = std::make_unique<TSingleResizer>(control, form(), FResizeFonts, FMinFontSize,
                                                  FMaxFontSize);
    // pByControl serves the event filter's lookups; pResizerList owns the entry and fixes the
    // order ResizeAll follows.
    pByControl.insert(control, entry.get());
    pResizerList.push_back(std::move(entry));
    control->installEventFilter(this);
    // On destruction the entry is unlinked but stays in the list; ResizeAll skips its null
    // component.
    connect(control, &QObject::destroyed, this, &TFormResizer::controldestroyed);
}

void TFormResizer::controldestroyed(QObject *control)
{
    if (TSingleResizer *entry = pByControl.take(control))
        entry->Unlink();
    pLinkLabels.remove(control);
}

void TFormResizer::InitializeForm()
{
    QWidget *owner = form();
    // Runs once: a second call would link every control again.
    if (AlreadyInitialized || !owner)
        return;
    AlreadyInitialized = true;
    pInitHeightOwner = owner->height();
    pInitWidthOwner = owner->width();
    pOrigFormFont = owner->font();
    pOrigFormFontInherited = !owner->testAttribute(Qt::WA_SetFont);
    const QList<QWidget *> controls = formcomponents(owner);
    for (QWidget *control : controls) {
        // Preparing before linking lets a label's fit to its text count as its link-time bounds.
        preparecontrol(control);
        link(control);
    }
    // Watching the window too lets labels on it follow changes of their text.
    owner->installEventFilter(this);
    // Only a top-level window gets the menu for its empty areas.
    if (owner->isWindow())
        assignpopup(owner);
}

void TFormResizer::SetupLinkLabel(QWidget *control)
{
    auto *label = qobject_cast<QLabel *>(control);
    // A label counts as a link label when its object name ends in "LNK" in any case. ResizeAll
    // calls this on every pass; the set ignores repeats.
    if (!label || !label->objectName().endsWith(QLatin1String("LNK"), Qt::CaseInsensitive))
        return;
    pLinkLabels.insert(label);
    setunderline(label, false);
}

void TFormResizer::hoverlinklabel(QWidget *label, bool inside)
{
    setunderline(label, inside);
    if (inside)
        label->setCursor(Qt::PointingHandCursor);
    else
        label->unsetCursor();
}

void TFormResizer::ResizeAll()
{
    QWidget *owner = form();
    // pResizing stops a nested pass, as owner->resize below can raise another resize event.
    if (FResizeDisabled || pResizing || !owner || pInitHeightOwner <= 0 || pInitWidthOwner <= 0)
        return;
    const QScopedValueRollback resizing(pResizing, true);
    // Set for the whole pass, so FontChange events caused by scaling are not taken as changes from
    // outside.
    const QScopedValueRollback applying(pApplyingFonts, true);
    if (FEnforceMinSize) {
        // Example: at link time 640x480, a window dragged to 500x600 is grown back to 640x600.
        owner->resize(std::max(owner->width(), pInitWidthOwner),
                      std::max(owner->height(), pInitHeightOwner));
    }
    const int H = owner->height();
    const int W = owner->width();
    // Example: a height of 600 over 480 at link time gives a ratio of 1.25.
    const double HeightRatio = static_cast<double>(H) / pInitHeightOwner;
    const double WidthRatio = static_cast<double>(W) / pInitWidthOwner;
    for (const auto &entry : pResizerList) {
        QWidget *control = entry->Component();
        if (!control)
            continue;
        SetupLinkLabel(control);
        entry->Resize(H, W, HeightRatio, WidthRatio);
        DoPostResize(this, control, HeightRatio, WidthRatio);
    }
}

void TFormResizer::RestoreOriginalfonts()
{
    // The flag keeps these restores from being recorded as changes from outside.
    const QScopedValueRollback applying(pApplyingFonts, true);
    // The window first: the controls that follow its font take it from there.
    if (QWidget *owner = form(); owner && AlreadyInitialized)
        owner->setFont(pOrigFormFontInherited ? QFont() : pOrigFormFont);
    for (const auto &entry : pResizerList)
        entry->RestoreOriginalFont();
}

void TFormResizer::refitlabels(const QWidget *container)
{
    for (const auto &entry : pResizerList) {
        auto *label = qobject_cast<QLabel *>(entry->Component());
        // Only direct children of the container are refitted.
        if (label && label->parentWidget() == container && labelautosize(label)
            && !managedbylayout(label))
            fitlabeltotext(label);
    }
}

void TFormResizer::fontchanged(QObject *control)
{
    // Changes this resizer makes are ignored.
    if (pApplyingFonts)
        return;
    TSingleResizer *entry = pByControl.value(control);
    if (!entry)
        return;
    // The window's own font is its size at the window's first size: a list given it by the
    // layout grows with the window as it did before, rather than staying at the unscaled size.
    const QWidget *owner = form();
    const auto *widget = static_cast<const QWidget *>(control);
    // A font matching the window's family and size to within 0.01 pt is the unscaled size, so it
    // becomes the base as it is.
    if (owner && widget->font().family() == owner->font().family()
        && std::abs(fontpoints(widget) - fontpoints(owner)) < 0.01) {
        entry->TakeFontAsBase();
        return;
    }
    // Any other font is rebased against the window's present ratio.
    entry->FontChanged(currentheightratio());
}

bool TFormResizer::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::FontChange:
        fontchanged(watched);
        break;
    case QEvent::Enter:
    case QEvent::Leave:
        // Only labels registered by SetupLinkLabel react to hovering.
        if (pLinkLabels.contains(watched))
            hoverlinklabel(static_cast<QWidget *>(watched), event->type() == QEvent::Enter);
        break;
    case QEvent::LayoutRequest:
        if (watched->isWidgetType())
            refitlabels(static_cast<QWidget *>(watched));
        break;
    default:
        break;
    }
    // Every event is passed on: the filter only watches.
    return QObject::eventFilter(watched, event);
}

bool AttachFormResizer(QWidget *form, TFormResizer *&resizer, const QString &settingsFile)
{
    // CurrentFormResizer follows the activated window even when its resizer already exists.
    CurrentFormResizer = resizer;
    if (resizer)
        return false;
    try {
        // The window is the resizer's QObject parent and so deletes it.
        auto *created = new TFormResizer(form);
        resizer = created;
        CurrentFormResizer = created;
        created->setResizeFonts(true);
        created->setSettingsFile(settingsFile);
        // Initialising before loading the placement makes the designed window size the base of
        // every ratio, not the saved size.
        created->InitializeForm();
        LoadFormPlacement(form, ScreenAreaOf(form), settingsFile);
        return true;
    } catch (...) {
        return false;
    }
}
