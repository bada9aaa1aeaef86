/*
 * Runs the launcher window as the application's main form until the event loop ends, then
 * unregisters it before the window is destroyed.
 */
#include "common/dialogs/qorapplication.h"
#include "common/dialogs/qorwidgets.h"
#include "kelmorastartu.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    TKelmoraStartfm window;
    QorLib::setMainForm(&window);
    window.show();
    const int result = app.exec();
    QorLib::setMainForm(nullptr);
    return result;
}
