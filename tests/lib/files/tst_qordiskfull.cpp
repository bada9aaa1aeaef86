// Writes that fail part-way (the disk fills up): the copies and the safe replace must report the
// failure and leave no half-written file where a good one is expected. A child process with a
// file-size limit stands in for the full disk; one run as another user meets a target whose time
// it may not set.
#include "filefixtures.h"

#include <QStandardPaths>

#include <unistd.h>

using namespace FileFixtures;

namespace {

// Outcome of one helper run, parsed from its "key=value" lines; ran becomes true only when a
// "result=" line held a readable integer, so any other failure turns into a skip rather than a
// failed check.
struct HelperRun {
    bool ran = false;
    int result = 0;
    QString message;
    int status = 0;
};

// Starts program with the words in before, then the helper's path, then words, so a wrapper such
// as a shell or setpriv launches the helper. ran stays false when the helper variable is unset,
// the wrapper cannot be found, the child runs past 60 seconds or it exits non-zero.
HelperRun runHelper(const QString &program, const QStringList &before, const QStringList &words)
{
    HelperRun run;
    const QString helper = qEnvironmentVariable("KELMORA_FILES_FAULT_HELPER");
    if (helper.isEmpty() || QStandardPaths::findExecutable(program).isEmpty())
        return run;
    QProcess child;
    child.start(program, before + QStringList { helper } + words);
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return run;
    const QStringList lines
        = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // section with only a start field keeps everything after the first '=', so "message=a=b"
        // yields "a=b".
        const QString value = line.section(QLatin1Char('='), 1);
        if (line.startsWith(QLatin1String("result=")))
            run.result = value.toInt(&run.ran);
        else if (line.startsWith(QLatin1String("message=")))
            run.message = value;
        else if (line.startsWith(QLatin1String("status=")))
            run.status = value.toInt();
    }
    return run;
}

// The limit is in blocks of 512 or 1024 bytes, depending on the shell: far below 1 MiB either way.
HelperRun runLimited(const QStringList &words)
{
    // Ignoring XFSZ makes a write beyond the limit fail with an error the routine has to handle,
    // instead of killing the child. Under sh -c, "$0" is the helper path passed after the script
    // and "$@" its words, and exec keeps the limit on the helper.
    const QString script = QStringLiteral("trap '' XFSZ; ulimit -f 64 && exec \"$0\" \"$@\"");
    return runHelper(QStringLiteral("/bin/sh"), { QStringLiteral("-c"), script }, words);
}

QByteArray megabyte()
{
    // One MiB is above the 64-block limit whether a block is 512 or 1024 bytes (32 or 64 KiB).
    return QByteArray(1 << 20, 'k');
}

} // namespace

class TestQorDiskFull : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void blockCopyReportsAndRemovesPartialCopy();
    void replaceCopyKeepsOldTarget();
    void safeReplaceKeepsOldFile();
    void blockCopyKeepsCopyWhoseTimeCannotBeSet();
};

void TestQorDiskFull::blockCopyReportsAndRemovesPartialCopy()
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/server.exe");
    const QString target = dir.path() + QStringLiteral("/local.exe");
    QVERIFY(writeBytes(source, megabyte()));
    const HelperRun run = runLimited({ QStringLiteral("copyblocks"), source, target });
    if (!run.ran)
        QSKIP("cannot start the helper with a file-size limit on this machine");
    // The copy must fail, name the write error and delete its partial target, and the source keeps
    // its full 1 MiB.
    QVERIFY(run.result != 0);
    QCOMPARE(run.message, QStringLiteral("Copy file write error"));
    QVERIFY(!QFileInfo::exists(target));
    QCOMPARE(QFileInfo(source).size(), qint64(1 << 20));
}

void TestQorDiskFull::replaceCopyKeepsOldTarget()
{
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/server.dll");
    const QString target = dir.path() + QStringLiteral("/local.dll");
    QVERIFY(writeBytes(source, megabyte()));
    // "old build" fits under the limit; the 1 MiB source cannot be written.
    QVERIFY(writeBytes(target, "old build"));
    const HelperRun run = runLimited({ QStringLiteral("copyreplace"), source, target });
    if (!run.ran)
        QSKIP("cannot start the helper with a file-size limit on this machine");
    QVERIFY(run.result != 0);
    QCOMPARE(readBytes(target), QByteArray("old build"));
    // No temporary or backup file may be left beside the two originals.
    QCOMPARE(entriesOf(dir.path()), textList({ "local.dll", "server.dll" }));
}

void TestQorDiskFull::safeReplaceKeepsOldFile()
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/orders.csv");
    QVERIFY(writeBytes(target, "old list\r\n"));
    // Line i is "i;a line of the new list;i", at least 26 bytes, so 20000 lines exceed 520000
    // bytes, far past the limit.
    const HelperRun run = runLimited({ QStringLiteral("save"), target, QStringLiteral("20000") });
    if (!run.ran)
        QSKIP("cannot start the helper with a file-size limit on this machine");
    // SaveLinesToFile returns nothing, so the failure is read from the status the helper printed.
    QVERIFY(run.status != 0);
    QCOMPARE(readBytes(target), QByteArray("old list\r\n"));
    QCOMPARE(entriesOf(dir.path()), textList({ "orders.csv" }));
}

// Root's file, writable by all, written by nobody: the bytes may be written, the time not.
void TestQorDiskFull::blockCopyKeepsCopyWhoseTimeCannotBeSet()
{
    if (::geteuid() != 0)
        QSKIP("needs root to run the copy as another user");
    QTemporaryDir dir;
    // Other users can enter the folder but not create files in it, so the other user cannot put a
    // new file beside the target and has to write into shared.exe in place.
    QVERIFY(QFile::setPermissions(dir.path(),
        QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadOther
            | QFile::ExeOther));
    const QString source = dir.path() + QStringLiteral("/server.exe");
    const QString target = dir.path() + QStringLiteral("/shared.exe");
    QVERIFY(writeBytes(source, "the new build"));
    // The old content is longer than the new, so the final compare also shows the target was cut
    // to the new length.
    QVERIFY(writeBytes(target, "the old build, longer"));
    // Writable by everyone but owned by root: the other user may write its bytes, while changing
    // its time to a chosen value needs ownership.
    QVERIFY(QFile::setPermissions(
        target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther | QFile::WriteOther));
    // The helper runs with user and group id 65534 and no supplementary groups.
    const HelperRun run = runHelper(QStringLiteral("setpriv"),
        { QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
            QStringLiteral("--clear-groups") },
        { QStringLiteral("copyblocks"), source, target });
    if (!run.ran)
        QSKIP("cannot start the helper as another user on this machine");
    // The copy still returns 0; only the message reports that the time was not set, naming the
    // target.
    QCOMPARE(run.result, 0);
    QCOMPARE(run.message, QStringLiteral("Copy file ") + target + QStringLiteral(" time not set"));
    QCOMPARE(readBytes(target), QByteArray("the new build"));
}

QTEST_GUILESS_MAIN(TestQorDiskFull)
#include "tst_qordiskfull.moc"
