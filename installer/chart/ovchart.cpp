#include "ovchart.h"

#include "ui_ovchart.h"

#include "common/dialogs/qoraccess.h"
#include "common/dialogs/qormessages.h"
#include "common/dialogs/qorwidgets.h"
#include "common/lib/chart/qorlistviewchart.h"
#include "common/lib/qorlistview.h"
#include "common/lib/qornamevaluelist.h"
#include "common/lib/qortext.h"

#include <QBarSeries>
#include <QChart>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScopedValueRollback>
#include <QShowEvent>
#include <QTreeWidget>

#include <algorithm>

namespace Kelmora {

namespace {

// Bars drawn when "Max. Bars" holds no positive number.
constexpr int DefaultBarLimit = 15;

// Categories and their counts or sums, upper-cased, so that abc, ABC and Abc are one category.
void preparegroups(QorLib::tnamevaluelist &groups)
{
    groups.upcasename = true;
    groups.upcasevalues = true;
    groups.allowupdate = true;
}

QStringList averagelines(const QStringList &countlines, const QorLib::tnamevaluelist &sums)
{
    QStringList lines;
    for (const QString &line : countlines) {
        const QString name = QorLib::findnamepart(line);
        const int count = QorLib::xstrtoint(QorLib::findvaluepart(line));
        if (count == 0) {
            lines << name + QLatin1Char('=');
            continue;
        }
        const double sum = QorLib::xstrtofloat(sums.getvalue(name));
        lines << name + QLatin1Char('=') + QorLib::floattostr2(sum / count);
    }
    return lines;
}

} // namespace

Tovchartfm::Tovchartfm(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::Tovchartfm>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("ovchartfm"));
    // Tahoma 8 on a 96-dpi screen, following the desktop's text size.
    setFont(QorLib::formfont(QStringLiteral("Tahoma"), 11));
    // No title until the first "Make" gives it the calling window's.
    auto *chart = new QChart;
    chart->legend()->hide();
    auto *series = new QBarSeries(chart);
    series->setObjectName(QStringLiteral("Series1"));
    chart->addSeries(series);
    ui->Chart1->setChart(chart);
    ui->Chart1->setRenderHint(QPainter::Antialiasing);
    ui->Chart1->hide();
    ui->Datalv->header()->setSectionsClickable(true);
    // Picking the columns and the mode leads to "Make".
    ui->Makebtn->setDefault(true);
    // Named by their captions for a screen reader (the lists' names and the chart's description
    // as it shows, in its language); the data table is the chart's text form.
    ui->Datalv->setAccessibleName(ui->PageControl1->tabText(ui->PageControl1->indexOf(ui->Datasourcetab)));
    ui->Chart1->setAccessibleName(charttabtext());
    connectcontrols();
}

Tovchartfm::~Tovchartfm() = default;

QChart *Tovchartfm::chart() const
{
    return ui->Chart1->chart();
}

void Tovchartfm::connectcontrols()
{
    connect(ui->Occurschk, &QCheckBox::clicked, this, &Tovchartfm::OccurschkClick);
    connect(ui->Sumofchk, &QCheckBox::clicked, this, &Tovchartfm::SumofchkClick);
    connect(ui->Averagechk, &QCheckBox::clicked, this, &Tovchartfm::AveragechkClick);
    connect(ui->ylb, &QListWidget::itemChanged, this, &Tovchartfm::ylbClickCheck);
    connect(ui->Datalv->header(), &QHeaderView::sectionClicked, this,
        &Tovchartfm::DatalvColumnClick);
    connect(ui->Closebtn, &QPushButton::clicked, this, &Tovchartfm::ClosebtnClick);
    connect(ui->Makebtn, &QPushButton::clicked, this, &Tovchartfm::MakebtnClick);
}

void Tovchartfm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Enter makes the chart from any page, so a new "Max. Bars" is drawn at once; a focused button
// takes Enter itself, and Esc closes the window as in any dialog.
void Tovchartfm::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!enter || modifiers != Qt::NoModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    event->accept();
    if (ui->Makebtn->isEnabled())
        MakebtnClick();
}

QString Tovchartfm::charttabtext() const
{
    return ui->PageControl1->tabText(ui->PageControl1->indexOf(ui->Charttab));
}

void Tovchartfm::FormShow()
{
    switchmode = false;
    sortdir = false;
    const QSignalBlocker blocker(ui->ylb);
    ui->Xlb->clear();
    ui->ylb->clear();
    if (worklistview) {
        const QTreeWidgetItem *header = worklistview->headerItem();
        for (int column = 0; column < worklistview->columnCount(); ++column) {
            ui->Xlb->addItem(header->text(column));
            auto *item = new QListWidgetItem(header->text(column), ui->ylb);
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    }
    ui->PageControl1->setCurrentWidget(ui->Selecttab);
    // Its caption may have been put in another language as the window showed.
    ui->Xlb->setAccessibleName(ui->Xlab->text());
    ui->ylb->setAccessibleName(worded(QStringLiteral("Select 'Y' item")));
    ui->Chart1->setAccessibleDescription(
        worded(QStringLiteral("Bar chart; its values are on the Data Source page")));
}

QString Tovchartfm::worded(const QString &aText) const
{
    return Wording ? Wording(aText) : aText;
}

void Tovchartfm::setcheck(QCheckBox *box)
{
    const QScopedValueRollback switching(switchmode, true);
    for (QCheckBox *mode : {ui->Occurschk, ui->Sumofchk, ui->Averagechk})
        mode->setChecked(false);
    box->setChecked(true);
}

void Tovchartfm::OccurschkClick()
{
    if (!switchmode)
        setcheck(ui->Occurschk);
}

void Tovchartfm::SumofchkClick()
{
    if (!switchmode)
        setcheck(ui->Sumofchk);
}

void Tovchartfm::AveragechkClick()
{
    if (!switchmode)
        setcheck(ui->Averagechk);
}

// One Y column at most: checking one unchecks the others.
void Tovchartfm::ylbClickCheck(QListWidgetItem *item)
{
    if (!item || item->checkState() != Qt::Checked)
        return;
    const QSignalBlocker blocker(ui->ylb);
    ui->ylb->setCurrentItem(item);
    for (int row = 0; row < ui->ylb->count(); ++row) {
        if (ui->ylb->item(row) != item)
            ui->ylb->item(row)->setCheckState(Qt::Unchecked);
    }
}

void Tovchartfm::DatalvColumnClick(int column)
{
    QorLib::QorLVSort(ui->Datalv, ui->Datalv, column, sortdir, false, false, 0);
}

void Tovchartfm::ClosebtnClick()
{
    close();
}

int Tovchartfm::checkedycolumn() const
{
    for (int row = 0; row < ui->ylb->count(); ++row) {
        if (ui->ylb->item(row)->checkState() == Qt::Checked)
            return row;
    }
    return -1;
}

QStringList Tovchartfm::grouplines(int xcolumn, int ycolumn) const
{
    const bool occurs = ui->Occurschk->isChecked();
    const bool sumof = ui->Sumofchk->isChecked();
    const bool average = ui->Averagechk->isChecked();
    QorLib::tnamevaluelist counts;
    QorLib::tnamevaluelist sums;
    preparegroups(counts);
    preparegroups(sums);
    for (int row = 0; worklistview && row < worklistview->topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = worklistview->topLevelItem(row);
        // Trimmed, as the list looks its names up.
        const QString x = QorLib::getcolumntext(item, xcolumn).trimmed();
        if (occurs || average)
            counts.setnamevalue(x, QorLib::xinttostr(QorLib::xstrtoint(counts.getvalue(x)) + 1));
        if (sumof || average) {
            const double y = QorLib::xstrtofloat(QorLib::getcolumntext(item, ycolumn));
            sums.setnamevalue(x, QorLib::floattostr2(y + QorLib::xstrtofloat(sums.getvalue(x))));
        }
    }
    QStringList lines;
    counts.exportlist(&lines);
    if (sumof)
        sums.exportlist(&lines);
    if (average)
        lines = averagelines(lines, sums);
    QorLib::sortstringlist(lines);
    return lines;
}

void Tovchartfm::filldatalv(const QStringList &lines)
{
    QorLib::clearlistview(ui->Datalv);
    QList<QTreeWidgetItem *> items;
    for (const QString &line : lines) {
        auto *item = new QTreeWidgetItem;
        item->setText(0, QorLib::findnamepart(line));
        QorLib::setsubitem(item, 0, QorLib::findvaluepart(line));
        items << item;
    }
    ui->Datalv->addTopLevelItems(items);
    QorLib::Setlistviewwidths(ui->Datalv, true, false, nullptr);
}

int Tovchartfm::barlimit() const
{
    const qint64 limit = QorLib::xstrtointround(ui->Maxbarsed->text());
    return limit <= 0 ? DefaultBarLimit : int(std::min<qint64>(limit, INT_MAX));
}

void Tovchartfm::MakebtnClick()
{
    const int xcolumn = ui->Xlb->currentRow();
    if (xcolumn < 0)
        return;
    int ycolumn = -1;
    if (ui->Sumofchk->isChecked() || ui->Averagechk->isChecked()) {
        ycolumn = checkedycolumn();
        if (ycolumn < 0) {
            QorLib::safefocus(ui->Sumofchk);
            return;
        }
    }
    filldatalv(grouplines(xcolumn, ycolumn));
    // The mode's own caption, so the title reads in the window's language.
    const QString lefttitle
        = ui->Occurschk->isChecked() ? QorLib::withoutmnemonic(ui->Occurschk->text()) : QString();
    const QString bottomtitle = ui->Xlb->item(xcolumn)->text();
    QorLib::listviewtochart(chart(), ui->Datalv, -1, 0, 1, QString(), bottomtitle, lefttitle,
        worktitlestr, barlimit(), worded(QStringLiteral("Others")));
    nametable(bottomtitle, lefttitle);
    ui->PageControl1->setCurrentWidget(ui->Charttab);
    ui->Chart1->show();
}

// The table says what the chart shows: a screen reader hears the axis titles as its column
// headers and the chart's title as its name, while the captions stay "X" and "Y".
void Tovchartfm::nametable(const QString &bottomtitle, const QString &lefttitle)
{
    QTreeWidgetItem *header = ui->Datalv->headerItem();
    header->setData(0, Qt::AccessibleTextRole, bottomtitle);
    QString values = lefttitle;
    if (values.isEmpty() && ui->Sumofchk->isChecked())
        values = ui->Sumofchk->text();
    else if (values.isEmpty())
        values = ui->Averagechk->text();
    const int ycolumn = checkedycolumn();
    if (lefttitle.isEmpty() && ycolumn >= 0)
        values += QLatin1Char(' ') + ui->ylb->item(ycolumn)->text();
    header->setData(1, Qt::AccessibleTextRole, values);
    const QString title = worktitlestr.trimmed();
    ui->Datalv->setAccessibleName(title.isEmpty() ? ui->PageControl1->tabText(ui->PageControl1->indexOf(ui->Datasourcetab))
                                                  : title);
    ui->Chart1->setAccessibleName(title.isEmpty() ? charttabtext() : title);
}

Tovchartfm *sharedchartwindow()
{
    static QPointer<Tovchartfm> window;
    if (!window) {
        window = new Tovchartfm();
        // Kept for the whole process, but gone before the application its widgets need.
        qAddPostRoutine([] { delete window.data(); });
    }
    return window;
}

} // namespace Kelmora
