// Window placement in the settings file: the default placement, restoring it at start and saving it
// at close.

#include "formsettings.h"

#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qorparams.h"
#include "resizerkinds.h"

#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>
#include <QThread>
#include <QWidget>

#include <algorithm>

using namespace ResizerKinds;
using QorLib::TQorIniFile;

namespace {

// Saved sizes up to this many pixels belong to a minimised window and are not applied.
constexpr int SmallestSavedSize = 100;
// Distance from the desktop's right or bottom edge below which a saved position is pulled back.
constexpr int EdgeMargin = 5;
// Pause before the second attempt to open the settings file in SaveFormSettings.
constexpr int OpenRetryDelayMs = 500;

QString revertsection(const QWidget *form)
{
    // The "Revert" section of a window holds its pending reset request.
    return QStringLiteral("Revert") + form->objectName();
}

// The settings file can be written: its folder exists (or was made) and the file is writable.
bool opensettingsfile(const QString &fileName)
{
    const QFileInfo info(fileName);
    if (!QDir().mkpath(info.absolutePath()))
        return false;
    // An existing path must be a regular writable file; a new file needs a writable folder.
    if (info.exists())
        return info.isFile() && info.isWritable();
    return QFileInfo(info.absolutePath()).isWritable();
}

struct SavedPlacement {
    int top;
    int left;
    int height;
    int width;
};

// A key missing from the file falls back to the default placement.
SavedPlacement readplacement(const TQorIniFile &settings, const QString &section,
                             const QRect &defaults)
{
    return {settings.ReadInteger(section, QStringLiteral("LastTop"), defaults.top()),
            settings.ReadInteger(section, QStringLiteral("LastLeft"), defaults.left()),
            settings.ReadInteger(section, QStringLiteral("LastHeight"), defaults.height()),
            settings.ReadInteger(section, QStringLiteral("LastWidth"), defaults.width())};
}

// Pulls a window saved beyond the desktop's or work area's right or bottom edge back onto it.
void clampplacement(SavedPlacement &p, const TScreenArea &screen, const QSize &size)
{
    const int DH = screen.Desktop.y() + screen.Desktop.height();
    const int DW = screen.Desktop.x() + screen.Desktop.width();
    const int HA = screen.WorkArea.y() + screen.WorkArea.height();
    const int WA = screen.WorkArea.x() + screen.WorkArea.width();
    if (p.top >= DH - EdgeMargin)
        p.top = DH - size.height();
    // Example: a desktop 1920 wide from x 0 and a saved left of 1916 (not below 1915) give left
    // 1920 minus the window's width. The work-area checks follow and can pull it further.
    if (p.left >= DW - EdgeMargin)
        p.left = DW - size.width();
    if (p.top >= HA - EdgeMargin)
        p.top = HA - size.height();
    if (p.left >= WA - EdgeMargin)
        p.left = WA - size.width();
}

void writeplacement(TQorIniFile &settings, const QWidget *form)
{
    const QString section = form->objectName();
    const QPoint position = form->pos();
    // Maximised, minimised, off the top or left, or 100 pixels or less: only the MAX flag is
    // written, so the last normal placement stays in the file.
    const bool abnormal = form->isMaximized() || form->isMinimized() || position.y() < 0
        || position.x() < 0 || form->height() <= SmallestSavedSize
        || form->width() <= SmallestSavedSize;
    if (abnormal) {
        settings.WriteBool(section, QStringLiteral("MAX"), form->isMaximized());
        return;
    }
    settings.WriteInteger(section, QStringLiteral("LastTop"), position.y());
    settings.WriteInteger(section, QStringLiteral("LastLeft"), position.x());
    settings.WriteInteger(section, QStringLiteral("LastHeight"), form->height());
    settings.WriteInteger(section, QStringLiteral("LastWidth"), form->width());
    settings.WriteBool(section, QStringLiteral("MAX"), false);
}

} // namespace

QString FormSettingsFileName()
{
    // The documents path, the program's bare name and "defaults.ini" are joined with no separator
    // added here.
    return QorLib::MyDocumentsPath() + QorLib::extractfilenameonly(QorLib::findexename())
        + QStringLiteral("defaults.ini");
}

TScreenArea ScreenAreaOf(const QWidget *form)
{
    const QScreen *screen = form ? form->screen() : nullptr;
    // With no screen for the window the primary screen is used, and with none at all a 1024x768
    // area.
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768)};
    return {screen->availableGeometry(), screen->virtualGeometry()};
}

QRect DefaultFormPlacement(const QRect &workArea, const QSize &formSize)
{
    const int WA = workArea.width();
    const int HA = workArea.height();
    // At least 1 pixel, so the ratios below never divide by zero.
    const int w = std::max(formSize.width(), 1);
    const int h = std::max(formSize.height(), 1);
    int BW = WA;
    int BH = HA;
    // A wide but low screen keeps its own height, so the window never outgrows it.
    if (BW > 1280) {
        BW = 1280;
        BH = std::min(HA, 1024);
    }
    BH = std::min(BH, 1024);
    BW = rnd(BW * 0.9);
    BH = rnd(BH * 0.9);
    double ratio = std::min(static_cast<double>(BW) / w, static_cast<double>(BH) / h);
    // Forms under 600 wide grow at most 1.33 times, others 1.5.
    ratio = std::min(ratio, w < 600 ? 1.33 : 1.5);
    const int width = rnd(w * ratio);
    const int height = rnd(h * ratio);
    // Centred in the work area but at least 1 pixel from its top and left; in the example above
    // top 88, left 384.
    const int top = std::max(rnd(HA / 2.0 - height / 2.0), 1);
    const int left = std::max(rnd(WA / 2.0 - width / 2.0), 1);
    return QRect(workArea.x() + left, workArea.y() + top, width, height);
}

void LoadFormPlacement(QWidget *form)
{
    LoadFormPlacement(form, ScreenAreaOf(form), FormSettingsFileName());
}

void LoadFormPlacement(QWidget *form, const TScreenArea &screen, const QString &settingsFile)
{
    if (!form)
        return;
    TQorIniFile settings(settingsFile);
    QStringList fontSections;
    // A maximised window only gets its saved layout.
    if (form->isMaximized()) {
        LoadFormLayout(form, &settings, fontSections);
        return;
    }
    const QRect defaults = DefaultFormPlacement(screen.WorkArea, form->size());
    // Windows with a fixed border keep their own size and position and skip the layout too.
    if (hasfixedborder(form))
        return;
    const QString section = form->objectName();
    SavedPlacement saved = readplacement(settings, section, defaults);
    QSize size = form->size();
    // Saved sizes of 100 pixels or less are ignored, keeping the window's own.
    if (saved.height > SmallestSavedSize)
        size.setHeight(saved.height);
    if (saved.width > SmallestSavedSize)
        size.setWidth(saved.width);
    clampplacement(saved, screen, size);
    // After clamping, the window moves only when the saved corner is on the desktop; otherwise it
    // also keeps its size.
    if (saved.top >= screen.Desktop.y() && saved.left >= screen.Desktop.x()) {
        form->move(saved.left, saved.top);
        form->resize(size);
    }
    if (settings.ReadBool(section, QStringLiteral("MAX"), false))
        form->setWindowState(form->windowState() | Qt::WindowMaximized);
    LoadFormLayout(form, &settings, fontSections);
}

void SaveFormSettings(QWidget *form, const QString &settingsFile)
{
    if (!form || hasfixedborder(form))
        return;
    if (!opensettingsfile(settingsFile)) {
        // Another program may hold the file for a moment.
        QThread::msleep(OpenRetryDelayMs);
        if (!opensettingsfile(settingsFile))
            return;
    }
    TQorIniFile settings(settingsFile);
    const QString revert = revertsection(form);
    // A pending reset is consumed here and nothing is saved, so the cleared sections stay cleared
    // for the next start.
    if (settings.ReadBool(revert, QStringLiteral("Request"), false)) {
        settings.EraseSection(revert);
        return;
    }
    writeplacement(settings, form);
    SaveFormLayout(form, &settings, QStringList());
}

void RequestFormRevert(const QWidget *form, TQorIniFile &settings)
{
    if (!form)
        return;
    // The window's placement section goes first.
    settings.EraseSection(form->objectName());
    // The fonts and columns of its lists are the window's too: a reset forgets them as well.
    const QString controls = form->objectName() + QLatin1Char('_');
    for (const QString &section : settings.ReadSections()) {
        if (section.startsWith(controls, Qt::CaseInsensitive))
            settings.EraseSection(section);
    }
    // SaveFormSettings reads this marker when the window closes.
    settings.WriteBool(revertsection(form), QStringLiteral("Request"), true);
}
