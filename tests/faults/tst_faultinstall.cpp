// The built installer as a process when the disk fails it: a read-only local folder, a file size
// limit hit in the middle of the copy, the server file or the local folder gone while it runs,
// and a second installer of the same file at the same moment. The current program and its
// backups stay as they were, and the message names the problem.

#include "installer/install/installerparams.h"
#include "tests/installer/installerrun.h"
#include "tests/installer/installfixtures.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace InstallFixtures;
using namespace InstallerRun;

namespace {

const QString Name = QStringLiteral("Kelmora.exe");

// Every run here answers its warning, as the person at the screen would.
class TInstaller : public TInstallerRun
{
public:
    TInstaller(const QString &home, const QStringList &words, const QString &shellPrefix = {})
        : TInstallerRun(home, words)
    {
        answeringmessages();
        if (!shellPrefix.isEmpty())
            throughshell(shellPrefix);
    }
};

// The folder cannot be changed, not even by root, while this lives.
class TImmutable
{
public:
    explicit TImmutable(const QString &folder)
        : pFolder(folder)
    {
        pSet = QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("+i"), pFolder}) == 0;
    }
    ~TImmutable()
    {
        if (pSet)
            QProcess::execute(QStringLiteral("chattr"), {QStringLiteral("-i"), pFolder});
    }
    bool isSet() const { return pSet; }

private:
    QString pFolder;
    bool pSet = false;
};

QByteArray bigBuild()
{
    return QByteArray(1024 * 1024, 'b');
}

} // namespace

class TestFaultInstall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readOnlyLocalFolder();
    void sizeLimitMidCopy_data();
    void sizeLimitMidCopy();
    void vanishedWhileRunning_data();
    void vanishedWhileRunning();
    void twoInstallersTenTimes();
    void failedSwapKeepsEveryBackup_data();
    void failedSwapKeepsEveryBackup();

private:
    QStringList words(const QString &local = QString()) const
    {
        return {QStringLiteral("Install=") + Name, QStringLiteral("SERVER=") + server(),
                QStringLiteral("LOCAL=") + (local.isEmpty() ? this->local() : local)};
    }
    QString home() const { return pDir->filePath(QStringLiteral("home")); }
    QString server() const { return slash(pDir->filePath(QStringLiteral("server"))); }
    QString local() const { return slash(pDir->filePath(QStringLiteral("local"))); }
    // The current program and two backups.
    void makeCurrent()
    {
        QVERIFY(writefile(local() + Name, "current"));
        QVERIFY(writefile(local() + Name + QStringLiteral(".X01"), "older"));
        QVERIFY(writefile(local() + Name + QStringLiteral(".X02"), "oldest"));
    }
    void verifyCurrent(const QString &folder)
    {
        QCOMPARE(allnames(folder), QStringList({Name, Name + QStringLiteral(".X01"),
                                                Name + QStringLiteral(".X02")}));
        QCOMPARE(readfile(folder + Name), QByteArray("current"));
        QCOMPARE(backups(folder, Name),
                 QStringList({QStringLiteral("01=older"), QStringLiteral("02=oldest")}));
    }

    std::unique_ptr<QTemporaryDir> pDir;
};

void TestFaultInstall::init()
{
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
    for (const char *folder : {"server", "local", "home"})
        QVERIFY(QDir(pDir->path()).mkpath(QLatin1String(folder)));
}

void TestFaultInstall::readOnlyLocalFolder()
{
    if (geteuid() != 0)
        QSKIP("Needs root to mark the local folder immutable (chattr +i)");
    QVERIFY(writeprogram(server() + Name, bigBuild()));
    makeCurrent();
    TRunResult result;
    {
        TImmutable frozen(local());
        if (!frozen.isSet())
            QSKIP("This file system cannot mark a folder immutable (chattr +i)");
        TInstaller installer(home(), words());
        QVERIFY(installer.start());
        result = installer.wait();
    }
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, int(Kelmora::ExitFailed));
    // The lock file is the first write the folder refuses; the message names the folder.
    QVERIFY2(result.errors.contains(QStringLiteral("Could not lock ") + local())
                 || result.errors.contains(QStringLiteral("Install error code:5")),
             qPrintable(result.errors));
    verifyCurrent(local());
}

void TestFaultInstall::sizeLimitMidCopy_data()
{
    QTest::addColumn<QString>("shellPrefix");
    // 256 blocks of 512 bytes: the limit falls a quarter into the megabyte copy.
    QTest::newRow("limit with the default signal action")
        << QStringLiteral("ulimit -f 256");
    QTest::newRow("limit with the signal ignored")
        << QStringLiteral("trap '' XFSZ; ulimit -f 256");
}

void TestFaultInstall::sizeLimitMidCopy()
{
    QFETCH(QString, shellPrefix);
    QVERIFY(writeprogram(server() + Name, bigBuild()));
    makeCurrent();
    TInstaller installer(home(), words(), shellPrefix);
    QVERIFY(installer.start());
    const TRunResult result = installer.wait();
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, int(Kelmora::ExitFailed));
    // The limit fails the write like a full disk, whatever the signal's action was.
    QVERIFY2(result.errors.contains(QStringLiteral("Install error code:112")), qPrintable(result.errors));
    verifyCurrent(local());
}

void TestFaultInstall::vanishedWhileRunning_data()
{
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("warning");
    QTest::newRow("server file deleted after the check")
        << QStringLiteral("server file") << QStringLiteral("Install error code:2");
    QTest::newRow("local folder moved away") << QStringLiteral("moved local folder")
                                             << QStringLiteral("Install error code:3");
    QTest::newRow("local folder deleted") << QStringLiteral("deleted local folder")
                                          << QStringLiteral("Install error code:3");
}

// The exit code of a folder that is gone is the same for every job.

// The installer waits half a second before it copies; the file or folder goes in that time.
void TestFaultInstall::vanishedWhileRunning()
{
    QFETCH(QString, what);
    QFETCH(QString, warning);
    QVERIFY(writeprogram(server() + Name, bigBuild()));
    makeCurrent();
    const QString moved = slash(pDir->filePath(QStringLiteral("moved")));
    TInstaller installer(home(), words());
    QVERIFY(installer.start());
    if (what == QStringLiteral("server file"))
        QVERIFY(QFile::remove(server() + Name));
    else if (what == QStringLiteral("moved local folder"))
        QVERIFY(QDir().rename(local(), moved));
    else
        QVERIFY(QDir(local()).removeRecursively());
    const TRunResult result = installer.wait();

    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode,
        int(what == QStringLiteral("server file") ? Kelmora::ExitFailed : Kelmora::ExitFolderMissing));
    QVERIFY2(result.errors.contains(warning), qPrintable(result.errors));
    if (what == QStringLiteral("server file")) {
        verifyCurrent(local());
        return;
    }
    // A folder that is gone is not made again half-filled.
    QVERIFY(!QFileInfo::exists(local()));
    if (what == QStringLiteral("moved local folder"))
        verifyCurrent(moved);
}

// Each round two installers take the same new build: both succeed, one after the other; the second
// finds the build in place, so the folder holds the build, then the earlier rounds.
void TestFaultInstall::twoInstallersTenTimes()
{
    QVERIFY(writefile(local() + Name, "v0"));
    QStringList expected{QStringLiteral("v0")}; // newest first: the program, then X01 .. X10
    for (int round = 1; round <= 10; ++round) {
        const QByteArray build = "v" + QByteArray::number(round);
        QVERIFY(writeprogram(server() + Name, build, 100 - round));
        TInstaller first(home(), words());
        TInstaller second(home(), words());
        QVERIFY(first.start());
        QVERIFY(second.start());
        const TRunResult one = first.wait();
        const TRunResult two = second.wait();
        QVERIFY2(one.finished && two.finished, qPrintable(one.errors + two.errors));
        QCOMPARE(one.exitCode, 0);
        QCOMPARE(two.exitCode, 0);

        expected.prepend(QString::fromLatin1(build));
        expected = expected.mid(0, 11);
        QCOMPARE(QString::fromLatin1(readfile(local() + Name)), expected.first());
        QStringList rotation;
        for (int k = 1; k < expected.size(); ++k)
            rotation.append(QStringLiteral("%1=").arg(k, 2, 10, QLatin1Char('0')) + expected.at(k));
        QCOMPARE(backups(local(), Name), rotation);
        QCOMPARE(allnames(local()).size(), expected.size());
    }
}

void TestFaultInstall::failedSwapKeepsEveryBackup_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<QString>("said");
    QTest::newRow("install") << QStringLiteral("Install=") + Name
                             << QStringLiteral("Could not install Kelmora.exe\nThe new copy could not "
                                               "take the place of ");
    QTest::newRow("restore of backup 05")
        << QStringLiteral("RESTORE=") + Name + QStringLiteral(" BACKUP=05")
        << QStringLiteral("Could not restore backup 05 of Kelmora.exe");
}

// The live build cannot be moved (marked immutable) when the new copy is to take its place: the
// backups that moved to make room move back, and backup 10 is still there.
void TestFaultInstall::failedSwapKeepsEveryBackup()
{
    QFETCH(QString, job);
    QFETCH(QString, said);
    if (geteuid() != 0)
        QSKIP("Needs root to mark the live build immutable (chattr +i)");
    QVERIFY(writeprogram(server() + Name, bigBuild()));
    QVERIFY(writefile(local() + Name, "current"));
    QStringList before;
    for (int k = 1; k <= 10; ++k) {
        const QString number = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
        QVERIFY(writefile(local() + Name + QStringLiteral(".X") + number, "b" + number.toLatin1()));
        before.append(number + QStringLiteral("=b") + number);
    }
    const QStringList names = allnames(local());
    QStringList words = job.split(QLatin1Char(' '));
    words << QStringLiteral("SERVER=") + server() << QStringLiteral("LOCAL=") + local()
          << QStringLiteral("QUIET");
    TRunResult result;
    {
        TImmutable frozen(local() + Name);
        if (!frozen.isSet())
            QSKIP("This file system cannot mark a file immutable (chattr +i)");
        TInstallerRun installer(home(), words);
        result = installer.run();
    }
    QVERIFY2(result.finished, qPrintable(result.errors));
    QCOMPARE(result.exitCode, int(Kelmora::ExitFailed));
    QVERIFY2(result.errors.contains(said), qPrintable(result.errors));
    QCOMPARE(allnames(local()), names);
    QCOMPARE(readfile(local() + Name), QByteArray("current"));
    QCOMPARE(backups(local(), Name), before);
}

QTEST_GUILESS_MAIN(TestFaultInstall)
#include "tst_faultinstall.moc"
