#pragma once
// The jobs of the privileged helper: each takes the words after its action and job, which are
// plain program names (and, under the manage action only, what an administrator approved), and
// works on the helper's own folder with the machine's settings.

#include <QString>
#include <QStringList>

namespace Kelmora::Helper {

struct TJobContext {
    QString localFolder; // the helper's own, with a trailing delimiter
    QStringList words; // after the action and the job
};

// Runs `action` `job`; the installer's exit code.
int runjob(const QString &action, const QString &job, const TJobContext &context);

// What the helper reports (helperwords.h).
void reportstatus(const QString &text);
void reportprogress(qint64 done, qint64 total);
void reportnote(const QString &text);
void reportwarning(const QString &text);

// The web update job (helperweb.cpp).
int webupdatejob(const TJobContext &context);
// The maker's updater, verified and run (helperweb.cpp).
int updaterjob(const TJobContext &context);

} // namespace Kelmora::Helper
