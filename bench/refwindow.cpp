// The reference for start-up figures: the least a Qt program does to put a window on screen.
// With --quit it closes as soon as the window is shown, like a job that ends at once.

#include <QApplication>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Reference Window"));
    window.resize(628, 462);
    window.show();
    if (app.arguments().contains(QStringLiteral("--quit")))
        QTimer::singleShot(0, &app, &QApplication::quit);
    return app.exec();
}
