#pragma once
// What the form resizer needs to know about a window's controls: their kind, which of a window's
// widgets are its controls, fonts in points and font colours as the settings file stores them.

#include <QColor>
#include <QFont>
#include <QList>
#include <QPalette>

#include <cmath>

class QLabel;
class QWidget;

namespace ResizerKinds {

enum class TControlKind {
    Other,
    Label,
    Picture,
    ListView,
    TreeView,
    ButtonGroup,
    StringGrid,
    PageControl,
    ListBox,
    Button,
    Panel,
    GroupBox,
    Edit,
    LabeledEdit,
    Memo,
    ComboBox,
    CheckBox,
    RadioGroup,
};

TControlKind controlkind(const QWidget *w);

// Nearest integer, an exact half going to the even neighbour.
inline int rnd(double x)
{
    return static_cast<int>(std::nearbyint(x));
}

// The controls of a window in creation order, parents before their children. Widgets that belong
// to a composite control (a list view's header, a tab bar, a radio group's buttons, a labelled
// edit's caption) and other windows are not among them.
QList<QWidget *> formcomponents(QWidget *form);

// A control whose place is kept by its parent's layout, the way a control aligned to fill its
// parent is placed by the window library.
bool managedbylayout(const QWidget *w);

// A window that cannot be resized by the user.
bool hasfixedborder(const QWidget *form);

// A label fitted to its text: a word-wrapped label keeps its width and takes the height its text
// needs, a right-aligned one keeps its right edge.
void fitlabeltotext(QLabel *label);
// The label's auto-size setting, held as the "AutoSize" property.
bool labelautosize(const QWidget *label);
void setlabelautosize(QWidget *label, bool on);

// Font size in points, also for fonts given in pixels.
double fontpoints(const QWidget *w);
void setfontpoints(QWidget *w, double points);

// The palette role a control draws its text with.
QPalette::ColorRole fontrole(const QWidget *w);
QColor fontcolor(const QWidget *w);
void setfontcolor(QWidget *w, const QColor &color);
// True when the control's text colour is its kind's default.
bool hasdefaultfontcolor(const QWidget *w);

// Colours as 32-bit values: red in the low byte; system colours carry FF in the high byte, as
// the window-text colour FF000008 does.
inline constexpr int clWindowText = static_cast<int>(0xFF000008u);
int colortovalue(const QWidget *w, const QColor &color);
QColor valuetocolor(int value);

} // namespace ResizerKinds
