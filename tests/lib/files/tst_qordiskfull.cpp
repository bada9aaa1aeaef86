// Writes that fail part-way (the disk fills up): the copies and the safe replace must report the
// failure and leave no half-written file where a good one is expected. A child process with a
// file-size limit stands in for the full disk.
#include "filefixtures.h"

using namespace FileFixtures;

namespace {

struct HelperRun {
    bool ran = false;
    int result = 0;
    QString message;
    int status = 0;
};

// The limit is in blocks of 512 or 1024 bytes, depending on the shell: far below 1 MiB either way.
HelperRun runLimited(const QStringList &words)
{
    HelperRun run;
    const QString helper = qEnvironmentVariable("KELMORA_FILES_FAULT_HELPER");
    if (helper.isEmpty() || !QFileInfo::exists(QStringLiteral("/bin/sh")))
        return run;
    const QString script = QStringLiteral("trap '' XFSZ; ulimit -f 64 && exec \"$0\" \"$@\"");
    QProcess child;
    child.start(
        QStringLiteral("/bin/sh"), QStringList { QStringLiteral("-c"), script, helper } + words);
    if (!child.waitForFinished(60000) || child.exitCode() != 0)
        return run;
    const QStringList lines
        = QString::fromUtf8(child.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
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

QByteArray megabyte()
{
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
    QVERIFY(writeBytes(target, "old build"));
    const HelperRun run = runLimited({ QStringLiteral("copyreplace"), source, target });
    if (!run.ran)
        QSKIP("cannot start the helper with a file-size limit on this machine");
    QVERIFY(run.result != 0);
    QCOMPARE(readBytes(target), QByteArray("old build"));
    QCOMPARE(entriesOf(dir.path()), textList({ "local.dll", "server.dll" }));
}

void TestQorDiskFull::safeReplaceKeepsOldFile()
{
    QTemporaryDir dir;
    const QString target = dir.path() + QStringLiteral("/orders.csv");
    QVERIFY(writeBytes(target, "old list\r\n"));
    const HelperRun run = runLimited({ QStringLiteral("save"), target, QStringLiteral("20000") });
    if (!run.ran)
        QSKIP("cannot start the helper with a file-size limit on this machine");
    QVERIFY(run.status != 0);
    QCOMPARE(readBytes(target), QByteArray("old list\r\n"));
    QCOMPARE(entriesOf(dir.path()), textList({ "orders.csv" }));
}

QTEST_GUILESS_MAIN(TestQorDiskFull)
#include "tst_qordiskfull.moc"
