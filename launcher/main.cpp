#include "kelmorastartu.h"
#include "qorapplication.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    TKelmoraStartfm window;
    window.show();
    return app.exec();
}
