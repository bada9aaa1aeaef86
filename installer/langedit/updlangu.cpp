// The language editor's list and editing. Its files and settings are in updlangfiles.cpp, machine
// translation in updlangtranslate.cpp.
#include "ui_updlangu.h"
#include "updlangu.h"

#include "common/lib/qorfiles.h"
#include "common/lib/qortext.h"

#include <QFocusEvent>
#include <QShowEvent>

namespace Kelmora {

namespace {

// Langlv's columns: the record's kind, its control name, its value, and its position in
// langfilelist. setrowvalue and DeletebtnClick read that position back to reach the file line, so
// it stays right even when a filter hides rows.
enum Column { SourceCol = 0, NameCol = 1, ValueCol = 2, IndexCol = 3 };

// Only a non-empty search can match, so an empty controlname or filter never selects or keeps a
// row on its own.
bool containstext(const QString &where, const QString &what)
{
    return !what.isEmpty() && where.contains(what, Qt::CaseInsensitive);
}

} // namespace

TUpdLangfm::TUpdLangfm(QWidget *parent, const QString &aConfigFolder)
    : QDialog(parent)
    , ui(std::make_unique<Ui::TUpdLangfm>())
    , pConfigFolder(aConfigFolder)
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("UpdLangfm"));
    ui->Langlv->header()->resizeSection(SourceCol, 90);
    ui->Langlv->header()->resizeSection(NameCol, 170);
    ui->Langlv->header()->resizeSection(ValueCol, 380);
    ui->Langlv->header()->resizeSection(IndexCol, 50);
    // The signals are connected before FormCreate, and the language field's filter is installed
    // here, once for the dialog's life.
    connectcontrols();
    FormCreate();
}

TUpdLangfm::~TUpdLangfm() = default;

void TUpdLangfm::connectcontrols()
{
    connect(ui->Langlv, &QTreeWidget::itemClicked, this, &TUpdLangfm::LanglvClick);
    connect(ui->Langlv, &QTreeWidget::itemSelectionChanged, this, &TUpdLangfm::showselected);
    connect(ui->Langupdbtn, &QPushButton::clicked, this, &TUpdLangfm::LangupdbtnClick);
    connect(ui->Addnewbtn, &QPushButton::clicked, this, &TUpdLangfm::AddnewbtnClick);
    connect(ui->Deletebtn, &QPushButton::clicked, this, &TUpdLangfm::DeletebtnClick);
    connect(ui->Resetbtn, &QPushButton::clicked, this, &TUpdLangfm::DeletebtnClick);
    connect(ui->FilterBtn, &QPushButton::clicked, this, &TUpdLangfm::FilterBtnClick);
    // activated fires only when the user picks an entry, not when code sets the index, so filling
    // the box does not switch files.
    connect(ui->LangfileCB, qOverload<int>(&QComboBox::activated), this,
        &TUpdLangfm::LangfileCBCloseUp);
    connect(ui->Googlebtn, &QPushButton::clicked, this, &TUpdLangfm::GooglebtnClick);
    connect(ui->Bulkbtn, &QPushButton::clicked, this, &TUpdLangfm::BulkbtnClick);
    connect(this, &QDialog::finished, this, &TUpdLangfm::FormClose);
    // Leaving the field, not each key, switches the language.
    ui->Languageed->installEventFilter(this);
}

void TUpdLangfm::FormCreate()
{
    callingscreen.clear();
}

QString TUpdLangfm::languagecode() const
{
    return ui->Languageed->text();
}

bool TUpdLangfm::ismultiline(const QString &kind)
{
    // These kinds keep several lines in one value, separated by '|'. The comparison ignores case.
    static const QStringList kinds { QStringLiteral("memo"), QStringLiteral("listbox"),
        QStringLiteral("listview"), QStringLiteral("text") };
    return kinds.contains(kind, Qt::CaseInsensitive);
}

QString TUpdLangfm::removepunctuation(const QString &s)
{
    QString result = s;
    // Each printable ASCII character that is not a letter becomes a space, digits included.
    // Spaces, control characters and non-ASCII letters stay. For example, "Save..." becomes "Save
    // " and then "Save", and "a, b" becomes "a  b", because inner spaces are not merged.
    for (QChar &c : result) {
        const ushort u = c.unicode();
        const bool letter = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
        if (u >= 33 && u <= 126 && !letter)
            c = QLatin1Char(' ');
    }
    return result.trimmed();
}

void TUpdLangfm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, such as restoring a minimised window.
    // Only a show made by the program reloads the data.
    if (!event->spontaneous())
        FormShow();
}

bool TUpdLangfm::eventFilter(QObject *watched, QEvent *event)
{
    // Switching to another program or opening a popup does not leave the field.
    if (watched == ui->Languageed && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Any other reason, such as a click or Tab into another control, counts as leaving the
        // field and applies the language code.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            LanguageedExit();
    }
    // The base result is returned, so the line edit still gets its focus event.
    return QDialog::eventFilter(watched, event);
}

void TUpdLangfm::done(int r)
{
    // pBusy counts beginbusy calls that have not yet ended. While it is above zero, accept, reject
    // and close all end here and the dialog stays open.
    if (pBusy > 0)
        return;
    QDialog::done(r);
}

void TUpdLangfm::FormShow()
{
    loadlasttime();
    loaddata(QString());
    // defaultlangfile keeps langfile as it stands after the first load, before the user switches
    // to another file.
    defaultlangfile = langfile;
}

void TUpdLangfm::FormClose()
{
    // The settings are saved before the lists are emptied.
    savelasttime();
    callingscreen.clear();
    langfilelist.clear();
}

void TUpdLangfm::clearform()
{
    ui->Langlv->clear();
    ui->Langcontented->clear();
    ui->langcontentmemo->clear();
    ui->FilterEd->clear();
}

void TUpdLangfm::displaylangfile()
{
    ui->Langlv->clear();
    const QString findname = QorLib::safefilename(controlname, false);
    const QString findtext = QorLib::safefilename(controltext, false);
    const QString filter = ui->FilterEd->text().trimmed();
    QTreeWidgetItem *found = nullptr;
    for (int i = 0; i < langfilelist.size(); ++i) {
        const QString &line = langfilelist.at(i);
        // A line reads kind_control=value and is split at its first '=' and its first '_'. For
        // example, "memo_Notes_2=a|b" gives kind "memo", control "Notes_2" and value "a|b". A line
        // without '=' gets an empty value, and a line whose name has no '_' is not listed.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        const QString name = equals < 0 ? line : line.left(equals);
        const qsizetype bar = name.indexOf(QLatin1Char('_'));
        if (bar < 0)
            continue;
        const QString kind = name.left(bar);
        const QString control = name.mid(bar + 1);
        const QString value = equals < 0 ? QString() : line.mid(equals + 1);
        if (!filter.isEmpty() && !containstext(kind, filter) && !containstext(control, filter)
            && !containstext(value, filter))
            continue;
        auto *row = new QTreeWidgetItem(
            ui->Langlv, QStringList { kind, control, value, QString::number(i) });
        // Once a row has been found, later rows are only listed, so the first match wins.
        if (found)
            continue;
        const QString joined
            = control + QLatin1Char('\n') + value + QLatin1Char('\n') + QString::number(i);
        // A row matches when its kind, control, value or index contains the control's name or
        // text, without case. The match is tried only on rows that pass the filter.
        for (const QString &search : { findname, findtext }) {
            if (containstext(kind, search) || containstext(joined, search))
                found = row;
        }
    }
    if (found) {
        ui->Langlv->setCurrentItem(found);
        ui->Langlv->scrollToItem(found);
    }
    // This refreshes the editing area. With no match and no selection, the area is hidden.
    showselected();
}

QTreeWidgetItem *TUpdLangfm::selectedrow() const
{
    const QList<QTreeWidgetItem *> rows = ui->Langlv->selectedItems();
    return rows.isEmpty() ? nullptr : rows.first();
}

void TUpdLangfm::selectrow(QTreeWidgetItem *row)
{
    ui->Langlv->setCurrentItem(row);
    ui->Langlv->scrollToItem(row);
}

void TUpdLangfm::showselected()
{
    if (selectedrow()) {
        LanglvClick();
        return;
    }
    ui->Langgb->hide();
    ui->Langcontented->clear();
    ui->langcontentmemo->clear();
    origcontent.clear();
}

void TUpdLangfm::LanglvClick()
{
    QTreeWidgetItem *row = selectedrow();
    if (!row)
        return;
    ui->Langgb->show();
    const QString value = row->text(ValueCol);
    // A multi-line value is split at '|' into the memo's lines, so "One|Two" shows as two lines.
    // Other kinds use the one-line edit. The hidden control is cleared so that editedtext cannot
    // pick up stale text.
    if (ismultiline(row->text(SourceCol))) {
        ui->Langcontented->hide();
        ui->Langcontented->clear();
        QStringList lines;
        QorLib::splitcsv(value, &lines, QLatin1Char('|'));
        ui->langcontentmemo->setPlainText(lines.join(QLatin1Char('\n')));
        ui->langcontentmemo->show();
    } else {
        ui->Langcontented->setText(value);
        ui->Langcontented->show();
        ui->langcontentmemo->hide();
        ui->langcontentmemo->clear();
    }
    // origcontent is the value in its file form before editing. storeedit compares other rows
    // against it.
    origcontent = value;
}

QString TUpdLangfm::editedtext() const
{
    const QTreeWidgetItem *row = selectedrow();
    if (row && ismultiline(row->text(SourceCol))) {
        QStringList lines = ui->langcontentmemo->toPlainText().split(QLatin1Char('\n'));
        // A final line break ends the last line, as in a memo's lines; it starts no empty one.
        if (lines.size() > 1 && lines.constLast().isEmpty())
            lines.removeLast();
        return QorLib::joinfields(lines, QLatin1Char('|'));
    }
    return ui->Langcontented->text();
}

void TUpdLangfm::setrowvalue(QTreeWidgetItem *row, const QString &value)
{
    row->setText(ValueCol, value);
    bool ok = false;
    const int index = row->text(IndexCol).toInt(&ok);
    // Without a valid index only the displayed value changes. Nothing is written to the file here.
    if (!ok || index < 0 || index >= langfilelist.size())
        return;
    langfilelist[index]
        = row->text(SourceCol) + QLatin1Char('_') + row->text(NameCol) + QLatin1Char('=') + value;
}

void TUpdLangfm::storeedit()
{
    QTreeWidgetItem *selected = selectedrow();
    if (!selected)
        return;
    const QString newtext = editedtext();
    setrowvalue(selected, newtext);
    // With an empty original there is nothing to match or replace in other rows.
    if (origcontent.isEmpty())
        return;
    // Texts equal to the old one but for punctuation follow the change, keeping their punctuation.
    for (int i = 0; i < ui->Langlv->topLevelItemCount(); ++i) {
        QTreeWidgetItem *row = ui->Langlv->topLevelItem(i);
        const QString value = row->text(ValueCol);
        if (row == selected || removepunctuation(value) != origcontent)
            continue;
        setrowvalue(row, QString(value).replace(origcontent, newtext, Qt::CaseInsensitive));
    }
}

void TUpdLangfm::LangupdbtnClick()
{
    QTreeWidgetItem *selected = selectedrow();
    if (!selected)
        return;
    storeedit();
    // The edit is written at once. The selection then moves to the next row so the records can be
    // worked through in turn, and it stays put on the last row.
    writelangfile();
    const int at = ui->Langlv->indexOfTopLevelItem(selected);
    if (at + 1 >= ui->Langlv->topLevelItemCount())
        return;
    selectrow(ui->Langlv->topLevelItem(at + 1));
    LanglvClick();
}

void TUpdLangfm::AddnewbtnClick() { }

void TUpdLangfm::DeletebtnClick()
{
    QTreeWidgetItem *selected = selectedrow();
    if (!selected)
        return;
    bool ok = false;
    const int index = selected->text(IndexCol).toInt(&ok);
    if (!ok || index < 0 || index >= langfilelist.size())
        return;
    // removeAt moves every later line up by one. The list is therefore shown again, which
    // renumbers the index column.
    langfilelist.removeAt(index);
    writelangfile();
    displaylangfile();
    // The row now at that position, the next record when no filter is active, becomes selected if
    // there is one.
    if (index < ui->Langlv->topLevelItemCount())
        selectrow(ui->Langlv->topLevelItem(index));
}

void TUpdLangfm::FilterBtnClick()
{
    // The filter is applied only on this button, not on each key typed in FilterEd.
    displaylangfile();
}

} // namespace Kelmora
