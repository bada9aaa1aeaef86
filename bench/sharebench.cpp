/*
 * Builds the benchmark's fixtures and drives the launcher window. The free functions write a
 * programs folder (a padded /bin/true as Kelmora.exe, two library files and a users file) stamped
 * with the release time, make workstations whose settings name that folder, and copy its files out
 * with their times kept to the nanosecond. Relay runs the relay as a child process and talks to it
 * in line commands over its standard input and output; start must succeed before reset, stats or
 * trace mean anything. typeLogin, waitLoginPanel and waitStarted let the window's event loop run
 * while the caller waits on it.
 */
#include "sharebench.h"

#include "common/crypto/qorscramble.h"
#include "launcher/kelmorastartu.h"
#include "tests/share/qortestshare.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>

#include <fcntl.h>
#include <sys/stat.h>

namespace ShareBench {

namespace {

// The file names makePrograms writes; copyCurrent lists them again on its own, so the two lists
// must change together.
const char *const Libraries[] = {"dbxmys.dll", "libmysql.dll"};

// True only when the file opened and every byte was written; a short write counts as failure.
bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

QString benchFolder()
{
    return QCoreApplication::applicationDirPath();
}

} // namespace

// KELMORA_INSTALLER, when set, wins; otherwise the path is taken relative to this program's own
// folder.
QString installerPath()
{
    const QString given = qEnvironmentVariable("KELMORA_INSTALLER");
    return given.isEmpty() ? benchFolder() + QStringLiteral("/../installer/KelmoraInstaller") : given;
}

QString relayPath()
{
    return benchFolder() + QStringLiteral("/smbrelay");
}

bool setFileTime(const QString &path, qint64 seconds, long nanoseconds)
{
    // Both access and modification time get the same value; flags 0 follows a symbolic link to its
    // target.
    const timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0) == 0;
}

bool writeProgram(const QString &path, qint64 size, int build, qint64 seconds)
{
    QFile program(QStringLiteral("/bin/true"));
    if (!program.open(QIODevice::ReadOnly))
        return false;
    // The head is the whole of /bin/true plus a build line; the rest is padding of 'k' in 1 MiB
    // blocks. With size 65536 the loop writes a single chunk of 65536 minus the head; a size below
    // the head leaves just the head.
    const QByteArray head = program.readAll() + "\nbuild " + QByteArray::number(build) + '\n';
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(head) != head.size())
        return false;
    const QByteArray block(int(MiB), 'k');
    for (qint64 left = size - head.size(); left > 0; left -= block.size()) {
        const qint64 chunk = std::min<qint64>(left, block.size());
        if (file.write(block.constData(), chunk) != chunk)
            return false;
    }
    // Closed before the time is set, so flushing the last buffered bytes cannot move the
    // modification time again.
    file.close();
    file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeGroup
                        | QFileDevice::ExeOther);
    return setFileTime(path, seconds, ReleaseNanoseconds);
}

bool makePrograms(const QString &folder, qint64 mainSize)
{
    QDir().mkpath(folder + QStringLiteral("/files"));
    if (!writeProgram(folder + QStringLiteral("/Kelmora.exe"), mainSize, 1, ReleaseSeconds))
        return false;
    for (const char *library : Libraries) {
        const QString path = folder + QLatin1Char('/') + QString::fromLatin1(library);
        if (!writeBytes(path, QByteArray("client library ") + library)
            || !setFileTime(path, ReleaseSeconds, ReleaseNanoseconds))
            return false;
    }
    // One [demo] section with CRLF line ends and the password as QorLib::encrypt gives it, written
    // as Latin-1.
    const QString users = QStringLiteral("[demo]\r\nPassword=") + QorLib::encrypt(QStringLiteral("kelmora"))
                          + QStringLiteral("\r\n");
    return writeBytes(folder + QStringLiteral("/files/Users.data"), users.toLatin1());
}

bool makeWorkstation(const QString &root, const QString &programs, Workstation &station)
{
    station.local = root + QStringLiteral("/local/");
    station.allusers = root + QStringLiteral("/allusers/");
    QDir().mkpath(station.local + QStringLiteral("files"));
    QDir().mkpath(station.allusers);
    const QString installer = station.local + QStringLiteral("KelmoraInstaller");
    // Any old link is removed first, since QFile::link fails when the link name already exists.
    QFile::remove(installer);
    // A link, not a copy: three hundred workstations on one disk.
    if (!QFile::link(QFileInfo(installerPath()).canonicalFilePath(), installer))
        return false;
    // A trailing slash is dropped so "/m/programs/" gives Folder=/m/programs and
    // DataFolder=/m/programs/files.
    QString folder = programs;
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    const QString settings = QStringLiteral("[Config]\r\nFolder=") + folder
                             + QStringLiteral("\r\nDataFolder=") + folder + QStringLiteral("/files\r\n");
    return writeBytes(station.allusers + QStringLiteral("KelmoraStart.ini"), settings.toUtf8());
}

bool copyWithTime(const QString &from, const QString &to)
{
    // QFile::copy does not overwrite, so the old copy goes first; the time is read from the source
    // and set on the copy afterwards.
    QFile::remove(to);
    struct stat info {};
    return QFile::copy(from, to) && ::stat(QFile::encodeName(from).constData(), &info) == 0
           && setFileTime(to, info.st_mtim.tv_sec, info.st_mtim.tv_nsec);
}

bool copyCurrent(const QString &programs, const QString &local)
{
    for (const QString &name : {QStringLiteral("Kelmora.exe"), QStringLiteral("dbxmys.dll"),
                                QStringLiteral("libmysql.dll")}) {
        if (!copyWithTime(programs + QLatin1Char('/') + name, local + name))
            return false;
    }
    // The redirection file holds the share's files folder as a path in local encoding, with no
    // newline.
    const QString redirection = local + QStringLiteral("files/filesdir.txt");
    return writeBytes(redirection, QFile::encodeName(programs + QStringLiteral("/files")));
}

Relay::~Relay()
{
    stop();
}

bool Relay::start(const QString &server, int roundTripMs, QString &error)
{
    // The relay gets its listening address, smbd's address and the round trip, and must print a
    // line starting with "ready" within 10 s; otherwise its standard error becomes the error and
    // it is stopped.
    pAddress = QorTest::freeLoopbackAddress();
    pProcess.start(relayPath(), {pAddress, server, QString::number(roundTripMs)});
    if (!pProcess.waitForStarted(10000) || !pProcess.waitForReadyRead(10000)
        || !pProcess.readLine().startsWith("ready")) {
        error = QStringLiteral("The relay did not start: ")
                + QString::fromLocal8Bit(pProcess.readAllStandardError());
        stop();
        return false;
    }
    return true;
}

void Relay::stop()
{
    // Returns at once when never started, so the destructor is harmless after a failed start.
    if (pProcess.state() == QProcess::NotRunning)
        return;
    // Closes the relay's input and allows 5 s for it to end, then kills it and waits 5 s more.
    pProcess.closeWriteChannel();
    if (!pProcess.waitForFinished(5000)) {
        pProcess.kill();
        pProcess.waitForFinished(5000);
    }
}

QByteArray Relay::ask(const QByteArray &command, const QByteArray &last)
{
    pProcess.write(command + '\n');
    pProcess.waitForBytesWritten(5000);
    QByteArray reply;
    const QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        if (!pProcess.canReadLine() && !pProcess.waitForReadyRead(1000))
            continue;
        while (pProcess.canReadLine()) {
            const QByteArray line = pProcess.readLine();
            if (last.isEmpty())
                return line.trimmed();
            if (line.trimmed() == last)
                return reply;
            reply += line;
        }
    }
    return reply;
}

void Relay::reset()
{
    ask("reset");
}

QJsonObject Relay::stats()
{
    // A reply that is not a JSON object yields an empty object, so a read of "requests" gives 0.
    return QJsonDocument::fromJson(ask("stats")).object();
}

QStringList Relay::trace()
{
    // Empty parts are dropped, so the newline after the final entry adds no empty entry.
    return QString::fromUtf8(ask("trace", "end")).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

void typeLogin(TKelmoraStartfm &window, const QString &user, const QString &password)
{
    window.findChild<QLineEdit *>(QStringLiteral("Userlabed"))->setText(user);
    auto *box = window.findChild<QLineEdit *>(QStringLiteral("Passworded"));
    box->setText(password);
    box->setFocus();
    // sendEvent delivers at once, so the password box's handling of Return begins before this
    // returns.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &press);
    QApplication::sendEvent(box, &release);
}

bool waitStarted(TKelmoraStartfm &window, const QString &local, int timeoutMs)
{
    // The launcher names the program in its caption just before it starts it, in the same call.
    const QString started = local + QStringLiteral("Kelmora.exe");
    const QDeadlineTimer deadline(timeoutMs);
    // `local` ends in a slash as makeWorkstation makes it, so this is the full path of the local
    // copy.
    while (window.windowTitle() != started) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

bool waitLoginPanel(TKelmoraStartfm &window, int timeoutMs)
{
    const QWidget *panel = window.findChild<QWidget *>(QStringLiteral("Loginpnl"));
    const QDeadlineTimer deadline(timeoutMs);
    // Ready means the panel exists and is visible, the form's show has finished and no start-up
    // messages are pending; with no panel found it waits until the deadline.
    while (!(panel && panel->isVisible() && !window.formshowrunning
             && !window.startupmessagespending())) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

QString ratio(double value, double reference)
{
    // Two decimals, e.g. 250 against 230 gives "1.09"; a reference of zero or less gives "-".
    return reference > 0 ? QString::number(value / reference, 'f', 2) : QStringLiteral("-");
}

} // namespace ShareBench
