// Fonts, column widths and active pages of a window in the settings file.

#include "formsettings.h"

#include "common/dialogs/qorwidgets.h"
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/qorlistview.h"
#include "resizerkinds.h"

#include <QTabWidget>
#include <QTableWidget>
#include <QTreeWidget>

#include <optional>

using namespace ResizerKinds;
using QorLib::TQorIniFile;

namespace {

// The value of a font key that is not set.
constexpr int NoValue = -999;
// Column widths are stored in ten-thousandths of their control's width.
constexpr double WidthScale = 10000.0;
// Pixels added to the font's height for a grid row. With a font 16 pixels high, rows become 27
// pixels high.
constexpr int GridRowPadding = 11;

// The settings file handed in, or the program's own for the length of one call.
class SettingsAccess
{
public:
    explicit SettingsAccess(TQorIniFile *given)
    {
        // Without a given file, one for FormSettingsFileName is made inside pOwn and pFile points
        // into it. The object is therefore used where it stands, for one call.
        if (!given)
            pOwn.emplace(FormSettingsFileName());
        pFile = given ? given : &*pOwn;
    }
    TQorIniFile &file() const { return *pFile; }

private:
    std::optional<TQorIniFile> pOwn;
    TQorIniFile *pFile;
};

QString key(const QString &prefix, const char *name)
{
    // The key is the prefix followed by the name. For example, "LV" and "FontSize" give
    // "LVFontSize", and an empty prefix gives the form's own "FontSize".
    return prefix + QLatin1String(name);
}

bool listed(const QStringList &sections, const QString &section)
{
    // Section names match without regard to case.
    return sections.contains(section, Qt::CaseInsensitive);
}

void writefontkeys(TQorIniFile &settings, const QString &section, const QString &prefix,
                   const QWidget *w)
{
    // The size is stored rounded to whole points, and the colour in colortovalue's number form.
    settings.WriteInteger(section, key(prefix, "FontSize"), rnd(fontpoints(w)));
    settings.WriteString(section, key(prefix, "FontName"), w->font().family());
    settings.WriteInteger(section, key(prefix, "FontColor"), colortovalue(w, fontcolor(w)));
}

void applyfontkeys(const TQorIniFile &settings, const QString &section, const QString &prefix,
                   QWidget *w)
{
    const int size = settings.ReadInteger(section, key(prefix, "FontSize"), NoValue);
    const QString name = settings.ReadString(section, key(prefix, "FontName"), QString());
    const int color = settings.ReadInteger(section, key(prefix, "FontColor"), NoValue);
    QFont font = w->font();
    // A missing key reads as NoValue and is skipped, and a stored size of 0 or less is ignored.
    // setFont runs only when something changed, so a widget with no stored font keys is left as it
    // is.
    if (size != NoValue && size > 0)
        font.setPointSize(size);
    if (!name.isEmpty())
        font.setFamily(name);
    if (font != w->font())
        w->setFont(font);
    if (color != NoValue)
        setfontcolor(w, valuetocolor(color));
}

void savewidths(TQorIniFile &settings, const QString &section, const QString &prefix,
                const QList<int> &widths, int total)
{
    // A control with no width yet, or 0, writes nothing, which also avoids dividing by zero.
    if (total <= 0)
        return;
    for (int column = 0; column < widths.size(); ++column) {
        // Keys are the prefix plus the column number ("LV0", "LV1", ...). A column 120 wide in a
        // 400-wide list is stored as 120 * 10000 / 400 = 3000.
        settings.WriteInteger(section, prefix + QString::number(column),
                              rnd(widths[column] * WidthScale / total));
    }
}

// Widths of 0 or 1 are not stored ones: the column keeps its width.
template <typename SetWidth>
void loadwidths(const TQorIniFile &settings, const QString &section, const QString &prefix,
                int columns, int total, SetWidth setwidth)
{
    for (int column = 0; column < columns; ++column) {
        const int value = settings.ReadInteger(section, prefix + QString::number(column), -1);
        // The width is read back against the control's current width. A stored 3000 in a 500-wide
        // list gives 3000 / 10000 * 500 = 150. A missing key reads -1 and is skipped.
        if (value > 1)
            setwidth(column, rnd(value / WidthScale * total));
    }
}

QList<int> listviewwidths(const QTreeWidget *lv)
{
    QList<int> widths;
    for (int column = 0; column < lv->columnCount(); ++column)
        widths << QorLib::listviewcolumnwidth(lv, column);
    return widths;
}

QList<int> gridwidths(const QTableWidget *grid)
{
    QList<int> widths;
    for (int column = 0; column < grid->columnCount(); ++column)
        widths << (grid->isColumnHidden(column) ? 0 : grid->columnWidth(column));
    return widths;
}

void savecontrol(TQorIniFile &settings, const QWidget *form, QWidget *control,
                 const QStringList &fontSections)
{
    const QString section = FormControlSection(form, control);
    // Font keys are written only for sections that held a FontSize when the layout was loaded.
    // Saving therefore adds no font keys to other sections.
    const bool fonts = listed(fontSections, section);
    // Column widths are saved for list views and grids, and font keys for list, tree, button-group
    // and grid sections. A tab control stores its current page under PGC. No other kind writes
    // anything.
    switch (controlkind(control)) {
    case TControlKind::ListView: {
        const auto *lv = static_cast<const QTreeWidget *>(control);
        savewidths(settings, section, QStringLiteral("LV"), listviewwidths(lv), lv->width());
        if (fonts)
            writefontkeys(settings, section, QStringLiteral("LV"), control);
        break;
    }
    case TControlKind::TreeView:
        if (fonts)
            writefontkeys(settings, section, QStringLiteral("TV"), control);
        break;
    case TControlKind::ButtonGroup:
        if (fonts)
            writefontkeys(settings, section, QStringLiteral("BG"), control);
        break;
    case TControlKind::StringGrid: {
        const auto *grid = static_cast<const QTableWidget *>(control);
        savewidths(settings, section, QStringLiteral("SG"), gridwidths(grid), grid->width());
        if (fonts)
            writefontkeys(settings, section, QStringLiteral("SG"), control);
        break;
    }
    case TControlKind::PageControl:
        settings.WriteInteger(section, QStringLiteral("PGC"),
                              static_cast<const QTabWidget *>(control)->currentIndex());
        break;
    default:
        break;
    }
}

// The form's font from its section, else the main window's; true when the section holds one.
bool applyformfont(const TQorIniFile &settings, QWidget *form)
{
    const QString section = form->objectName();
    const int size = settings.ReadInteger(section, QStringLiteral("FontSize"), NoValue);
    const QString name = settings.ReadString(section, QStringLiteral("FontName"), QString());
    const int color = settings.ReadInteger(section, QStringLiteral("FontColor"), NoValue);
    // When a form other than the main window has no stored value, it takes the main window's size,
    // family or colour for that value, one by one.
    const QWidget *mainform = QorLib::mainForm();
    const bool othermain = mainform && mainform != form;

    QFont font = form->font();
    if (size != NoValue && size > 0)
        font.setPointSize(size);
    else if (othermain)
        font.setPointSizeF(fontpoints(mainform));
    if (!name.isEmpty())
        font.setFamily(name);
    else if (othermain)
        font.setFamily(mainform->font().family());
    if (font != form->font())
        form->setFont(font);
    if (color != NoValue)
        setfontcolor(form, valuetocolor(color));
    else if (othermain && fontcolor(mainform) != fontcolor(form))
        setfontcolor(form, fontcolor(mainform));
    // The result reflects only the form's own section, not values taken from the main window. A
    // stored size of 0 or less is not applied, yet still makes the result true.
    return size != NoValue || !name.isEmpty() || color != NoValue;
}

// A font nobody styled: default colour, no style, the form's size.
bool plainfont(const QWidget *w, const QWidget *form)
{
    const QFont font = w->font();
    // A control counts as plain when it has no bold, italic, underline or strike-out, its size is
    // within 0.01 points of the form's, and its colour is the default.
    return !font.bold() && !font.italic() && !font.underline() && !font.strikeOut()
        && std::abs(fontpoints(w) - fontpoints(form)) < 0.01 && hasdefaultfontcolor(w);
}

void takeformfont(QWidget *w, const QWidget *form)
{
    QFont font = w->font();
    // Only the family and size change, so the control's bold, italic and other styles stay.
    font.setFamily(form->font().family());
    font.setPointSizeF(fontpoints(form));
    if (font != w->font())
        w->setFont(font);
}

void followparentfont(QWidget *w)
{
    // A default QFont sets no attributes, so the widget takes its font from its parent again.
    w->setFont(QFont());
}

void followorcopyformfont(QWidget *w, const QWidget *form, bool ownfont)
{
    // When the form has its own stored font, the control inherits it. Otherwise the form's current
    // font is copied onto the control.
    if (ownfont)
        followparentfont(w);
    else
        w->setFont(form->font());
}

void loadtextcontrol(QWidget *control, const QWidget *form, bool ownfont, bool withbackground)
{
    // A plain control goes back to inheriting its font. For labels, withbackground also resets the
    // palette to the default. A styled control keeps its style and takes the form's family and
    // size only when the form has its own font.
    if (plainfont(control, form)) {
        followparentfont(control);
        if (withbackground)
            control->setPalette(QPalette());
    } else if (ownfont) {
        takeformfont(control, form);
    }
}

void loadlistview(const TQorIniFile &settings, const QString &section, QTreeWidget *lv,
                  const QWidget *form, bool ownfont)
{
    // Without a section for this control, no widths are loaded and the font follows or copies the
    // form's.
    if (!settings.SectionExists(section)) {
        followorcopyformfont(lv, form, ownfont);
        return;
    }
    loadwidths(settings, section, QStringLiteral("LV"), lv->columnCount(), lv->width(),
               [lv](int column, int width) { QorLib::setlistviewcolumnwidth(lv, column, width); });
    applyfontkeys(settings, section, QStringLiteral("LV"), lv);
}

void loadgrid(const TQorIniFile &settings, const QString &section, QTableWidget *grid,
              const QWidget *form, bool ownfont)
{
    if (!settings.SectionExists(section)) {
        followorcopyformfont(grid, form, ownfont);
        return;
    }
    loadwidths(settings, section, QStringLiteral("SG"), grid->columnCount(), grid->width(),
               [grid](int column, int width) { grid->setColumnWidth(column, width); });
    applyfontkeys(settings, section, QStringLiteral("SG"), grid);
    // After the font, so that the rows fit the font they show.
    const int height = grid->fontMetrics().height() + GridRowPadding;
    for (int row = 0; row < grid->rowCount(); ++row)
        grid->setRowHeight(row, height);
}

void loadcontrol(const TQorIniFile &settings, const QWidget *form, QWidget *control, bool ownfont)
{
    const QString section = FormControlSection(form, control);
    switch (controlkind(control)) {
    case TControlKind::Label:
        loadtextcontrol(control, form, ownfont, true);
        break;
    case TControlKind::Button:
    case TControlKind::Panel:
    case TControlKind::GroupBox:
    case TControlKind::Edit:
    case TControlKind::LabeledEdit:
    case TControlKind::Memo:
    case TControlKind::ListBox:
    case TControlKind::ComboBox:
    case TControlKind::CheckBox:
    case TControlKind::RadioGroup:
        loadtextcontrol(control, form, ownfont, false);
        break;
    case TControlKind::ListView:
        loadlistview(settings, section, static_cast<QTreeWidget *>(control), form, ownfont);
        break;
    case TControlKind::TreeView:
        if (settings.SectionExists(section))
            applyfontkeys(settings, section, QStringLiteral("TV"), control);
        else
            followorcopyformfont(control, form, ownfont);
        break;
    case TControlKind::ButtonGroup:
        if (settings.SectionExists(section))
            applyfontkeys(settings, section, QStringLiteral("BG"), control);
        else
            control->setFont(form->font());
        break;
    case TControlKind::StringGrid:
        loadgrid(settings, section, static_cast<QTableWidget *>(control), form, ownfont);
        break;
    case TControlKind::PageControl: {
        auto *pages = static_cast<QTabWidget *>(control);
        const int page = settings.ReadInteger(section, QStringLiteral("PGC"), -1);
        // The page is restored only when the section exists and the stored index names an existing
        // page. A missing key reads -1 and is ignored.
        if (settings.SectionExists(section) && page >= 0 && page < pages->count())
            pages->setCurrentIndex(page);
        break;
    }
    default:
        break;
    }
}

} // namespace

void LoadFormLayout(QWidget *form, TQorIniFile *settings, QStringList &fontSections)
{
    // Forms with a fixed border are skipped, both here and in SaveFormLayout.
    if (!form || hasfixedborder(form))
        return;
    const SettingsAccess access(settings);
    const TQorIniFile &file = access.file();
    const QStringList sections = file.ReadSections();
    for (const QString &section : sections) {
        // Every section of the file holding a FontSize is added to fontSections, which is not
        // cleared first. The caller passes the list back to SaveFormLayout so that only those
        // sections get font keys again.
        if (file.ReadInteger(section, QStringLiteral("FontSize"), NoValue) != NoValue)
            fontSections << section;
    }
    // The form's font is set before its controls, because they compare against it or copy it.
    const bool ownfont = applyformfont(file, form);
    const QList<QWidget *> controls = formcomponents(form);
    for (QWidget *control : controls)
        loadcontrol(file, form, control, ownfont);
}

void SaveFormLayout(QWidget *form, TQorIniFile *settings, const QStringList &fontSections)
{
    if (!form || hasfixedborder(form))
        return;
    const SettingsAccess access(settings);
    TQorIniFile &file = access.file();
    const QList<QWidget *> controls = formcomponents(form);
    for (QWidget *control : controls)
        savecontrol(file, form, control, fontSections);
    // The form's own font keys carry no prefix and are written only when its section had a
    // FontSize on load.
    if (listed(fontSections, form->objectName()))
        writefontkeys(file, form->objectName(), QString(), form);
}

QString FormControlSection(const QWidget *form, const QWidget *control)
{
    // The section is the form's object name, then '_', then the control's, for example
    // "Setup_Files".
    return form->objectName() + QLatin1Char('_') + control->objectName();
}
