// Installing one program file: the copy, the ten backups, and what a failed install leaves.
#include "common/lib/platform/qorplatform.h"
#include "installer/install/programinstall.h"
#include "installer/install/programinstall_p.h"
#include "installfixtures.h"

#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>

using namespace InstallFixtures;

// Each slot works in a fresh temporary tree with a server folder and a local folder. The tests
// drive installprogram, which copies one named file from the server folder to the local one, and
// check the numbered .X backups it leaves beside the live copy.
class TestInstallProgram : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init before every test function, so each one starts with empty server and local
    // folders.
    void init();
    void firstInstallCopiesWithoutBackups();
    void copyGetsProgramRightsAndKeepsTime_data();
    void copyGetsProgramRightsAndKeepsTime();
    void identicalBuildLeavesBackups();
    void elevenInstallsKeepTenBackups();
    void failedCopyChangesNothing_data();
    void failedCopyChangesNothing();
    void deniedFolderReportsCode5();
    void refusedNames_data();
    void refusedNames();
    void backupNames();
    void backupShiftIsUndone_data();
    void backupShiftIsUndone();
    void lockFailuresReadAsInstallErrors();

private:
    // File names are appended straight onto these paths, as in server() + name, so the join relies
    // on what slash returns.
    QString server() const { return slash(pDir->path() + QStringLiteral("/server")); }
    QString local() const { return slash(pDir->path() + QStringLiteral("/local")); }
    // Held by pointer so that init can replace it; the old QTemporaryDir is deleted along with the
    // previous test's files.
    std::unique_ptr<QTemporaryDir> pDir;
};

void TestInstallProgram::init()
{
    pDir = std::make_unique<QTemporaryDir>();
    // A temporary folder that could not be made would send every later path somewhere unintended,
    // so the test stops here.
    QVERIFY(pDir->isValid());
    QVERIFY(QDir(pDir->path()).mkpath(QStringLiteral("server")));
    QVERIFY(QDir(pDir->path()).mkpath(QStringLiteral("local")));
}

void TestInstallProgram::firstInstallCopiesWithoutBackups()
{
    QVERIFY(writeprogram(server() + QStringLiteral("Kelmora.exe"), "new build"));
    // Preset to a non-empty text so the check below proves that a successful install clears the
    // message rather than leaving it alone.
    QString message = QStringLiteral("stale");
    QVERIFY(Kelmora::installprogram(server(), local(), QStringLiteral("Kelmora.exe"), message));
    QCOMPARE(message, QString());
    QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), QByteArray("new build"));
    // No .X01 appears: with no local copy before the install, there was nothing to back up.
    QCOMPARE(allnames(local()), QStringList { QStringLiteral("Kelmora.exe") });
}

void TestInstallProgram::copyGetsProgramRightsAndKeepsTime_data()
{
    // The mode is applied to the server file after it is written, so each row's bits are exactly
    // what the install sees.
    QTest::addColumn<int>("serverMode");
    // A share mounted with loose rights must not make the program writable by every local user.
    QTest::newRow("writable by all on the server") << 0666;
    QTest::newRow("not runnable on the server") << 0644;
    QTest::newRow("owner only on the server") << 0700;
    // 04755 adds the set-user-id bit, which the local copy must not carry.
    QTest::newRow("set-id bit on the server") << 04755;
}

void TestInstallProgram::copyGetsProgramRightsAndKeepsTime()
{
    QFETCH(int, serverMode);
    const QString source = server() + QStringLiteral("tool.exe");
    QVERIFY(writeprogram(source, "#!/bin/sh\n", 7200));
    // chmod overrides whatever rights writeprogram gave the file, so the row's mode alone decides
    // the starting point.
    QVERIFY(::chmod(QFile::encodeName(source).constData(), mode_t(serverMode)) == 0);
    QString message;
    QVERIFY(Kelmora::installprogram(server(), local(), QStringLiteral("tool.exe"), message));
    const QString copy = local() + QStringLiteral("tool.exe");
    // The copy keeps the server file's modification time rather than taking the time of the copy.
    QCOMPARE(QFileInfo(copy).lastModified(), QFileInfo(source).lastModified());
    struct stat st {
    };
    QVERIFY(::stat(QFile::encodeName(copy).constData(), &st) == 0);
    // Masking with 07777 drops the file-type bits of st_mode and keeps the permission and set-id
    // bits; every row must come out as 0755, so 0666 loses its write bits for others, 0644 and
    // 0700 gain run rights, and 04755 loses its 04000 bit.
    QCOMPARE(st.st_mode & 07777, mode_t(0755));
}

// Installing the live build again, as a person clicking Install repeatedly does, keeps the real
// older builds in the backups.
void TestInstallProgram::identicalBuildLeavesBackups()
{
    const QString name = QStringLiteral("Kelmora.exe");
    // v1 goes live first; the next install replaces it with v2 and keeps v1 as backup 01.
    QVERIFY(writeprogram(server() + name, "v1", 200));
    QString message;
    QVERIFY(Kelmora::installprogram(server(), local(), name, message));
    QVERIFY(writeprogram(server() + name, "v2", 100));
    QVERIFY(Kelmora::installprogram(server(), local(), name, message));
    // Eleven repeats, one more than the ten backup slots, so if each repeat shifted the backups v1
    // would end up pushed out.
    for (int i = 0; i < 11; ++i) {
        message.clear();
        QVERIFY(Kelmora::installprogram(server(), local(), name, message));
        QCOMPARE(
            message,
            QStringLiteral(
                "Kelmora.exe is already current: nothing was installed, the backups are unchanged"));
    }
    QCOMPARE(readfile(local() + name), QByteArray("v2"));
    // backups yields one "NN=content" entry per backup file, so "01=v1" means slot .X01 holds the
    // bytes v1.
    QCOMPARE(backups(local(), name), QStringList { QStringLiteral("01=v1") });
    // Exactly the live file and one backup: the repeats made no further backup files.
    QCOMPARE(allnames(local()), (QStringList { name, name + QStringLiteral(".X01") }));

    // Same size and time, other bytes: a different build, installed.
    const QDateTime time = QFileInfo(server() + name).lastModified();
    QVERIFY(writeprogram(server() + name, "v3", 100));
    QFile stamped(server() + name);
    // v3 has the same two-byte size as v2, and restamping it with v2's time leaves only its bytes
    // different, so this install shows that content, not just size and time, decides whether a
    // build is current.
    QVERIFY(stamped.open(QIODevice::ReadWrite)
        && stamped.setFileTime(time, QFileDevice::FileModificationTime));
    stamped.close();
    message.clear();
    QVERIFY(Kelmora::installprogram(server(), local(), name, message));
    QCOMPARE(message, QString());
    QCOMPARE(readfile(local() + name), QByteArray("v3"));
    // The live v2 moves to 01 and v1 moves up to 02.
    QCOMPARE(
        backups(local(), name), (QStringList { QStringLiteral("01=v2"), QStringLiteral("02=v1") }));
}

void TestInstallProgram::elevenInstallsKeepTenBackups()
{
    const QString name = QStringLiteral("Kelmora.exe");
    // A plain local file, not from the server, so the first install has a build v0 to back up.
    QVERIFY(writefile(local() + name, "v0"));
    for (int i = 1; i <= 11; ++i) {
        QVERIFY(writeprogram(server() + name, "v" + QByteArray::number(i), 100 - i));
        QString message;
        // QVERIFY2 prints the install's message if a round fails, naming the round's error.
        QVERIFY2(Kelmora::installprogram(server(), local(), name, message), qPrintable(message));
    }
    QCOMPARE(readfile(local() + name), QByteArray("v11"));
    const QStringList expected { QStringLiteral("01=v10"), QStringLiteral("02=v9"),
        QStringLiteral("03=v8"), QStringLiteral("04=v7"), QStringLiteral("05=v6"),
        QStringLiteral("06=v5"), QStringLiteral("07=v4"), QStringLiteral("08=v3"),
        QStringLiteral("09=v2"), QStringLiteral("10=v1") };
    // Eleven installs back up eleven builds, v0 to v10; only ten slots exist, so v0, the oldest,
    // is gone and v1 sits in slot 10.
    QCOMPARE(backups(local(), name), expected);
    // The live file plus ten backups.
    QCOMPARE(allnames(local()).size(), 11);
}

void TestInstallProgram::failedCopyChangesNothing_data()
{
    // An empty name here means the server holds no file at all.
    QTest::addColumn<QString>("serverFile");
    QTest::addColumn<bool>("serverIsFolder");
    // Appended to the local folder path; "gone/" names a folder that is never made.
    QTest::addColumn<QString>("localSub");
    QTest::addColumn<QString>("message"); // @S, @L: the server and the local folder

    QTest::newRow("missing server file")
        << QString() << false << QString()
        << QStringLiteral("Install error code:2\nCould not copy Kelmora.exe from @S to @L: "
                          "not on the server");
    QTest::newRow("missing local folder")
        << QStringLiteral("Kelmora.exe") << false << QStringLiteral("gone/")
        << QStringLiteral("Install error code:3\nCould not copy Kelmora.exe from @S to @Lgone/: "
                          "the local folder is missing");
    // An empty expected message means the row only checks the message's start, as the text for a
    // folder in place of the file is not fixed.
    QTest::newRow("server name is a folder")
        << QStringLiteral("Kelmora.exe") << true << QString() << QString();
}

// The current program and its backups stay as they were, and nothing is left behind.
void TestInstallProgram::failedCopyChangesNothing()
{
    QFETCH(QString, serverFile);
    QFETCH(bool, serverIsFolder);
    QFETCH(QString, localSub);
    QFETCH(QString, message);
    const QString name = QStringLiteral("Kelmora.exe");
    if (serverIsFolder)
        QVERIFY(QDir(server()).mkdir(serverFile));
    else if (!serverFile.isEmpty())
        QVERIFY(writeprogram(server() + serverFile, "new"));
    // The live copy and one backup are in place, so the checks below can show that a failed
    // install touched neither.
    QVERIFY(writefile(local() + name, "current"));
    QVERIFY(writefile(local() + name + QStringLiteral(".X01"), "older"));
    const QStringList before = allnames(local());

    QString got;
    // localSub is appended here, so in the "missing local folder" row the install targets a folder
    // that does not exist, while the checks still look at local().
    QVERIFY(!Kelmora::installprogram(server(), local() + localSub, name, got));
    if (message.isEmpty())
        QVERIFY2(got.startsWith(QStringLiteral("Install error code:"))
                || got.startsWith(QStringLiteral("Could not install ")),
            qPrintable(got));
    else
        QCOMPARE(got, QString(message).replace(QStringLiteral("@S"), server())
                          .replace(QStringLiteral("@L"), local()));
    // Same names as before: no partial copy, temporary file or new backup is left.
    QCOMPARE(allnames(local()), before);
    QCOMPARE(readfile(local() + name), QByteArray("current"));
    QCOMPARE(backups(local(), name), QStringList { QStringLiteral("01=older") });
}

void TestInstallProgram::deniedFolderReportsCode5()
{
    // An elevated process can still write into a read-only folder, so the denial this test needs
    // would not happen.
    if (QorLib::Platform::isElevated())
        QSKIP("Folder permissions do not stop the administrator; the process test covers this");
    const QString name = QStringLiteral("Kelmora.exe");
    QVERIFY(writeprogram(server() + name, "new"));
    QVERIFY(writefile(local() + name, "current"));
    // Read and enter only, no write bit, so no file can be created or renamed in the local folder.
    QVERIFY(QFile::setPermissions(local(), QFile::ReadOwner | QFile::ExeOwner));
    QString message;
    const bool installed = Kelmora::installprogram(server(), local(), name, message);
    // Restored before the checks because a failing QVERIFY returns at once, and a folder left
    // without write rights could keep QTemporaryDir from deleting the tree.
    QFile::setPermissions(local(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QVERIFY(!installed);
    QCOMPARE(message,
        QStringLiteral("Install error code:5\nCould not copy Kelmora.exe from ") + server()
            + QStringLiteral(" to ") + local() + QStringLiteral(": access denied"));
    // Only the live file remains: no backup was made before the copy was refused.
    QCOMPARE(allnames(local()), QStringList { name });
}

void TestInstallProgram::refusedNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("parent folder") << QStringLiteral("../outside.exe");
    QTest::newRow("sub folder") << QStringLiteral("sub/inner.exe");
    QTest::newRow("backslash path") << QStringLiteral("..\\outside.exe");
    QTest::newRow("absolute path") << QStringLiteral("/etc/passwd");
    QTest::newRow("dot dot alone") << QStringLiteral("..");
    QTest::newRow("dot alone") << QStringLiteral(".");
    // A line break in the name would also split the message's first line from its detail line.
    QTest::newRow("line break") << QStringLiteral("a\nb.exe");
}

// Such a name installs nothing, anywhere, and the message names it.
void TestInstallProgram::refusedNames()
{
    QFETCH(QString, name);
    QVERIFY(QDir(server()).mkpath(QStringLiteral("sub")));
    QVERIFY(QDir(local()).mkpath(QStringLiteral("sub")));
    // Placed in the temporary root, one level above the server folder, so "../outside.exe"
    // resolved from the server folder would find a real file to copy.
    QVERIFY(writeprogram(pDir->path() + QStringLiteral("/outside.exe"), "outside"));
    // A real file under sub/, so only the name check can stop "sub/inner.exe" from being
    // installed.
    QVERIFY(writeprogram(server() + QStringLiteral("sub/inner.exe"), "inner"));
    // The root's entries before the attempt, to show nothing was written beside the server and
    // local folders.
    const QStringList around = allnames(pDir->path());

    QString message;
    QVERIFY(!Kelmora::installprogram(server(), local(), name, message));
    // isplainfilename refuses each of these names too, so the check that installprogram fails
    // agrees with it.
    QVERIFY(!Kelmora::isplainfilename(name));
    // The message quotes the refused name, so a person can see which entry was turned away.
    QVERIFY2(message.contains(name), qPrintable(message));
    // Only the folder made above: nothing was written into the local folder or its sub folder.
    QCOMPARE(allnames(local()), QStringList { QStringLiteral("sub") });
    QCOMPARE(allnames(local() + QStringLiteral("sub")), QStringList());
    QCOMPARE(allnames(pDir->path()), around);
}

void TestInstallProgram::backupNames()
{
    // The backup path is folder, name, ".X" and a two-digit slot: slot 1 gives .X01, slot 10 gives
    // .X10.
    QCOMPARE(Kelmora::backupname(QStringLiteral("/opt/k/"), QStringLiteral("a.dll"), 1),
        QStringLiteral("/opt/k/a.dll.X01"));
    QCOMPARE(Kelmora::backupname(QStringLiteral("/opt/k/"), QStringLiteral("a.dll"), 10),
        QStringLiteral("/opt/k/a.dll.X10"));
    // Hyphens and spaces are not path parts, so such names are plain file names and accepted.
    QVERIFY(Kelmora::isplainfilename(QStringLiteral("Kelmora-new.exe")));
    QVERIFY(Kelmora::isplainfilename(QStringLiteral("my program.exe")));
}

void TestInstallProgram::backupShiftIsUndone_data()
{
    QTest::addColumn<QList<int>>("present"); // the backups there before
    QTest::addColumn<int>("last"); // 10 for an install, the restored backup for a restore
    QTest::addColumn<QStringList>("committed"); // the backups once the swap is done
    // Slots 1 to 10, every backup slot taken.
    QList<int> all;
    for (int k = 1; k <= 10; ++k)
        all.append(k);
    // Each backup moves up one slot; slot 10 is the last and has no slot 11 to go to, so it is the
    // one that makes room and is dropped on commit, leaving b1 to b9 in 02 to 10.
    QTest::newRow("ten backups, an install: 10 goes")
        << all << 10
        << QStringList { QStringLiteral("02=b1"), QStringLiteral("03=b2"), QStringLiteral("04=b3"),
               QStringLiteral("05=b4"), QStringLiteral("06=b5"), QStringLiteral("07=b6"),
               QStringLiteral("08=b7"), QStringLiteral("09=b8"), QStringLiteral("10=b9") };
    // Gaps stay gaps: 01 goes to 02 and 03 to 04, and 10, being last, is dropped.
    QTest::newRow("gaps, an install")
        << QList<int> { 1, 3, 10 } << 10
        << QStringList { QStringLiteral("02=b1"), QStringLiteral("04=b3") };
    // Only the backups below the restored slot move up: 01 and 02 go to 02 and 03, 05 is dropped,
    // and 06, above it, stays.
    QTest::newRow("a restore of 05: 01 to 04 move up")
        << QList<int> { 1, 2, 5, 6 } << 5
        << QStringList { QStringLiteral("02=b1"), QStringLiteral("03=b2"), QStringLiteral("06=b6") };
    // Restoring 01 means nothing lies below it; 01 is dropped and 02 stays where it is.
    QTest::newRow("a restore of 01") << QList<int> { 1, 2 } << 1
                                     << QStringList { QStringLiteral("02=b2") };
}

// A swap that fails puts every backup back, the one that made room too; a swap that succeeds
// leaves slot 01 free for the live build and drops the one that made room.
void TestInstallProgram::backupShiftIsUndone()
{
    QFETCH(QList<int>, present);
    QFETCH(int, last);
    QFETCH(QStringList, committed);
    const QString name = QStringLiteral("Kelmora.exe");
    for (int k : present)
        QVERIFY(writefile(Kelmora::backupname(local(), name, k), "b" + QByteArray::number(k)));
    const QStringList names = allnames(local());
    const QStringList before = backups(local(), name);
    {
        // Scoped so the shift object is destroyed before the folder is checked.
        Kelmora::TBackupShift shift(local(), name);
        shift.shift(last);
        // Whatever the starting slots, the shift has freed slot 01 for the live build.
        QVERIFY(!QFileInfo::exists(Kelmora::backupname(local(), name, 1)));
        shift.undo();
    }
    // After undo, the same names, including the backup that made room.
    QCOMPARE(allnames(local()), names);
    QCOMPARE(backups(local(), name), before);
    {
        Kelmora::TBackupShift shift(local(), name);
        shift.shift(last);
        // A second shift from the restored state, this time kept.
        shift.commit();
    }
    QCOMPARE(backups(local(), name), committed);
    // No live file exists in this test, so the folder holds only the committed backups.
    QCOMPARE(allnames(local()).size(), committed.size());
}

// The Part's first line, the detail on the second, as the install's other errors read.
void TestInstallProgram::lockFailuresReadAsInstallErrors()
{
    // The same lock file name in the local folder, held by the test as if another installer were
    // running.
    QLockFile other(local() + QStringLiteral(".KelmoraInstaller.lock"));
    // tryLock(0) returns at once instead of waiting; the test lock is then held until this
    // function ends.
    QVERIFY(other.tryLock(0));
    QString message;
    // The install must give up while the test holds the lock and report it rather than copy
    // anything.
    QVERIFY(!Kelmora::lockforinstall(server(), local(), QStringLiteral("Kelmora.exe"), message, 300));
    QCOMPARE(message,
        QStringLiteral("Could not install Kelmora.exe\nAnother installation is still running in ")
            + local());
}

// No widgets are used, so QTEST_GUILESS_MAIN starts the tests without a GUI application.
QTEST_GUILESS_MAIN(TestInstallProgram)
#include "tst_installprogram.moc"
