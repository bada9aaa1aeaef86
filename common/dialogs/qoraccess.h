#pragma once
// What makes both programs usable by keyboard and by screen reader: a palette and focus marks that
// reach the contrast people need, Shift+F10 for the popup menu, Ctrl+1 to Ctrl+9 to sort a list
// by its columns, Enter on the focused button, and announcements of results and errors.

#include <QColor>
#include <QPalette>
#include <QString>

class QPainter;
class QRect;
class QWidget;

namespace QorLib {

// Text on the window reaches 4.5:1 with these; borders and focus marks 3:1.
inline const QColor LinkColour { 0x00, 0x00, 0xCC };
inline const QColor BorderColour { 0x76, 0x76, 0x76 };
inline const QColor FocusColour { 0x00, 0x00, 0x00 };
inline const QColor SelectionColour { 0x1D, 0x5A, 0x9A };
inline const QColor PlaceholderColour { 0x5E, 0x5E, 0x5E };
inline const QColor BarColour { 0x1D, 0x5A, 0x9A };

// WCAG 2.1 contrast ratio of two opaque colours, 1 to 21.
double contrastratio(const QColor &a, const QColor &b);

// The application's palette with the colours above.
QPalette accessiblepalette(QPalette base);

// The style, palette and keys above for the whole application; once, with a widget application.
void installaccessaids();

// A caption as a screen reader says it: "&Cancel" is "Cancel", "&&" one ampersand.
QString withoutmnemonic(const QString &caption);

// A focus mark around `rect` that stands out by at least 3:1 from any background.
void drawfocusmark(QPainter &painter, const QRect &rect);

// Tells a screen reader that `source` now shows an error or a result worth hearing.
void announce(QWidget *source);

// Enter on a focused push button of `window` presses it, as Space does, also outside dialogs.
void enterpressesbuttons(QWidget *window);

} // namespace QorLib
