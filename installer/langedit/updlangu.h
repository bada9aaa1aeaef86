#pragma once
// The language editor: lists the records of a window's language file, edits one record's text at
// a time, deletes records, switches to another language (its file starting as a copy of the
// current one) or to the shared "Main" and "Shared" files, and translates texts by machine, one
// record or the whole file.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

class QTreeWidgetItem;

namespace QorLib {
class tnamevaluelist;
}

namespace Ui {
class TUpdLangfm;
}

namespace Kelmora {

class TUpdLangfm : public QDialog
{
    Q_OBJECT

public:
    // aConfigFolder holds the editor's settings file; empty: the configuration files folder.
    explicit TUpdLangfm(QWidget *parent = nullptr, const QString &aConfigFolder = QString());
    ~TUpdLangfm() override;

    // Set by the caller before showing the editor.
    QString callingform;
    QString callingscreen;
    QString langfolder;
    QString langfile;
    QString controlname;
    QString controltext;

    // Kept by the editor.
    QString defaultlangfile;
    QString langselected;
    QStringList langfilelist;
    QString origcontent;

    // The language code the user left the editor with.
    QString languagecode() const;

    static bool ismultiline(const QString &kind);
    static QString removepunctuation(const QString &s);

public Q_SLOTS:
    void FormCreate();
    void FormShow();
    void FormClose();
    void LanglvClick();
    void LangupdbtnClick();
    void AddnewbtnClick();
    void DeletebtnClick();
    void FilterBtnClick();
    void LangfileCBCloseUp();
    void LanguageedExit();
    void GooglebtnClick();
    void BulkbtnClick();

    // Refused while a translation runs (Escape, the window's close button, a close by the
    // program): the translation still works on the list and the file.
    void done(int r) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectcontrols();
    void loaddata(const QString &usefile);
    void displaylangfile();
    void clearform();
    void fillfilechoice();
    void loadlasttime();
    void savelasttime();
    QString findlocalconfig() const;

    // Reads langfile into langfilelist; a file that exists but cannot be read is named in a
    // warning, and nothing is written over it.
    void readlangfilelist();

    QTreeWidgetItem *selectedrow() const;
    void selectrow(QTreeWidgetItem *row);
    // The editing area holds the selected row, or is hidden without one, so that Update and
    // Delete act on the row whose text is shown.
    void showselected();
    // Sets a row's value and its file line to kind_name=value.
    void setrowvalue(QTreeWidgetItem *row, const QString &value);
    // The text the editing area holds, in the file's form.
    QString editedtext() const;
    void storeedit();
    // Writes langfilelist to langfile; a failure is shown and the list keeps the edits.
    bool writelangfile();
    // Translates the batch's sources in one call into the list (source = translation).
    void translatebatch(QStringList &sources, QorLib::tnamevaluelist &translations);
    void translateedit();
    void translatememo();
    // While a translation waits, every control that could change the list, the selection or the
    // file is locked (input made meanwhile reaches the locked controls, not the unlocked ones) and
    // the window does not close. Nested calls count.
    void beginbusy();
    void endbusy();

    std::unique_ptr<Ui::TUpdLangfm> ui;
    QString pConfigFolder;
    int pReadError = 0;
    int pBusy = 0;
    QList<QPointer<QWidget>> pLocked;
    QPointer<QWidget> pFocusBeforeBusy;
};

// Opens the editor (one for the whole process, made on first use) modally for aWindow's language
// file in aLangCode, with the row of the named control preselected. The caller collects the
// window's texts first and applies the returned language afterwards.
QString openlangeditor(QWidget *aWindow, const QString &aLangCode,
    const QString &aControlName = QString(), const QString &aControlText = QString());

} // namespace Kelmora
