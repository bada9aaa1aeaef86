#pragma once
// One web update of a local folder, as the unattended job and the window's "Web Update" link run
// it: check the programs, then download, verify and install each newer build.

#include "newsoftware.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QLabel;

namespace Kelmora {

class TWebUpdate
{
public:
    TWebUpdate(tnewsoftware &aNews, const QString &aLocalFolder, const QString &aReportTo);

    // Refuses to go on without HTTPS; trusts the settings' extra certificates. False with the
    // reason when the update cannot run safely.
    static bool prepare(const TUpdateSettings &aSettings, QString &aError);
    // What to check in the local folder: its ".progstxt" file when it has one, else the names.
    static QStringList checkpaths(const QString &aLocalFolder, const QStringList &aNames);

    // The reply records of the newer builds of the programs at aPaths (programs, or ".progstxt"
    // lists of them). A failed check lands in Failures.
    QStringList check(const QStringList &aPaths, QLabel &aLabel);
    // Downloads, verifies and installs the program of each record; true when every one was.
    bool install(const QStringList &aRecords, QLabel &aLabel);

    QStringList Installed;
    QStringList Failures;
    // What went wrong beside the updates themselves (an e-mail report that was not sent).
    QStringList Warnings;

private:
    bool installone(const QString &aName, const QDateTime &aBuilt);
    bool reported(const std::function<bool()> &aStep, const std::function<bool()> &aDone);
    static QDateTime recordtime(const QString &aRecord);
    static void stamp(const QString &aFile, const QDateTime &aTime);

    tnewsoftware &pNews;
    QString pLocal;
    QString pReportTo;
};

// "Kelmora.exe (16/12/2026 10:00:00)" from a reply record.
QString describerecord(const QString &aRecord);

// The unattended job WEBUPDATE=<program or .progstxt file> LOCAL=<folder>: prints what it did and
// returns the installer's exit code.
int runwebupdate(const QStringList &aWords, const QString &aOwnFolder);

} // namespace Kelmora
