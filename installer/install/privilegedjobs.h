#pragma once
// Changes that need administrator rights go through the privileged helper beside the programs:
// a run that is not root and cannot write the folder it changes asks the helper instead, shows
// its progress and gives the helper's outcome as its own. Updates from the machine's configured
// sources go under the update action (no password for the user at the machine); whatever the
// caller chooses goes under the manage action (an administrator approves).

#include "installjobs.h"

#include "common/lib/platform/qorplatformfiles.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace Kelmora {

// What a helper run shows while it works.
struct THelperView {
    QorLib::Platform::CopyProgress progress;
    std::function<void(const QString &status)> status;
};

// True when this run must ask the helper to change `folder`: it is not root and may not write
// it. A missing folder is not a matter of rights.
bool needshelper(const QString &folder);
// The helper that serves `localFolder`: the one installed in it.
QString helperpath(const QString &localFolder);

// The helper's outcome as a job's: its exit code and the text it reported. A refused or failed
// request for the rights leaves everything as it was, ExitNotAuthorised with the reason.
TJobOutcome runhelper(const QString &localFolder, const QStringList &words,
    const THelperView &view = {}, const QByteArray &inputHead = {}, const QString &inputFile = {});

// Installs `names` from `serverFolder` through the helper: under the update action when
// `serverFolder` is the machine's programs folder, else under the manage action.
TJobOutcome installthroughhelper(const QString &serverFolder, const QString &localFolder,
    const QStringList &names, const THelperView &view = {});

// The jobs as every caller runs them: directly where this run may write the folder, through the
// helper where it may not.
bool installprogramwithrights(const QString &serverFolder, const QString &localFolder,
    const QString &name, QString &message, int &exitCode, const THelperView &view = {});
TJobOutcome restorewithrights(const QString &localFolder, const QString &name, const QString &backup);
TJobOutcome unholdwithrights(const QString &localFolder, const QString &name);
TJobOutcome redirectwithrights(const QString &contents, const QString &fileName);

} // namespace Kelmora
