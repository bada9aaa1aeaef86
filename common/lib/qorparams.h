#pragma once
// Run-time parameters and starting programs. The command-line syntax here is the contract between
// the launcher, which builds command lines, and the programs it starts: words of the form
// NAME=value, names compared ignoring letter case, the last value wins.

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

bool StartApp(const QString &App, const QString &Params, const QString &StartDir,
              const QString &operation, int Visibility, quint32 &ResultingExitCode);
bool StartApp(const QString &App, const QString &Params, const QString &StartDir, int Visibility,
              quint32 &ResultingExitCode);
bool StartAppElevated(const QString &App, const QString &Params, const QString &StartDir,
                      int Visibility, quint32 &ResultingExitCode);
bool StartAppAndWait(const QString &App, const QString &Params, const QString &StartDir,
                     int Visibility, quint32 &ResultingExitCode);
bool SimpleStartApp2(const QString &App, const QString &parms);
bool SimpleStartAppandWait(const QString &App, const QString &parms);

QString findlocalip();
QString httpprefix(const QString &aFolder, bool aPlainOnly);

} // namespace QorLib
