// Shows the installer window on the display it is given, empty, with both lists filled, or with
// the backups of Kelmora.exe in the local folder, and takes a screenshot of it with ImageMagick's
// `import` for the documentation.
//     screenshothelper empty|filled|backups SERVERFOLDER LOCALFOLDER OUT.png
#include "backupsview.h"
#include "kelmorainstallu.h"
#include "qorapplication.h"

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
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

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: screenshothelper empty|filled SERVER LOCAL OUT.png\n");
        return 2;
    }
    const bool filled = args.at(1) != QLatin1String("empty");
    TInstallfm window(
        { QStringLiteral("SERVER=") + args.at(2), QStringLiteral("LOCAL=") + args.at(3) });
    window.show();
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
    const QWidget &shot = backups.isVisible() ? static_cast<QWidget &>(backups) : window;
    const int code = QProcess::execute(QStringLiteral("import"),
        { QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("-crop"),
            cropgeometry(shot), QStringLiteral("+repage"), args.at(4) });
    window.close();
    return code;
}
