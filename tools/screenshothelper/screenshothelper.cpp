// Shows the installer window on the display it is given, empty, with both lists filled, with the
// backups of Kelmora.exe in the local folder, with the server list's popup menu open, or with the
// chart the menu makes of the server list by date, and takes a screenshot of it with ImageMagick's
// `import` for the documentation.
//     screenshothelper empty|filled|backups|popup|chart SERVERFOLDER LOCALFOLDER OUT.png
//                      [LANGUAGE FILESFOLDER]
// With a language the windows take its texts from FILESFOLDER/lang_files, as LANGUAGE= does.
#include "common/dialogs/qorapplication.h"
#include "installer/backupsview.h"
#include "installer/chart/ovchart.h"
#include "installer/kelmorainstallu.h"
#include "installer/lang/qorlang.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QEventLoop>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

namespace {

void settle(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void fillinstalllist(TInstallfm &window)
{
    auto *serverlv = window.findChild<QTreeWidget *>(QStringLiteral("Serverlv"));
    auto *locallv = window.findChild<QTreeWidget *>(QStringLiteral("Locallv"));
    for (int row : { 0, 1, 4 })
        serverlv->topLevelItem(row)->setCheckState(0, Qt::Checked);
    serverlv->setCurrentItem(serverlv->topLevelItem(4));
    window.AddbtnClick();
    locallv->topLevelItem(0)->setSelected(true);
    locallv->topLevelItem(2)->setSelected(true);
    locallv->setFocus();
}

// The window's frame on the screen, as `import` wants it for cropping.
QString cropgeometry(const QWidget &window)
{
    const QRect frame = window.frameGeometry();
    return QStringLiteral("%1x%2+%3+%4")
        .arg(frame.width())
        .arg(frame.height())
        .arg(frame.x())
        .arg(frame.y());
}

int shoot(const QWidget &shown, const QString &out)
{
    return QProcess::execute(QStringLiteral("import"),
        { QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
            cropgeometry(shown), QStringLiteral("+repage"), out });
}

// Right-clicks the middle of the server list, as a user opens its menu.
QMenu *openpopup(TInstallfm &window)
{
    auto *serverlv = window.findChild<QTreeWidget *>(QStringLiteral("Serverlv"));
    QWidget *rows = serverlv->viewport();
    const QPoint local = rows->rect().center();
    QCursor::setPos(rows->mapToGlobal(local));
    QContextMenuEvent event(QContextMenuEvent::Mouse, local, rows->mapToGlobal(local));
    QApplication::sendEvent(rows, &event);
    settle(500);
    for (QMenu *menu : window.findChildren<QMenu *>()) {
        if (menu->isVisible())
            return menu;
    }
    return nullptr;
}

// Chooses "Make chart" from the server list's menu and charts the programs by date.
int shootchart(TInstallfm &window, const QString &out)
{
    QMenu *menu = openpopup(window);
    if (!menu)
        return 1;
    int code = 1;
    QTimer::singleShot(800, &window, [&code, &out] {
        auto *chart = qobject_cast<Kelmora::Tovchartfm *>(QApplication::activeModalWidget());
        if (!chart)
            return;
        chart->findChild<QListWidget *>(QStringLiteral("Xlb"))->setCurrentRow(1);
        chart->MakebtnClick();
        settle(800);
        code = shoot(*chart, out);
        chart->reject();
    });
    // As a click does: the menu closes before its command runs.
    menu->hide();
    for (QAction *item : menu->actions()) {
        if (item->text() == QLatin1String("Make chart"))
            item->trigger();
    }
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    const QStringList args = app.arguments();
    if (args.size() != 5 && args.size() != 7) {
        std::fprintf(stderr, "usage: screenshothelper empty|filled|backups|popup|chart SERVER LOCAL "
                             "OUT.png [LANGUAGE FILESFOLDER]\n");
        return 2;
    }
    if (args.size() == 7 && !startinlanguage(args.at(5), args.at(6))) {
        std::fprintf(stderr, "screenshothelper: no files of that language in %s/lang_files\n",
            qPrintable(args.at(6)));
        return 2;
    }
    const bool filled = args.at(1) != QLatin1String("empty");
    TInstallfm window(
        { QStringLiteral("SERVER=") + args.at(2), QStringLiteral("LOCAL=") + args.at(3) });
    window.show();
    // Without a window manager nothing activates the window, and its popup menu comes with the
    // first activation.
    QApplication::setActiveWindow(&window);
    // The server list is filled 500 ms after the window shows.
    settle(1500);
    if (filled)
        fillinstalllist(window);
    // The view of the program highlighted in the install list, over the window as it opens.
    TBackupsfm backups(args.at(3), QStringLiteral("Kelmora.exe"), &window);
    if (args.at(1) == QLatin1String("backups")) {
        backups.show();
        auto *list = backups.findChild<QTreeWidget *>(QStringLiteral("Backupslv"));
        if (list->topLevelItemCount() > 1)
            list->setCurrentItem(list->topLevelItem(1));
    }
    settle(800);
    int code = 0;
    if (args.at(1) == QLatin1String("chart")) {
        code = shootchart(window, args.at(4));
    } else {
        if (args.at(1) == QLatin1String("popup") && !openpopup(window))
            return 1;
        const QWidget &shot = backups.isVisible() ? static_cast<QWidget &>(backups) : window;
        code = shoot(shot, args.at(4));
    }
    window.close();
    return code;
}
