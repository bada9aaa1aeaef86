// Starting the process in another language: each window gets its language file's texts the first
// time it is shown, so no window needs to know about languages.
#include "qorlang.h"

#include "common/dialogs/qordialogu.h"
#include "common/lib/qorfiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

namespace {

const char *const kApplied = "qorlangApplied";

class LanguageApplier : public QObject
{
public:
    LanguageApplier(const QString &foldername, QObject *parent)
        : QObject(parent)
        , pFolder(foldername)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType())
            applyonce(static_cast<QWidget *>(watched));
        return QObject::eventFilter(watched, event);
    }

private:
    void applyonce(QWidget *w)
    {
        if (!w->isWindow() || w->property(kApplied).toBool())
            return;
        w->setProperty(kApplied, true);
        if (auto *box = qobject_cast<QMessageBox *>(w))
            translatebox(box);
        else if (auto *dialog = qobject_cast<TQorDialogFrm *>(w))
            translatedialog(dialog);
        else
            applywindow(w);
    }

    void applywindow(QWidget *w)
    {
        const QString name = langwindowname(w);
        if (name.isEmpty())
            return;
        if (!pMain)
            pMain = w;
        langmessdefn run;
        run.init(w, pFolder, name, currentlangcode, false);
        run.doscreenparse(w);
    }

    // A message box has no file of its own: its texts are messages of the window it speaks for.
    void translatebox(QMessageBox *box)
    {
        const QWidget *owner = box->parentWidget() ? box->parentWidget()->window() : pMain.data();
        const QString name = owner ? langwindowname(owner) : QString();
        if (name.isEmpty())
            return;
        langmessdefn run;
        run.init(nullptr, pFolder, name, currentlangcode, false);
        box->setText(translated(run, box->text()));
        box->setInformativeText(translated(run, box->informativeText()));
        box->setWindowTitle(translated(run, box->windowTitle()));
        for (QAbstractButton *button : box->buttons())
            button->setText(translated(run, button->text()));
    }

    // The system's own message dialog: its message and title are laid out again for their
    // new length.
    void translatedialog(TQorDialogFrm *dialog)
    {
        const QWidget *owner
            = dialog->parentWidget() ? dialog->parentWidget()->window() : pMain.data();
        const QString name = owner ? langwindowname(owner) : QString();
        if (name.isEmpty())
            return;
        langmessdefn run;
        run.init(nullptr, pFolder, name, currentlangcode, false);
        if (auto *title = dialog->findChild<QLabel *>(QStringLiteral("TitleLbl")))
            dialog->setTitleStr(translated(run, title->text()));
        if (auto *message = dialog->findChild<QLabel *>(QStringLiteral("MessageLbl")))
            dialog->setMessageStr(translated(run, message->text()));
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (qobject_cast<QPushButton *>(button))
                button->setText(translated(run, button->text()));
        }
    }

    static QString translated(langmessdefn &run, QString s)
    {
        if (!s.isEmpty())
            run.findmessage(s);
        return s;
    }

    QString pFolder;
    QPointer<QWidget> pMain;
};

// The code as the folder's files spell it (file names are case-sensitive here, codes are not);
// empty when the language has no files.
QString langcodeoffiles(const QString &langcode, const QString &langfoldername)
{
    QStringList files;
    langfiledefn::findlangfiles(&files, langfoldername);
    const QString prefix = langcode + QLatin1Char('_');
    for (const QString &file : files) {
        if (file.startsWith(prefix, Qt::CaseInsensitive))
            return file.left(langcode.size());
    }
    return QString();
}

} // namespace

QString langwindowname(const QWidget *window)
{
    if (!window)
        return QString();
    const QString name = window->objectName();
    const QString classname = QString::fromLatin1(window->metaObject()->className());
    if (name == classname && name.size() > 1 && name.startsWith(QLatin1Char('T')))
        return name.mid(1);
    return name;
}

bool startinlanguage(const QString &langcode, const QString &foldername)
{
    if (langcode.isEmpty() || !qApp)
        return false;
    // Only a code with files among the folder's own can name a file, so no code reaches
    // elsewhere.
    const QString code
        = langcodeoffiles(langcode, QorLib::addtrailing(foldername) + QStringLiteral("lang_files"));
    if (code.isEmpty())
        return false;
    currentlangcode = code;
    qApp->installEventFilter(new LanguageApplier(foldername, qApp));
    return true;
}
