#pragma once
// What the file-share benchmarks share: a demo-like programs folder, workstations that reach it
// through a mount, the delaying relay in front of smbd, and a login typed into the real launcher
// window.

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

class TKelmoraStartfm;

namespace ShareBench {

constexpr qint64 MiB = 1024 * 1024;
// The release the programs folder holds, with a time finer than the share keeps.
constexpr qint64 ReleaseSeconds = 1767600000; // 5 January 2026
constexpr long ReleaseNanoseconds = 123456789;

QString installerPath();
QString relayPath();

bool setFileTime(const QString &path, qint64 seconds, long nanoseconds);
// A program that stands in for Kelmora.exe: /bin/true, which ignores the words it gets, padded
// with a build marker to `size` bytes.
bool writeProgram(const QString &path, qint64 size, int build, qint64 seconds);
// Kelmora.exe of `mainSize`, the two client libraries and files/Users.data with the user
// demo / kelmora, all at the release time.
bool makePrograms(const QString &folder, qint64 mainSize);

// A workstation: `root`/local holds the installer and its files folder, `root`/allusers the
// settings that name the programs folder (as the workstation reaches it) and its files folder.
struct Workstation {
    QString local;
    QString allusers;
};
bool makeWorkstation(const QString &root, const QString &programs, Workstation &station);
// A copy with the source's modification time, to the nanosecond.
bool copyWithTime(const QString &from, const QString &to);
// The local copies a workstation has after an earlier morning: the share's files with their times.
bool copyCurrent(const QString &programs, const QString &local);

// The relay as a process: listens on a free loopback address and passes on to smbd.
class Relay
{
public:
    ~Relay();
    bool start(const QString &server, int roundTripMs, QString &error);
    void stop();
    QString address() const { return pAddress; }
    void reset();
    QJsonObject stats();
    QStringList trace();

private:
    QByteArray ask(const QByteArray &command, const QByteArray &last = QByteArray());

    QProcess pProcess;
    QString pAddress;
};

// Types the user and password into an open launcher and presses Return in the password box, as a
// person does.
void typeLogin(TKelmoraStartfm &window, const QString &user, const QString &password);
// Lets the window work until it has started the main program from `local`; false on time-out.
bool waitStarted(TKelmoraStartfm &window, const QString &local, int timeoutMs);
// Until the start-up check has shown the login panel.
bool waitLoginPanel(TKelmoraStartfm &window, int timeoutMs);

QString ratio(double value, double reference);

} // namespace ShareBench
