#pragma once
// A demo-like site in a temporary folder: a programs folder holding real programs (the recording
// stand-in as Kelmora.exe and both test builds), the two client libraries, a users file made by the
// real users tool, the settings naming both folders, and a local folder holding the real installer.

#include "tests/launcher/launcherfixture.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

namespace E2E {

using LauncherTest::Machine;

// The day the site's builds were made; later builds are counted from it.
extern const QDateTime ReleaseTime;

struct ToolResult {
    int exitCode = -1;
    QString output;
};

// Runs the built users tool with `words`, feeding `input` on standard input. Bounded: a tool that
// does not end in time is killed and reported as failed.
ToolResult runUsersTool(const QStringList &words, const QByteArray &input = QByteArray());

class Site
{
public:
    Site();

    bool isValid() const { return pValid; }
    const Machine &machine() const { return pMachine; }
    QString programs() const { return pMachine.programs(); }
    QString local() const { return pMachine.local(); }
    QString usersFile() const { return pMachine.filesOfPrograms() + QStringLiteral("Users.data"); }
    QString recordFile() const { return pMachine.path(QStringLiteral("starts.txt")); }

    // Points the launcher's files folder at `folder` (created when missing).
    void setFilesFolder(const QString &folder) const;
    QString filesFolder() const { return pFilesFolder; }

    // A new build of `file` in the programs folder, `days` after the release.
    bool publishNewer(const QString &file, int days) const;

private:
    bool makePrograms();

    Machine pMachine;
    mutable QString pFilesFolder;
    bool pValid = false;
};

// Names of the local folder's files with their size and time, to tell what a launch changed.
using FolderState = QHash<QString, QString>;
FolderState stateOf(const QString &folder);
// Files that are new or changed between the two states.
QSet<QString> changedFiles(const FolderState &before, const FolderState &after);

} // namespace E2E
