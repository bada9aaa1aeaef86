#pragma once
// Small helpers for building windows the way the system describes them.

#include <QFont>
#include <QLabel>
#include <QString>

class QObject;
class QWidget;

namespace QorLib {

// How much larger (or smaller) the desktop's application font is than the usual 9 points; 1
// where the desktop sets none.
double applicationfontscale();

// A window font given as family and character height in pixels on a 96-dpi screen, set in the
// points that height makes (11 px: 8 pt), scaled as the application font is; a sans-serif face
// stands in where the family is not installed.
QFont formfont(const QString &family, int pixelHeight);

// Scales a window laid out in pixels for the usual application font to the desktop's, as the
// window library scales a form made for another font: the window's size and every control's
// place and size by applicationfontscale(). Controls a layout or a composite control places are
// left to it. Call it once, after the window's font is set and before anything remembers the
// controls' places (anchors, a resizer); nothing changes where the desktop sets no font.
void scaleformtofont(QWidget *form);

// The application's main window: the one registered here, else the only visible top-level window
// that is neither a dialog nor a tool, pop-up or splash window; nullptr when there is none.
void setMainForm(QWidget *form);
QWidget *mainForm();

// A control's own Visible setting: true unless it was hidden explicitly. Unlike isVisible() it
// does not depend on whether the window around it is shown yet.
bool isVisibleSetting(const QWidget *control);

// The application-wide message hook: an event filter on the application, at most one at a time.
// Setting nullptr removes the current one.
void setApplicationMessageHook(QObject *hook);
QObject *applicationMessageHook();

// `text` as it may be wrapped: a path (a word holding a / or \\) breaks only after one of its
// delimiters, never inside a name nor after its root; invisible characters mark where.
QString wrappablepaths(const QString &text);

} // namespace QorLib

// A word-wrapped label whose paths wrap only at their delimiters; text() stays as given.
class TMessageLabel : public QLabel
{
public:
    using QLabel::QLabel;

    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textflags() const;
};
