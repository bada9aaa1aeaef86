#pragma once
// Run-time parameters and starting programs. The command-line syntax here is the contract between
// the launcher, which builds command lines, and the programs it starts: words of the form
// NAME=value, names compared ignoring the letter case of A-Z whatever the user's locale, the last
// value wins.

#include <QString>
#include <QStringList>

namespace QorLib {

inline bool ForceAppWaittoStop = false;
inline QString LocalIP;

// The operating system run time's rule for splitting a command-line text into words; the list
// ends at the first word that comes out empty.
QStringList splitcommandline(const QString &text);

// This program's parameters 1..n (up to the first empty word).
QStringList runtimeparameters();

bool FindRunTimeParameter(const QString &idStr, QString &Setting);
bool FindRunTimeParameter(const QString &idStr);
// The same search over given words; the two above search runtimeparameters().
bool FindRunTimeParameterIn(const QStringList &params, const QString &idStr, QString &Setting);
QString findTrueruntimeparameters();
QString findexepath();
QString findexename();
bool RunninginIDE();

// Starting programs. `Params` is a command-line text, split into the started program's words by
// splitcommandline; `operation` is "" or "open" (the file's default action) or "runas" (ask for
// administrator rights first). Failures give false and an error code (2 missing, 5 refused).
bool StartApp(const QString &App, const QString &Params, const QString &StartDir,
    const QString &operation, int Visibility, quint32 &ResultingExitCode);
bool StartApp(const QString &App, const QString &Params, const QString &StartDir, int Visibility,
    quint32 &ResultingExitCode);
bool StartAppElevated(const QString &App, const QString &Params, const QString &StartDir,
    int Visibility, quint32 &ResultingExitCode);
// Waits with the caller's events dispatched. The wait is abandoned, and the started program runs
// on (exit code 259), when ForceAppWaittoStop becomes true or the application is asked to quit.
bool StartAppAndWait(const QString &App, const QString &Params, const QString &StartDir,
    int Visibility, quint32 &ResultingExitCode);
bool SimpleStartApp2(const QString &App, const QString &parms);
// Starts App as a program with the words of parms and returns at once; a file that is not a
// program is never opened as a document. False with the error code when it cannot be started.
bool StartProgram(const QString &App, const QString &parms, quint32 &ResultingExitCode);
bool SimpleStartAppandWait(const QString &App, const QString &parms);

// Dotted IPv4 address of this host, cached in LocalIP; "1.0.0.7" when there is none.
QString findlocalip();
QString httpprefix(const QString &aFolder, bool aPlainOnly);

} // namespace QorLib
