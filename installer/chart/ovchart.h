#pragma once
// The chart window: groups the rows of any list view by one column (the category) and shows the
// groups' row counts, or the sums or averages of another column, as a table and as a bar chart.
// The popup menu's "Make chart" hands it the list view and the caption of the window it came from.

#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

class QCheckBox;
class QChart;
class QListWidgetItem;
class QTreeWidget;

namespace Ui {
class Tovchartfm;
}

namespace Kelmora {

class Tovchartfm : public QDialog
{
    Q_OBJECT

public:
    explicit Tovchartfm(QWidget *parent = nullptr);
    ~Tovchartfm() override;

    // Set by the caller before showing the window.
    QPointer<QTreeWidget> worklistview;
    QString worktitlestr;
    // The window's own texts (the bar of the rest, its screen-reader names) in the caller's
    // language; as written when unset.
    std::function<QString(const QString &aText)> Wording;

    QChart *chart() const;

public Q_SLOTS:
    void FormShow();
    void OccurschkClick();
    void SumofchkClick();
    void AveragechkClick();
    void ylbClickCheck(QListWidgetItem *item);
    void DatalvColumnClick(int column);
    void ClosebtnClick();
    void MakebtnClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString worded(const QString &aText) const;
    void connectcontrols();
    void setcheck(QCheckBox *box);
    int checkedycolumn() const;
    // The grouped rows as sorted name=value lines.
    QStringList grouplines(int xcolumn, int ycolumn) const;
    void filldatalv(const QStringList &lines);
    int barlimit() const;
    void nametable(const QString &bottomtitle, const QString &lefttitle);
    QString charttabtext() const;

    std::unique_ptr<Ui::Tovchartfm> ui;
    // True while setcheck switches the mode boxes.
    bool switchmode = false;
    // Sort direction of the data table, inverted by every column click.
    bool sortdir = false;
};

// The window "Make chart" shows: one for the whole process, made on first use.
Tovchartfm *sharedchartwindow();

} // namespace Kelmora
