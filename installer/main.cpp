#include "elevation.h"
#include "installerparams.h"
#include "kelmorainstallu.h"
#include "newsoftwareflow.h"
#include "qorapplication.h"
#include "qorfiles.h"
#include "qormessages.h"
#include "qorparams.h"
#include "qorweblines.h"
#include "qorwidgets.h"

#include <QApplication>

namespace {

QString noelevatormessage(const QString &folder)
{
    return QStringLiteral("Administrator rights are needed to change ") + folder
        + QStringLiteral(", but pkexec, which asks for them, is not installed on this computer.");
}

bool iswebupdate(const QStringList &words)
{
    return !Kelmora::paramvalue(words, QStringLiteral("WEBUPDATE")).isEmpty();
}

// A scheduled web update runs without a window, also where no display is open.
void allowrunwithoutdisplay()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace

int main(int argc, char *argv[])
{
    // An elevated run gets the display and the settings folder as words: pkexec clears them.
    Kelmora::adoptpassedvariables(QorLib::runtimeparameters());
    if (iswebupdate(QorLib::runtimeparameters()))
        allowrunwithoutdisplay();
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    QorNet::enablewebloading();

    // Writing into a protected folder needs administrator rights: ask for them only then.
    const QStringList words = QorLib::runtimeparameters();
    const QString target = Kelmora::targetfolderfrom(words, QorLib::findexepath());
    const Kelmora::TElevation elevation = Kelmora::runelevatedifneeded(
        words, QorLib::findexename(), target, Kelmora::createstargetfolder(words));
    if (elevation.outcome == Kelmora::TElevation::Finished)
        return elevation.exitCode;
    if (elevation.outcome == Kelmora::TElevation::NoHelper) {
        const QString message = noelevatormessage(target);
        qWarning().noquote() << message;
        if (!iswebupdate(words))
            QorLib::ShowWarning(message, QString());
    }
    if (iswebupdate(words))
        return Kelmora::runwebupdate(words, QorLib::findexepath());

    TInstallfm window(words);
    QorLib::setMainForm(&window);
    window.show();
    const int loop = app.exec();
    return loop != 0 ? loop : window.ExitCode();
}
