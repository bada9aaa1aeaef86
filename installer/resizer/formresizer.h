#pragma once
// Proportional layout of a window: every control keeps its position, size and font size in
// proportion to the window's size when the resizer was attached. The window attaches the resizer
// on its first activation, calls ResizeAll from its resize event and SaveFormSettings (see
// formsettings.h) when it closes.

#include "formsettings.h"

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QSet>
#include <QString>
#include <QWidget>

#include <exception>
#include <functional>
#include <memory>
#include <vector>

class QAction;
class QLabel;
class QMenu;

class EResizerException : public std::exception
{
public:
    explicit EResizerException(QString message)
        : pMessage(std::move(message)), pUtf8(pMessage.toUtf8())
    {
    }
    QString Message() const { return pMessage; }
    const char *what() const noexcept override { return pUtf8.constData(); }

private:
    QString pMessage;
    QByteArray pUtf8;
};

using TPostResizeEvent =
    std::function<void(QObject *Sender, QWidget *Comp, double HeightRatio, double WidthRatio)>;

// The link between one control and the window it is laid out in.
class TSingleResizer
{
public:
    TSingleResizer(QWidget *LinkedControl, QWidget *ParentForm, bool IncFont, int MinFS, int MaxFS);

    void Resize(double OwnerHeight, double OwnerWidth, double HeightRatio, double WidthRatio);
    void Unlink() { FComponent = nullptr; }
    QWidget *Component() const { return FComponent; }

    // A font given to the control from outside (a font setting, the user) becomes the size that
    // later scaling starts from; HeightRatio is the window's ratio at that moment.
    void FontChanged(double HeightRatio);
    void RestoreOriginalFont();
    // The control's font as it is now is its size at the window's first size, to be scaled.
    void TakeFontAsBase();

    bool FlexHeight() const { return FFlexHeight; }
    void setFlexHeight(bool on) { FFlexHeight = on; }
    bool FlexHorizPos() const { return FFlexHorizPos; }
    void setFlexHorizPos(bool on) { FFlexHorizPos = on; }
    bool FlexVertPos() const { return FFlexVertPos; }
    void setFlexVertPos(bool on) { FFlexVertPos = on; }
    bool FlexWidth() const { return FFlexWidth; }
    void setFlexWidth(bool on) { FFlexWidth = on; }
    bool SglResizeFonts() const { return FSglResizeFonts; }
    void setSglResizeFonts(bool on) { FSglResizeFonts = on; }
    int SglMinFontSize() const { return FSglMinFontSize; }
    void setSglMinFontSize(int size) { FSglMinFontSize = size; }
    int SglMaxFontSize() const { return FSglMaxFontSize; }
    void setSglMaxFontSize(int size) { FSglMaxFontSize = size; }

    bool HasFontProp() const { return FHasFontProp; }
    QRect InitBounds() const { return QRect(InitLeft, InitTop, InitWidth, InitHeight); }
    double InitFontSize() const { return pInitFontSize; }

private:
    bool scalesfont() const;
    double fontfactor(double HeightRatio) const;
    void restorelinkfont();
    void scalefont(double HeightRatio);
    void placecontrol(const QRect &bounds);
    static void keepinside(QLabel *label);

    QPointer<QWidget> FComponent;
    bool FFlexHeight = true;
    bool FFlexHorizPos = true;
    bool FFlexVertPos = true;
    bool FFlexWidth = true;
    bool FSglResizeFonts;
    int FSglMinFontSize;
    int FSglMaxFontSize;
    bool FHasFontProp = true;
    // A copy: Qt fonts are values, so the link-time font can really be restored.
    QFont FOrigFont;
    // The control followed its parent's font at link time.
    bool pOrigFontInherited;
    int InitHeight;
    int InitHeightOwner;
    int InitLeft;
    int InitTop;
    int InitWidth;
    int InitWidthOwner;
    double pInitFontSize;
    // The size this resizer last gave the control, to tell its own changes from others'.
    double pAppliedFontSize;
    bool pFontRebased = false;
    QPointer<QWidget> Owner;
};

class TFormResizer : public QObject
{
    Q_OBJECT

public:
    // AOwner is the window (or panel) served; it owns the resizer.
    explicit TFormResizer(QObject *AOwner);
    ~TFormResizer() override;

    bool ResizeFonts() const { return FResizeFonts; }
    void setResizeFonts(bool on) { FResizeFonts = on; }
    int MinFontSize() const { return FMinFontSize; }
    void setMinFontSize(int size) { FMinFontSize = size; }
    int MaxFontSize() const { return FMaxFontSize; }
    void setMaxFontSize(int size) { FMaxFontSize = size; }
    bool EnforceMinSize() const { return FEnforceMinSize; }
    void setEnforceMinSize(bool on) { FEnforceMinSize = on; }
    bool ResizeDisabled() const { return FResizeDisabled; }
    void setResizeDisabled(bool on) { FResizeDisabled = on; }
    TPostResizeEvent OnPostResize() const { return FOnPostResize; }
    void setOnPostResize(TPostResizeEvent handler) { FOnPostResize = std::move(handler); }
    QMenu *Popup() const { return Fpopup; }
    bool AdditionalPopupAddded() const { return FAdditionalPopupAdded; }
    void setAdditionalPopupAddded(bool on) { FAdditionalPopupAdded = on; }
    QString AdditionalActions() const { return FAdditional; }
    void setAdditionalActions(const QString &codes) { FAdditional = codes; }

    bool IsInitialized() const { return AlreadyInitialized; }
    int InitHeightOwner() const { return pInitHeightOwner; }
    int InitWidthOwner() const { return pInitWidthOwner; }
    const std::vector<std::unique_ptr<TSingleResizer>> &ResizerList() const { return pResizerList; }

    virtual void DoPostResize(QObject *Sender, QWidget *Comp, double HeightRatio,
                              double WidthRatio);
    virtual void InitializeForm();
    virtual void ResizeAll();
    void RestoreOriginalfonts();

    // The popup menu's commands (formpopup.cpp): one handler for every item, chosen by the
    // clicked item's caption.
    void HandlePopup(QObject *Sender);
    // Adds the codes of optional items; code "1" adds "Save Report Settings".
    void AddAdditionalPopup(const QString &s);
    QAction *AddAdditionalPoupupwithProc(const QString &s, const std::function<void()> &handler);
    // The control whose popup menu was opened last (the window or one of its lists), and the
    // point of the screen it was opened at.
    QWidget *PopupComponent() const { return pPopupComponent; }
    QPoint PopupPoint() const { return pPopupPoint; }
    // The window settings file the font and reset commands write.
    QString SettingsFile() const { return pSettingsFile; }
    void setSettingsFile(const QString &fileName) { pSettingsFile = fileName; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *form() const;
    double currentheightratio() const;
    void preparecontrol(QWidget *control);
    void assignpopup(QWidget *control);
    void buildpopup();
    QAction *addpopupitem(const QString &caption);
    void insertbeforelast(QAction *item);
    QWidget *focusedform() const;
    QWidget *popuptarget() const;
    // Gives `control` the font the window's layout holds for it, scaled as at the start.
    void restorecontrolfont(QWidget *focused, QWidget *control);
    // The list commands are offered only where a list view is under the menu's point.
    void enablelistcommands();
    void setfontcommand(QWidget *focused);
    void copycaptioncommand(QWidget *focused);
    void makechartcommand(QWidget *focused);
    void savelistviewcommand(QWidget *focused);
    void restorefontcommand(QWidget *focused);
    void revertform(QWidget *focused, bool originalfonts);
    void languagescommand(QWidget *focused);
    void reloadlayout(QWidget *focused);
    void link(QWidget *control);
    void controldestroyed(QObject *control);
    void SetupLinkLabel(QWidget *control);
    void hoverlinklabel(QWidget *label, bool inside);
    void refitlabels(const QWidget *container);
    void fontchanged(QObject *control);

    bool FResizeFonts = false;
    int FMinFontSize = 6;
    int FMaxFontSize = 48;
    bool FEnforceMinSize = false;
    TPostResizeEvent FOnPostResize;
    int pInitHeightOwner = 0;
    int pInitWidthOwner = 0;
    std::vector<std::unique_ptr<TSingleResizer>> pResizerList;
    QMenu *Fpopup = nullptr;
    bool FAdditionalPopupAdded = false;
    QString FAdditional;
    bool FResizeDisabled = false;
    bool AlreadyInitialized = false;

    QHash<QObject *, TSingleResizer *> pByControl;
    QSet<QObject *> pLinkLabels;
    QPointer<QWidget> pPopupComponent;
    // Where on the screen the menu was opened: the point its commands act on.
    QPoint pPopupPoint;
    QString pSettingsFile = FormSettingsFileName();
    bool pResizing = false;
    // Set while the resizer itself changes fonts, so that only other changes count.
    bool pApplyingFonts = false;
    // The window's own font when the resizer was attached, and whether it followed its parent's.
    QFont pOrigFormFont;
    bool pOrigFormFontInherited = true;
};

// The resizer of the window activated last.
inline QPointer<TFormResizer> CurrentFormResizer;

// Creates the window's resizer on its first activation, lays the window out and applies its saved
// placement and layout. False when `resizer` already holds one or the attach fails.
bool AttachFormResizer(QWidget *form, TFormResizer *&resizer,
                       const QString &settingsFile = FormSettingsFileName());
