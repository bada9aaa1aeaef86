#include "installerparams.h"
#include "installjobs.h"
#include "privilegedjobs.h"
#include "kelmorainstallu.h"
#include "newsoftwareflow.h"
#include "qorapplication.h"
#include "qorlang.h"
#include "platform/qormachine.h"
#include "qorfiles.h"
#include "qormessages.h"
#include "qorparams.h"
#include "qorweblines.h"
#include "qorwidgets.h"

#include <QApplication>

namespace {

QString nodisplaymessage()
{
    return QStringLiteral("The installer's window needs a display, and none is open (DISPLAY is "
                          "not set). Scripts run a job with INSTALL= or FILESDIRCONTENTS=, which "
                          "needs none.");
}

bool iswebupdate(const QStringList &words)
{
    return !Kelmora::paramvalue(words, QStringLiteral("WEBUPDATE")).isEmpty();
}

bool hasdisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY")
        || !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        || !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

// A scheduled web update or a quiet job runs without a window, also where no display is open.
void allowrunwithoutdisplay()
{
    if (!hasdisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The words of this run. An unattended job where no display is open runs quietly: a message
// there could never be answered and the job would not end.
QStringList jobwords()
{
    QStringList words = QorLib::runtimeparameters();
    if (Kelmora::isunattendedjob(words) && !hasdisplay())
        words.append(QStringLiteral("QUIET"));
    return words;
}

// LANGUAGE=<code> shows the windows in that language when its files are in the shared files folder.
void startinchosenlanguage(const QStringList &words)
{
    const QString code = Kelmora::paramvalue(words, QStringLiteral("LANGUAGE"));
    const QString folder = QorLib::win32findfilesfolder();
    if (!code.isEmpty() && !startinlanguage(code, folder))
        qWarning().noquote() << QStringLiteral("There are no files of the language \"%1\" in %2; "
                                               "the installer shows its own texts.")
                                    .arg(code, QorLib::addtrailing(folder) + QStringLiteral("lang_files"));
}

using namespace Kelmora;

// RESTORE= and UNHOLD=, which need no window; a message only where a person started them.
int runholdjob(const QStringList &words)
{
    const QString local = localfolderfrom(words, QorLib::findexepath());
    const QString restore = paramvalue(words, QStringLiteral("RESTORE"));
    const TJobOutcome outcome = restore.isEmpty()
        ? unholdwithrights(local, paramvalue(words, QStringLiteral("UNHOLD")))
        : restorewithrights(local, restore, paramvalue(words, QStringLiteral("BACKUP")));
    if (outcome.message.isEmpty())
        return outcome.exitCode;
    if (outcome.done())
        qInfo().noquote() << outcome.message;
    else
        qWarning().noquote() << outcome.message;
    if (!outcome.done() && !isquietjob(words))
        QorLib::ShowWarning(outcome.message, QString());
    return outcome.exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList words = jobwords();
    const bool quiet = Kelmora::isquietjob(words);
    if (iswebupdate(words) || quiet)
        allowrunwithoutdisplay();
    else if (!hasdisplay()) {
        qWarning().noquote() << nodisplaymessage();
        return Kelmora::ExitFailed;
    }
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    QorNet::enablewebloading();

    // Run as root, the installer trusts only settings that root alone may change.
    const QString untrusted = QorLib::Machine::rootTrustProblem();
    if (!untrusted.isEmpty()) {
        qWarning().noquote() << untrusted;
        return Kelmora::ExitUnsafeSettings;
    }
    if (Kelmora::isholdjob(words))
        return runholdjob(words);
    if (iswebupdate(words))
        return Kelmora::runwebupdate(words, QorLib::findexepath());

    startinchosenlanguage(words);
    TInstallfm window(words);
    QorLib::setMainForm(&window);
    window.show();
    const int loop = app.exec();
    return loop != 0 ? loop : window.ExitCode();
}
