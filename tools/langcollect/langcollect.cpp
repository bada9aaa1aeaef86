// Collects the texts of every window of the installer into their language files: the first step
// of a translation.
//     langcollect BASEFOLDER LANGCODE [MESSAGES]
// writes BASEFOLDER/lang_files/LANGCODE_<window>.lang (LANGCODE "" for the default language) for
// the main window, the Backups window, the chart window, the language editor and the popup menu.
// MESSAGES lists messages, one a line, collected as message records of the window named by the
// "[window]" line above them (the main window before the first such line); %1, %2 ... stand for
// the parts a message gets at run time.
#include "common/dialogs/qorapplication.h"
#include "common/lib/qorfiles.h"
#include "installer/backupsview.h"
#include "installer/chart/ovchart.h"
#include "installer/kelmorainstallu.h"
#include "installer/lang/qorlang.h"
#include "installer/langedit/updlangu.h"
#include "installer/resizer/formpopup.h"
#include "installer/resizer/formresizer.h"

#include <QApplication>
#include <QMap>
#include <QMenu>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// A program name no window holds by itself: records holding it are run-time texts.
const QString kProgram = QStringLiteral("Langcollect-Program.exe");

using TMessageLists = QMap<QString, QStringList>;

TMessageLists readmessages(const QString &messagesfile, const QString &mainwindow)
{
    QStringList lines;
    QorLib::LoadLinesIntoStrings(&lines, messagesfile);
    TMessageLists lists;
    QString window = mainwindow;
    for (const QString &line : std::as_const(lines)) {
        const QString text = line.trimmed();
        if (text.startsWith(QLatin1Char('[')) && text.endsWith(QLatin1Char(']')))
            window = text.mid(1, text.size() - 2).trimmed();
        else if (!text.isEmpty())
            lists[window].append(line);
    }
    return lists;
}

// Texts the window was given at run time (its folders, a program's name) and captions that are
// only their control's name ("Autolab") are no translations.
void dropruntimetexts(langrecordlist &records, const QStringList &runtimevalues)
{
    for (int row = records.count() - 1; row >= 0; --row) {
        const QString line = records.lines().at(row);
        const QString key = line.left(line.indexOf(QLatin1Char('=')));
        const QString text = records.textat(row);
        bool runtime = key.endsWith(QLatin1Char('_') + text, Qt::CaseInsensitive)
            && !key.startsWith(QStringLiteral("message_"), Qt::CaseInsensitive);
        for (const QString &value : runtimevalues)
            runtime = runtime || text.contains(value, Qt::CaseInsensitive);
        if (runtime)
            records.remove(row);
    }
}

// One window's file: its controls (c), then its messages; false when the file could not be read.
bool collect(QObject *c, const QString &window, const QString &folder, const QString &code,
    const QStringList &messages, const QStringList &runtimevalues)
{
    langmessdefn run;
    run.init(c, folder, window, code, true);
    run.doscreenparse(c);
    // The window's own caption: the file's "form" records are otherwise its owned windows'.
    const auto *w = qobject_cast<const QWidget *>(c);
    QString title;
    if (w && !run.langrec.readrecord(QStringLiteral("form"), w->objectName(), title))
        run.langrec.writerecord(QStringLiteral("form"), w->objectName(), w->windowTitle());
    for (QString message : messages)
        run.findmessage(message);
    dropruntimetexts(run.langrec.langrecords, runtimevalues);
    run.done();
    if (run.langrec.langreaderror != 0) {
        std::fprintf(
            stderr, "cannot read %s; it is left as it is\n", qPrintable(run.langrec.langfilename));
        return false;
    }
    std::printf("%s\n", qPrintable(run.langrec.langfilename));
    return true;
}

// The popup menu's items are messages of the menu's own file: they are no controls.
QStringList menuitems(const QMenu *menu)
{
    QStringList items;
    for (const QAction *item : menu->actions()) {
        if (!item->isSeparator() && !item->text().isEmpty())
            items.append(item->text());
    }
    return items;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    const QStringList args = app.arguments();
    if (args.size() < 3 || args.size() > 4) {
        std::fprintf(stderr, "usage: langcollect BASEFOLDER LANGCODE [MESSAGES]\n");
        return 2;
    }
    const QString folder = args.at(1);
    const QString code = args.at(2);
    // Empty folders keep the windows from finding anything to list; nothing is shown, so no
    // window fills in its run-time texts or saves its placement.
    QTemporaryDir scratch;
    const QString empty = scratch.path() + QLatin1Char('/');
    const QStringList runtime { scratch.path(), kProgram };

    TInstallfm installer(
        { QStringLiteral("SERVER=") + empty, QStringLiteral("LOCAL=") + empty });
    const QString mainwindow = langwindowname(&installer);
    const TMessageLists messages
        = args.size() == 4 ? readmessages(args.at(3), mainwindow) : TMessageLists();

    TBackupsfm backups(empty, kProgram);
    Kelmora::Tovchartfm chart;
    Kelmora::TUpdLangfm editor(nullptr, empty);
    QWidget menuowner;
    menuowner.setObjectName(mainwindow);
    PopupLanguagesSwitch = true;
    TFormResizer *resizer = nullptr;
    AttachFormResizer(&menuowner, resizer, empty + QStringLiteral("defaults.ini"));
    QMenu *menu = resizer ? resizer->Popup() : nullptr;
    if (!menu) {
        std::fprintf(stderr, "the popup menu could not be made\n");
        return 1;
    }
    resizer->AddAdditionalPopup(QStringLiteral("1"));

    bool ok = true;
    QStringList collected;
    for (QWidget *window : { static_cast<QWidget *>(&installer), static_cast<QWidget *>(&backups),
             static_cast<QWidget *>(&chart), static_cast<QWidget *>(&editor) }) {
        const QString name = langwindowname(window);
        collected.append(name);
        ok = collect(window, name, folder, code, messages.value(name), runtime) && ok;
    }
    const QString menuname = langwindowname(menu);
    collected.append(menuname);
    ok = collect(nullptr, menuname, folder, code, menuitems(menu) + messages.value(menuname),
             runtime)
        && ok;
    for (auto it = messages.cbegin(); it != messages.cend(); ++it) {
        if (!collected.contains(it.key(), Qt::CaseInsensitive)) {
            std::fprintf(stderr, "no window %s: its messages are not collected\n",
                qPrintable(it.key()));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
