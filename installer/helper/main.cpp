// kelmora-helper: the one program that changes the installed programs with administrator rights.
// pkexec starts it under one of two polkit actions, named by its first word; it takes a job word
// and plain program names, reads its settings only from the machine's root-owned folder beside
// it, and works only on its own folder.
#include "helperjobs.h"
#include "installer/install/helperplace.h"
#include "installer/install/installerparams.h"

#include "common/lib/platform/qormachine.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "common/lib/platform/qorprivileged.h"

#include <QCoreApplication>

using namespace Kelmora;

namespace {

int refuse(int code, const QString &message)
{
    Helper::reportwarning(message);
    return code;
}

} // namespace

int main(int argc, char *argv[])
{
    QorLib::Platform::dropCallerEnvironment();
    QCoreApplication app(argc, argv);
    if (!QorLib::Platform::isElevated())
        return refuse(ExitNotAuthorised,
            QStringLiteral("kelmora-helper changes the installed programs for the installer and the "
                           "launcher, with administrator rights: it runs only through pkexec."));
    const Helper::TPlace place = Helper::placeof(QorLib::Platform::executablePath());
    if (!place.problem.isEmpty())
        return refuse(ExitUnsafeSettings, place.problem);
    QorLib::Machine::pinFolder(place.settingsFolder);
    QString problem = QorLib::Machine::rootTrustProblem();
    if (problem.isEmpty())
        problem = QorLib::Platform::rootOnlyProblem(place.localFolder);
    if (!problem.isEmpty())
        return refuse(ExitUnsafeSettings, problem);
    const QStringList words = app.arguments().mid(1);
    if (words.size() < 2)
        return refuse(ExitRefused, QStringLiteral("Usage: kelmora-helper update|manage <job> <name>..."));
    return Helper::runjob(words.at(0), words.at(1), { place.localFolder, words.mid(2) });
}
