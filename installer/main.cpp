#include "common/dialogs/qorapplication.h"
#include "common/dialogs/qormessages.h"
#include "common/dialogs/qorwidgets.h"
#include "common/lib/platform/qormachine.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qorparams.h"
#include "common/net/qorweblines.h"
#include "installer/install/installerparams.h"
#include "installer/install/installjobs.h"
#include "installer/install/privilegedjobs.h"
#include "installer/lang/qorlang.h"
#include "installer/update/newsoftwareflow.h"
#include "kelmorainstallu.h"

#include <QApplication>
#include <QTextStream>

namespace {

QString nodisplaymessage()
{
    return QStringLiteral("The installer's window needs a display, and none is open (DISPLAY is "
                          "not set). Scripts run a job with INSTALL= or FILESDIRCONTENTS=, which "
                          "needs none; KelmoraInstaller --help lists the jobs.");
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

// A display nobody looks at (Qt's offscreen or minimal platform): a message there is never answered.
bool hasunseendisplay()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    return platform.startsWith("offscreen") || platform.startsWith("minimal");
}

// A scheduled web update or a quiet job runs without a window, also where no display is open.
void allowrunwithoutdisplay()
{
    if (!hasdisplay())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The words of this run. An unattended job where no display is open, or none that anyone sees,
// runs quietly: a message there could never be answered and the job would not end.
QStringList jobwords()
{
    QStringList words = QorLib::runtimeparameters();
    if (Kelmora::isunattendedjob(words) && (!hasdisplay() || hasunseendisplay()))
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

// A misspelt parameter would otherwise be ignored without a word, and the job run on defaults.
void warnunknownparameters(const QStringList &words)
{
    for (const QString &word : unknownparameters(words))
        qWarning().noquote() << QStringLiteral("Not a parameter of the installer, ignored: \"%1\" "
                                               "(KelmoraInstaller --help lists them)").arg(word);
}

// RESTORE= and UNHOLD=, which need no window: what was done on standard output, a failure on the
// error output and, where a person started the job, in a message.
int runholdjob(const QStringList &words)
{
    const QString local = localfolderfrom(words, QorLib::findexepath());
    const QString restore = paramvalue(words, QStringLiteral("RESTORE"));
    const TJobOutcome outcome = restore.isEmpty()
        ? unholdwithrights(local, paramvalue(words, QStringLiteral("UNHOLD")))
        : restorewithrights(local, restore, paramvalue(words, QStringLiteral("BACKUP")));
    if (outcome.message.isEmpty())
        return outcome.exitCode;
    if (outcome.done()) {
        QTextStream(stdout) << outcome.message << Qt::endl;
        return outcome.exitCode;
    }
    qWarning().noquote() << outcome.message;
    if (!isquietjob(words))
        QorLib::ShowWarning(outcome.message, QString());
    return outcome.exitCode;
}

} // namespace

int main(int argc, char *argv[])
{
    const QStringList words = jobwords();
    // The usage needs no display, no settings and no rights.
    if (Kelmora::ishelprequest(words)) {
        QTextStream(stdout) << Kelmora::usagetext();
        return Kelmora::ExitDone;
    }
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
    if (Kelmora::isunattendedjob(words) || iswebupdate(words))
        warnunknownparameters(QorLib::runtimeparameters());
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
