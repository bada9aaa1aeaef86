// The unattended roll-back jobs: RESTORE puts a backup back and holds the program there,
// UNHOLD lets the launcher install the server's build again. Neither needs the server folder.
#include "kelmorainstallu.h"

#include "installerparams.h"
#include "programhold.h"
#include "programinstall.h"

#include "qortext.h"

#include <QDebug>
#include <QFileInfo>

using namespace Kelmora;

// True when RESTORE or UNHOLD was given; the window then closes with the job's exit code.
bool TInstallfm::holdjob()
{
    const QString restore = paramvalue(pParams, QStringLiteral("RESTORE"));
    const QString unhold = paramvalue(pParams, QStringLiteral("UNHOLD"));
    if (restore.isEmpty() && unhold.isEmpty())
        return false;
    Autoexename = restore.isEmpty() ? unhold : restore;
    Autoname = localfolder() + Autoexename;
    if (!QFileInfo(localfolder()).isDir()) {
        pExitCode = ExitFolderMissing;
        finishjob(QStringLiteral("Missing local folder ") + localfolder());
        return true;
    }
    if (!restore.isEmpty())
        restorejob(restore);
    else
        unholdjob(unhold);
    return true;
}

void TInstallfm::restorejob(const QString &name)
{
    const QString given = paramvalue(pParams, QStringLiteral("BACKUP"));
    const int number = given.isEmpty() ? 1 : backupnumberfrom(given);
    if (number == 0) {
        pExitCode = ExitRefused;
        finishjob(QStringLiteral("Not a backup number: \"") + given + QStringLiteral("\" (01 to 10)"));
        return;
    }
    QString message;
    const TRestoreResult result = restoreprogram(localfolder(), name, number, message);
    const TInstallerExit codes[] = { ExitDone, ExitRefused, ExitFailed, ExitFailed };
    pExitCode = codes[int(result)];
    if (result == TRestoreResult::Restored) {
        qInfo().noquote() << QStringLiteral("Restored backup %1 of %2 in %3; held until the server has a newer build")
                                 .arg(QorLib::tostr2(number), name, localfolder());
    }
    finishjob(message);
}

void TInstallfm::unholdjob(const QString &name)
{
    if (!isplainfilename(name)) {
        pExitCode = ExitRefused;
        finishjob(QStringLiteral("Not a program file name: \"") + name + QLatin1Char('"'));
        return;
    }
    QString message;
    if (!clearheld(localfolder(), name, message))
        pExitCode = ExitFailed;
    finishjob(message);
}
