// Starting the process in another language: each window gets its language file's texts the first
// time it is shown, so no window needs to know about languages.
#include "qorlang.h"

#include "common/dialogs/qordialogu.h"
#include "common/lib/qorfiles.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QResizeEvent>
#include <QWidget>

namespace {

const char *const kApplied = "qorlangApplied";
const char *const kOriginal = "qorlangOriginal";
const char *const kFollowed = "qorlangFollowed";
const QString kForm = QStringLiteral("form");

// Where the process's language files are and the window whose words every dialog shares: set
// when the process starts in a language.
struct TLanguageState {
    QString folder;
    QPointer<QWidget> main;
};

TLanguageState &languagestate()
{
    static TLanguageState state;
    return state;
}

QString translatedline(langmessdefn &run, QString s)
{
    const QString before = s;
    run.findmessage(s);
    if (s != before)
        return s;
    return langfilltemplate(run.langrec.langrecords.lines(), s);
}

// A record holds one line: a message of several lines is translated whole when it has a record,
// else line by line.
QString translated(langmessdefn &run, const QString &s)
{
    if (s.isEmpty())
        return s;
    const QString whole = translatedline(run, s);
    if (whole != s || !s.contains(QLatin1Char('\n')))
        return whole;
    QStringList lines = s.split(QLatin1Char('\n'));
    for (QString &line : lines)
        line = line.trimmed().isEmpty() ? line : translatedline(run, line);
    return lines.join(QLatin1Char('\n'));
}

// A window's words are first its own, then the main window's, where the words every message
// shares (Yes, No, Warning) are kept.
struct TMessageRuns {
    langmessdefn own;
    langmessdefn main;
    bool hasmain = false;

    bool open(const QString &name, const QString &folder)
    {
        if (name.isEmpty())
            return false;
        own.init(nullptr, folder, name, currentlangcode, false);
        const QString mainname = langwindowname(languagestate().main);
        hasmain = !mainname.isEmpty() && mainname.compare(name, Qt::CaseInsensitive) != 0;
        if (hasmain)
            main.init(nullptr, folder, mainname, currentlangcode, false);
        return true;
    }

    QString operator()(const QString &s)
    {
        const QString first = translated(own, s);
        return first != s || !hasmain ? first : translated(main, s);
    }
};

// The window a dialog or message box speaks for; the first window shown when it has no parent.
QString ownername(const QWidget *w, const QWidget *mainwindow)
{
    const QWidget *owner = w->parentWidget() ? w->parentWidget()->window() : mainwindow;
    return owner ? langwindowname(owner) : QString();
}

class LanguageApplier : public QObject
{
public:
    explicit LanguageApplier(QObject *parent)
        : QObject(parent)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (!watched->isWidgetType())
            return QObject::eventFilter(watched, event);
        if (auto *menu = qobject_cast<QMenu *>(watched)) {
            if (event->type() == QEvent::ActionAdded || event->type() == QEvent::Show)
                followmenu(menu);
        } else if (event->type() == QEvent::Show) {
            applyonce(static_cast<QWidget *>(watched));
        }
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
        if (!languagestate().main)
            languagestate().main = w;
        langmessdefn run;
        run.init(w, languagestate().folder, name, currentlangcode, false);
        run.doscreenparse(w);
        // Captions the window makes at run time ("Backups of Kelmora.exe") are its messages.
        QString title;
        if (run.langrec.readrecord(kForm, w->objectName(), title) && !title.isEmpty())
            w->setWindowTitle(title);
        else
            w->setWindowTitle(translated(run, w->windowTitle()));
        for (QLabel *label : w->findChildren<QLabel *>())
            label->setText(translated(run, label->text()));
    }

    // A message box has no file of its own: its texts are messages of the window it speaks for.
    void translatebox(QMessageBox *box)
    {
        TMessageRuns translated;
        if (!openruns(translated, box))
            return;
        box->setText(translated(box->text()));
        box->setInformativeText(translated(box->informativeText()));
        box->setWindowTitle(translated(box->windowTitle()));
        for (QAbstractButton *button : box->buttons())
            button->setText(translated(button->text()));
    }

    // The system's own message dialog has laid itself out by the time it shows: the texts are
    // replaced where they stand (a message without a title stays on the first line) and the
    // dialog grows when the new message is longer.
    void translatedialog(TQorDialogFrm *dialog)
    {
        TMessageRuns translated;
        if (!openruns(translated, dialog))
            return;
        dialog->setWindowTitle(translated(dialog->windowTitle()));
        if (auto *title = dialog->findChild<QLabel *>(QStringLiteral("TitleLbl")))
            title->setText(translated(title->text()));
        if (auto *message = dialog->findChild<QLabel *>(QStringLiteral("MessageLbl"))) {
            message->setText(translated(message->text()));
            dialog->setAccessibleDescription(message->text());
            refitdialog(dialog, message);
        }
        for (QAbstractButton *button : dialog->findChildren<QAbstractButton *>()) {
            if (qobject_cast<QPushButton *>(button))
                button->setText(translated(button->text()));
        }
    }

    static void refitdialog(TQorDialogFrm *dialog, const QLabel *message)
    {
        // The dialog sizes its message to the text on every resize.
        QResizeEvent same(dialog->size(), dialog->size());
        QCoreApplication::sendEvent(dialog, &same);
        const QWidget *panel = dialog->findChild<QWidget *>(QStringLiteral("BottomPnl"));
        const int bottom = message->y() + message->height() + 10;
        if (panel && bottom > panel->y())
            dialog->resize(dialog->width(), dialog->height() + bottom - panel->y());
    }

    // The menu's commands are told apart by their captions: they are shown translated, sized
    // before the menu opens, and get their own back as it closes, before the chosen one runs.
    void followmenu(QMenu *menu)
    {
        if (menu->property(kFollowed).toBool())
            return;
        menu->setProperty(kFollowed, true);
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { translatemenu(menu); });
        connect(menu, &QMenu::aboutToHide, this, [menu] { restoremenu(menu); });
        if (menu->isVisible())
            translatemenu(menu);
    }

    void translatemenu(QMenu *menu)
    {
        const QString name = langwindowname(menu);
        if (name.isEmpty())
            return;
        langmessdefn run;
        run.init(nullptr, languagestate().folder, name, currentlangcode, false);
        for (QAction *item : menu->actions()) {
            if (item->isSeparator())
                continue;
            const QString own = item->property(kOriginal).isValid()
                ? item->property(kOriginal).toString()
                : item->text();
            const QString shown = translated(run, own);
            item->setProperty(kOriginal, own);
            item->setText(shown);
        }
    }

    static void restoremenu(QMenu *menu)
    {
        for (QAction *item : menu->actions()) {
            const QVariant own = item->property(kOriginal);
            if (own.isValid())
                item->setText(own.toString());
            item->setProperty(kOriginal, QVariant());
        }
    }

    bool openruns(TMessageRuns &runs, const QWidget *w)
    {
        return runs.open(ownername(w, languagestate().main), languagestate().folder);
    }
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
    languagestate().folder = foldername;
    qApp->installEventFilter(new LanguageApplier(qApp));
    return true;
}

QString langmessage(const QWidget *window, const QString &s)
{
    if (currentlangcode.isEmpty() || s.isEmpty())
        return s;
    const QString folder = languagestate().folder.isEmpty() ? QorLib::win32findfilesfolder()
                                                            : languagestate().folder;
    const QWidget *owner = window ? window->window() : languagestate().main.data();
    TMessageRuns words;
    if (!words.open(langwindowname(owner), folder))
        return s;
    return words(s);
}
