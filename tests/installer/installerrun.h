#pragma once
// The built installer as a child process, with a time limit: its warnings can be answered with
// Enter on a VNC screen, it can run as an unprivileged user, with programs of the test first on
// the search path, or through /bin/sh with limits and signal dispositions set first.
// KELMORA_INSTALLER names the built program (a compile definition of the test).

#include "vnckeys.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace InstallerRun {

constexpr int RunTimeoutMs = 60000;
// The unprivileged account that meets folder permissions when the test runs as the administrator.
inline const QString OtherUser = QStringLiteral("65534");

struct TRunResult {
    bool finished = false;
    int exitCode = -1;
    QString errors;
    QString output; // standard output
};

class TInstallerRun
{
public:
    TInstallerRun(const QString &home, const QStringList &words) : pHome(home), pWords(words) {}

    // Messages are answered with Enter, as a user would.
    TInstallerRun &answeringmessages()
    {
        pAnswer = true;
        return *this;
    }
    TInstallerRun &asotheruser()
    {
        pOtherUser = true;
        return *this;
    }
    // Programs in `folder` come first on the search path.
    TInstallerRun &withprograms(const QString &folder)
    {
        pPrograms = folder;
        return *this;
    }
    // The search path is `folder` alone: the machine's own helpers are not found.
    TInstallerRun &onlyprograms(const QString &folder)
    {
        pPrograms = folder;
        pOnlyPrograms = true;
        return *this;
    }
    // No display at all: the program must manage without one or fail on its own.
    TInstallerRun &withoutdisplay()
    {
        pNoDisplay = true;
        return *this;
    }
    TInstallerRun &withvariable(const QString &name, const QString &value)
    {
        pVariables.insert(name, value);
        return *this;
    }
    // Shell commands run before the installer replaces the shell (ulimit, trap).
    TInstallerRun &throughshell(const QString &prefix)
    {
        pShellPrefix = prefix;
        return *this;
    }

    bool start()
    {
        pProcess.setProcessEnvironment(environment());
        QString program = QStringLiteral(KELMORA_INSTALLER);
        QStringList arguments = pWords;
        if (!pShellPrefix.isEmpty()) {
            arguments = QStringList{QStringLiteral("-c"),
                                    pShellPrefix + QStringLiteral("; exec \"$0\" \"$@\""), program}
                + arguments;
            program = QStringLiteral("/bin/sh");
        }
        if (pOtherUser) {
            arguments = QStringList{QStringLiteral("--reuid=") + OtherUser,
                                    QStringLiteral("--regid=") + OtherUser,
                                    QStringLiteral("--clear-groups"), program}
                + arguments;
            program = QStringLiteral("setpriv");
        }
        pProcess.start(program, arguments);
        return pProcess.waitForStarted(RunTimeoutMs);
    }

    TRunResult wait()
    {
        TRunResult result;
        if (!pProcess.waitForStarted(RunTimeoutMs))
            return result;
        QElapsedTimer clock;
        clock.start();
        VncKeys::TViewer viewer;
        bool viewing = false;
        while (!pProcess.waitForFinished(pAnswer ? 300 : 1000) && clock.elapsed() < RunTimeoutMs) {
            if (pAnswer && !viewing)
                viewing = viewer.connectto(pPort, 2000);
            if (viewing)
                viewer.presskey(VncKeys::KeyReturn);
        }
        result.errors = QString::fromLocal8Bit(pProcess.readAllStandardError());
        result.output = QString::fromLocal8Bit(pProcess.readAllStandardOutput());
        if (pProcess.state() != QProcess::NotRunning) {
            pProcess.kill();
            pProcess.waitForFinished();
            result.errors += QStringLiteral("\n<killed after the time-out>");
            return result;
        }
        result.finished = pProcess.exitStatus() == QProcess::NormalExit;
        result.exitCode = pProcess.exitCode();
        if (!result.finished)
            result.errors += QStringLiteral("\n<ended by a signal>");
        return result;
    }

    TRunResult run()
    {
        start();
        return wait();
    }

private:
    QProcessEnvironment environment()
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), pHome);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), pHome + QStringLiteral("/config"));
        env.insert(QStringLiteral("ALLUSERSPROFILE"), pHome);
        if (pOnlyPrograms)
            env.insert(QStringLiteral("PATH"), pPrograms);
        else if (!pPrograms.isEmpty())
            env.insert(QStringLiteral("PATH"),
                       pPrograms + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
        for (const QString &name : pVariables.keys())
            env.insert(name, pVariables.value(name));
        pPort = pAnswer ? VncKeys::freeport() : 0;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   pAnswer ? QStringLiteral("vnc:port=") + QString::number(pPort)
                           : QStringLiteral("offscreen"));
        if (pNoDisplay) {
            for (const char *name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
                env.remove(QLatin1String(name));
        }
        return env;
    }

    QString pHome;
    QStringList pWords;
    bool pAnswer = false;
    bool pOtherUser = false;
    QString pPrograms;
    bool pOnlyPrograms = false;
    bool pNoDisplay = false;
    QProcessEnvironment pVariables;
    QString pShellPrefix;
    quint16 pPort = 0;
    QProcess pProcess;
};

} // namespace InstallerRun
