#pragma once
// The unattended jobs that need no window: putting a backup back (RESTORE), ending a hold (UNHOLD)
// and rewriting the redirection file (FILESDIRCONTENTS). The installer's command line, its window
// and the privileged helper all run them; each ends with the installer's exit code and, where there
// is something to say, a text: the warning of a failure or the note of what was done.

#include "installerparams.h"

#include <QString>
#include <QStringList>

namespace Kelmora {

struct TJobOutcome {
    int exitCode = ExitDone;
    QString message;

    bool done() const { return exitCode == ExitDone; }
};

// BACKUP= as given (empty: 01).
TJobOutcome restorejob(const QString &localFolder, const QString &name, const QString &backup);
TJobOutcome unholdjob(const QString &localFolder, const QString &name);
// Puts `contents` first in the redirection file `fileName` unless it is first already (letter case
// ignored), keeping every other line; makes its own "files" folder when that is missing.
TJobOutcome redirectionjob(const QString &contents, const QString &fileName);

// RESTORE or UNHOLD among the words.
bool isholdjob(const QStringList &words);

} // namespace Kelmora
