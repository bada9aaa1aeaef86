#include "e2efixture.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace E2E {

// A fixed moment, so every file time the site writes is reproducible; each build's time is this
// plus a number of days.
const QDateTime ReleaseTime(QDate(2026, 1, 5), QTime(8, 0));

namespace {

// Applied separately to the start, the finish and the wait after a kill, so one hung tool can hold
// a test for about 60 seconds.
constexpr int ToolTimeoutMs = 20000;

QString usersTool()
{
    return qEnvironmentVariable("KELMORA_USERS_TOOL");
}

// Removes one trailing slash only: "a/b/" becomes "a/b", while "a/b//" becomes "a/b/".
QString withoutDelimiter(QString folder)
{
    if (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder;
}

bool addUser(const QString &file, const QString &user, const QString &password, bool test)
{
    QStringList words{QStringLiteral("add"), file, user};
    if (test)
        words << QStringLiteral("--test");
    return runUsersTool(words, password.toUtf8() + '\n').exitCode == 0;
}

} // namespace

// When the tool does not start or does not finish in time, the default result (exit code -1, empty
// output) comes back; after a kill it still waits so the process has ended before QProcess is
// destroyed.
ToolResult runUsersTool(const QStringList &words, const QByteArray &input)
{
    ToolResult result;
    QProcess tool;
    // Error text lands in the same output, so a failing command's message can be shown in full.
    tool.setProcessChannelMode(QProcess::MergedChannels);
    tool.start(usersTool(), words);
    if (!tool.waitForStarted(ToolTimeoutMs))
        return result;
    tool.write(input);
    // Closing standard input ends the tool's input, so a tool that reads until end of input does
    // not wait out the timeout.
    tool.closeWriteChannel();
    if (!tool.waitForFinished(ToolTimeoutMs)) {
        tool.kill();
        tool.waitForFinished(ToolTimeoutMs);
        return result;
    }
    result.output = QString::fromLocal8Bit(tool.readAll());
    // A crash reports -1 even if the process left exit code 0, so only a normal exit with 0 counts
    // as success.
    result.exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
    return result;
}

Site::Site()
{
    // makePrograms runs only on a valid machine, thanks to the short-circuit.
    pValid = pMachine.isValid() && makePrograms();
    // Set for the whole process, so the most recently built Site decides where started programs
    // are recorded; the tests read that file through recordedStarts.
    qputenv("KELMORA_STANDIN_OUT", QFile::encodeName(recordFile()));
}

bool Site::makePrograms()
{
    const QString standin = LauncherTest::standinProgram();
    // Days 0, 7 and 14: Kelmora-test.exe is the latest build, the one the test-build road expects
    // to start.
    const QList<QPair<const char *, int>> builds{
        {"Kelmora.exe", 0}, {"Kelmora-new.exe", 7}, {"Kelmora-test.exe", 14}};
    for (const auto &[name, days] : builds) {
        if (!Machine::copyProgram(standin, programs() + QString::fromLatin1(name),
                                  ReleaseTime.addDays(days)))
            return false;
    }
    for (const char *library : {"dbxmys.dll", "libmysql.dll"}) {
        if (!Machine::writeFile(programs() + QString::fromLatin1(library),
                                QByteArray("placeholder ") + library, ReleaseTime))
            return false;
    }
    // Writes an empty users file, then adds demo and tester (tester with --test); these passwords
    // match the Demo and Tester logins of the road tests.
    if (!Machine::writeFile(usersFile(), QByteArray())
        || !addUser(usersFile(), QStringLiteral("demo"), QStringLiteral("kelmora"), false)
        || !addUser(usersFile(), QStringLiteral("tester"), QStringLiteral("kelmora-test"), true))
        return false;
    // The files folder starts as the programs' own files folder, which also holds Users.data.
    setFilesFolder(pMachine.filesOfPrograms());
    // A workstation's installation has its own "files" folder for the redirection file.
    pMachine.makeFolder(QStringLiteral("local/files"));
    // The last step, so its result alone decides validity once everything before it succeeded.
    return Machine::copyProgram(LauncherTest::installerProgram(),
                                local() + QStringLiteral("KelmoraInstaller"));
}

// Const because pFilesFolder is mutable, letting tests holding a const Site redirect it; the
// settings get both folders without a trailing slash.
void Site::setFilesFolder(const QString &folder) const
{
    QDir().mkpath(folder);
    pFilesFolder = withoutDelimiter(folder);
    pMachine.writeSettings(withoutDelimiter(programs()), pFilesFolder);
}

// The marker makes the content differ from the older copy, so a copy comparison can see the new
// build.
bool Site::publishNewer(const QString &file, int days) const
{
    const QString target = programs() + file;
    QFile build(target);
    // A different build: the same program with a marker at its end, which the loader ignores.
    if (!build.open(QIODevice::Append) || build.write("\nbuild " + QByteArray::number(days)) < 0)
        return false;
    // Closing first means no pending write can update the modification time after it has been set.
    build.close();
    // Reopened because setFileTime needs an open file; with 21 days the build is newer than all
    // three site builds (0, 7, 14).
    return build.open(QIODevice::ReadWrite)
           && build.setFileTime(ReleaseTime.addDays(days), QFileDevice::FileModificationTime);
}

// Each value is "size@milliseconds", so a 12-byte file at 1000 ms gives "12@1000"; sub-folders
// such as "files" are not listed.
FolderState stateOf(const QString &folder)
{
    FolderState state;
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : files) {
        state.insert(info.fileName(),
                     QString::number(info.size()) + QLatin1Char('@')
                         + QString::number(info.lastModified().toMSecsSinceEpoch()));
    }
    return state;
}

// A file only in after compares with an empty value and counts as new; files that disappeared are
// not reported.
QSet<QString> changedFiles(const FolderState &before, const FolderState &after)
{
    QSet<QString> changed;
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            changed.insert(it.key());
    }
    return changed;
}

} // namespace E2E
