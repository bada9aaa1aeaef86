#pragma once
// The per-program window settings file: each window's placement, fonts, column widths and active
// pages, kept between runs. Sections are named after the window ("Installfm") or after the window
// and a control ("Installfm_Serverlv").

#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

class QWidget;

namespace QorLib {
class TQorIniFile;
}

// The section of a control's column widths and font: window name + "_" + control name.
QString FormControlSection(const QWidget *form, const QWidget *control);

// The data folder, the program's file name without extension, then "defaults.ini".
QString FormSettingsFileName();

// The screen a window is placed on: the work area (the screen without task bars and panels) and
// the whole desktop.
struct TScreenArea {
    QRect WorkArea;
    QRect Desktop;
};
TScreenArea ScreenAreaOf(const QWidget *form);

// Where a window of `formSize` goes without saved settings: 90 % of the work area (at most
// 1280 x 1024), enlarged at most 1.5 times (1.33 times for windows narrower than 600), centred.
QRect DefaultFormPlacement(const QRect &workArea, const QSize &formSize);

// Applies the saved placement (or the default one) and then the saved layout.
void LoadFormPlacement(QWidget *form);
void LoadFormPlacement(QWidget *form, const TScreenArea &screen, const QString &settingsFile);

// Fonts, column widths and active pages. Without `settings` the program's settings file is used.
// Loading appends the sections that hold a form font to `fontSections`; saving writes font keys
// only for the sections listed there.
void LoadFormLayout(QWidget *form, QorLib::TQorIniFile *settings, QStringList &fontSections);
void SaveFormLayout(QWidget *form, QorLib::TQorIniFile *settings, const QStringList &fontSections);

// On close: placement, column widths and pages; or, after a revert request, nothing but the
// request's removal.
void SaveFormSettings(QWidget *form, const QString &settingsFile = FormSettingsFileName());

// Forgets the window's saved settings and asks the next close to leave them forgotten, so the next
// start uses the default placement.
void RequestFormRevert(const QWidget *form, QorLib::TQorIniFile &settings);
