#include "elevation.h"
#include "installerparams.h"
#include "kelmorainstallu.h"
#include "qorapplication.h"
#include "qorfiles.h"
#include "qorparams.h"
#include "qorwidgets.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;

    // Writing into a protected folder needs administrator rights: ask for them only then.
    const QStringList words = QorLib::runtimeparameters();
    const QString target = Kelmora::targetfolderfrom(words, QorLib::findexepath());
    if (const auto elevated = Kelmora::runelevatedifneeded(words, QorLib::findexename(), target))
        return *elevated;

    TInstallfm window(words);
    QorLib::setMainForm(&window);
    window.show();
    const int loop = app.exec();
    return loop != 0 ? loop : window.ExitCode();
}
