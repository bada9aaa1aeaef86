// Delete, rename, the copies and the move, the file age test.
#include "common/lib/qorfiles.h"
#include "filefixtures.h"

using namespace FileFixtures;
using namespace QorLib;

namespace {

using CopyRoutine = int (*)(const QString &, const QString &);

// The table holds routines of two file names; the replacing copy takes more, with defaults.
int copyReplacing(const QString &aSource, const QString &aTarget)
{
    // copyfilereplace takes further parameters with defaults (rights and a progress callback), so
    // this wrapper gives it the two-name signature that the CopyRoutine column holds.
    return copyfilereplace(aSource, aTarget);
}

// What a waiting window hears: every block, in order, up to the whole size.
struct TProgressLog {
    // done collects each reported byte count in order; total keeps the last reported total and
    // stays -2 until a report arrives.
    QList<qint64> done;
    qint64 total = -2;
    void operator()(qint64 aDone, qint64 aTotal)
    {
        done.append(aDone);
        total = aTotal;
    }
};

// Carries milliseconds, so a copy that keeps only whole seconds fails the time compare.
const QDateTime kServerTime(QDate(2024, 3, 9), QTime(7, 45, 12, 345));

// The server time with nanoseconds where `touch` can set them, to the millisecond otherwise.
void stampServerTime(const QString &file)
{
    // The six digits after zzz give nine fractional digits, as in "…:12.345678901". If touch
    // fails, setModified sets kServerTime, only to the millisecond.
    const QString stamp = kServerTime.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"))
        + QStringLiteral("678901");
    if (QProcess::execute(
            QStringLiteral("touch"), { QStringLiteral("-m"), QStringLiteral("-d"), stamp, file })
        != 0)
        QVERIFY(setModified(file, kServerTime));
}

} // namespace

// Registers the function-pointer type so QTest data columns can hold it.
Q_DECLARE_METATYPE(CopyRoutine)

class TestQorFileOps : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void deleteResults_data();
    void deleteResults();
    void renameResults_data();
    void renameResults();
    void copiesKeepContentAndTime_data();
    void copiesKeepContentAndTime();
    void replacingCopyReportsEachBlock_data();
    void replacingCopyReportsEachBlock();
    void copyReplaceFailureKeepsTarget_data();
    void copyReplaceFailureKeepsTarget();
    void copyReplaceKeepsAccessRights();
    void blockCopyRefusesSameFile_data();
    void blockCopyRefusesSameFile();
    void blockCopyErrors_data();
    void blockCopyErrors();
    void moveFailureKeepsSource();
    void todaysFile_data();
    void todaysFile();

private:
    // One folder serves the whole test object and init does not empty it, so tests using path()
    // take distinct names or remove their file first, as todaysFile does.
    QTemporaryDir pDir;
    QString path(const QString &name) const { return pDir.path() + QLatin1Char('/') + name; }
};

void TestQorFileOps::init()
{
    // Runs before each test function, so a message left by an earlier test cannot satisfy a
    // compare on the message.
    QorCopyfileerrormess.clear();
}

void TestQorFileOps::deleteResults_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::newRow("existing file") << "%T/doomed.txt" << 0;
    // Blanks and a tab around the name are trimmed before deleting.
    QTest::newRow("blanks around the name") << "  %T/doomed.txt \t" << 0;
    QTest::newRow("missing file") << "%T/missing.txt" << 2;
    QTest::newRow("below a regular file") << "%T/doomed.txt/x" << 3;
    QTest::newRow("a folder") << "%T/folder" << 5;
}

void TestQorFileOps::deleteResults()
{
    QFETCH(QString, name);
    QFETCH(int, expected);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.path() + QStringLiteral("/doomed.txt"), "x"));
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/folder")));
    // Set to a non-zero value first, to show deletefile resets QorLibIOError to 0 whatever code it
    // returns.
    QorLibIOError = 7;
    QCOMPARE(deletefile(expand(name, dir)), expected);
    QCOMPARE(QorLibIOError, 0);
    // The file is gone exactly when deletefile returns 0.
    QCOMPARE(QFileInfo::exists(dir.path() + QStringLiteral("/doomed.txt")), expected != 0);
    QVERIFY(QFileInfo(dir.path() + QStringLiteral("/folder")).isDir());
}

void TestQorFileOps::renameResults_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("to");
    QTest::addColumn<int>("expected");
    QTest::newRow("to a free name") << "%T/a.txt"
                                    << "%T/c.txt" << 0;
    QTest::newRow("source name trimmed") << " %T/a.txt "
                                         << "%T/c.txt" << 0;
    QTest::newRow("into a sub-folder") << "%T/a.txt"
                                       << "%T/sub/a.txt" << 0;
    QTest::newRow("target exists") << "%T/a.txt"
                                   << "%T/b.txt" << 80;
    QTest::newRow("source missing") << "%T/missing.txt"
                                    << "%T/c.txt" << 2;
}

void TestQorFileOps::renameResults()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(int, expected);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.path() + QStringLiteral("/a.txt"), "a"));
    QVERIFY(writeBytes(dir.path() + QStringLiteral("/b.txt"), "b"));
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/sub")));
    // Expanded once and kept, so the renamed file can be read back at the same name.
    to = expand(to, dir);
    QCOMPARE(renamefile(expand(from, dir), to), expected);
    QCOMPARE(readBytes(dir.path() + QStringLiteral("/b.txt")), QByteArray("b"));
    if (expected == 0) {
        QCOMPARE(readBytes(to), QByteArray("a"));
        QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/a.txt")));
    }
}

void TestQorFileOps::copiesKeepContentAndTime_data()
{
    QTest::addColumn<CopyRoutine>("routine");
    QTest::addColumn<int>("size");
    // targetPresent writes a 400000-byte file first, larger than any source here, so stale tail
    // bytes would show in the content compare; sourceKept is false only for the move.
    QTest::addColumn<bool>("targetPresent");
    QTest::addColumn<bool>("sourceKept");
    QTest::newRow("replace copy, new target")
        << CopyRoutine(copyReplacing) << 300000 << false << true;
    // The target is written during the test, so it is newer than the server time and must still be
    // replaced.
    QTest::newRow("replace copy over a newer target")
        << CopyRoutine(copyReplacing) << 1000 << true << true;
    QTest::newRow("replace copy of an empty file")
        << CopyRoutine(copyReplacing) << 0 << true << true;
    QTest::newRow("block copy, several blocks")
        << CopyRoutine(copyfilebyblocks) << 300001 << false << true;
    QTest::newRow("block copy over a longer target")
        << CopyRoutine(copyfilebyblocks) << 10 << true << true;
    QTest::newRow("block copy of an empty file")
        << CopyRoutine(copyfilebyblocks) << 0 << false << true;
    QTest::newRow("move by copy") << CopyRoutine(movefilebycopy) << 70000 << true << false;
}

// The launcher installs a server build when the local copy is older: a copy must carry the
// server file's own time, to the last digit the file system keeps.
void TestQorFileOps::copiesKeepContentAndTime()
{
    QFETCH(CopyRoutine, routine);
    QFETCH(int, size);
    QFETCH(bool, targetPresent);
    QFETCH(bool, sourceKept);
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/server/Kelmora.exe");
    const QString target = dir.path() + QStringLiteral("/local/Kelmora.exe");
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/server")));
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/local")));
    const QByteArray content = randomBytes(size, quint32(size));
    QVERIFY(writeBytes(source, content));
    stampServerTime(source);
    const QString sourceTime = preciseModified(source);
    if (targetPresent)
        QVERIFY(writeBytes(target, QByteArray(400000, 'o')));

    QCOMPARE(routine(source, target), 0);
    QCOMPARE(readBytes(target), content);
    QCOMPARE(QFileInfo(target).lastModified(), kServerTime);
    if (!sourceTime.isEmpty())
        QCOMPARE(preciseModified(target), sourceTime);
    QCOMPARE(QFileInfo::exists(source), sourceKept);
    // The local folder must hold the target alone, with no temporary file left from the copy.
    QCOMPARE(entriesOf(dir.path() + QStringLiteral("/local")),
        QStringList { QStringLiteral("Kelmora.exe") });
}

void TestQorFileOps::replacingCopyReportsEachBlock_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("reports");
    // One report per 256 KiB block: 100 bytes give 1, 262145 bytes give 2, exactly 1048576 bytes
    // give 4, an empty file gives none.
    QTest::newRow("empty file") << 0 << 0;
    QTest::newRow("less than a block") << 100 << 1;
    QTest::newRow("a block and a byte") << (256 << 10) + 1 << 2;
    QTest::newRow("four blocks exactly") << (1 << 20) << 4;
}

// A window copying from a slow share hears from the copy every block, so it can keep answering.
void TestQorFileOps::replacingCopyReportsEachBlock()
{
    QFETCH(int, size);
    QFETCH(int, reports);
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/Kelmora.exe");
    const QString target = dir.path() + QStringLiteral("/copy.exe");
    const QByteArray content = randomBytes(size, 7);
    QVERIFY(writeBytes(source, content));
    TProgressLog log;

    // std::ref makes the copy call this log object, so the reports can be read afterwards.
    QCOMPARE(copyfilereplace(source, target, CopyRights::Program, std::ref(log)), 0);
    QCOMPARE(readBytes(target), content);
    QCOMPARE(log.done.size(), reports);
    if (reports == 0)
        return;
    // The last report covers the whole file, the total equals the size, and the counts never go
    // down.
    QCOMPARE(log.done.last(), qint64(size));
    QCOMPARE(log.total, qint64(size));
    QVERIFY(std::is_sorted(log.done.cbegin(), log.done.cend()));
}

void TestQorFileOps::copyReplaceFailureKeepsTarget_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<int>("expected");
    QTest::newRow("source missing") << "%T/missing.dll" << 2;
    QTest::newRow("source is a folder") << "%T/folder" << 5;
    QTest::newRow("source below a regular file") << "%T/local/db.dll/x" << 3;
}

void TestQorFileOps::copyReplaceFailureKeepsTarget()
{
    QFETCH(QString, source);
    QFETCH(int, expected);
    QTemporaryDir dir;
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/local")));
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/folder")));
    const QString target = dir.path() + QStringLiteral("/local/db.dll");
    QVERIFY(writeBytes(target, "old build"));
    // A failed copy leaves the old target's bytes and no stray file in its folder.
    QCOMPARE(copyfilereplace(expand(source, dir), target), expected);
    QCOMPARE(readBytes(target), QByteArray("old build"));
    QCOMPARE(
        entriesOf(dir.path() + QStringLiteral("/local")), QStringList { QStringLiteral("db.dll") });
    // A target in a missing folder returns 2, like a missing source.
    QCOMPARE(copyfilereplace(dir.path() + QStringLiteral("/local/db.dll"),
                 dir.path() + QStringLiteral("/nowhere/db.dll")),
        2);
}

void TestQorFileOps::copyReplaceKeepsAccessRights()
{
    const QString source = path(QStringLiteral("tool"));
    const QString target = path(QStringLiteral("tool-copy"));
    QVERIFY(writeBytes(source, "#!/bin/sh\n"));
    const auto rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
        | QFileDevice::ReadGroup | QFileDevice::ExeGroup;
    QVERIFY(QFile::setPermissions(source, rights));
    QCOMPARE(copyfilereplace(source, target), 0);
    // The User bits follow whoever runs the test, so they are masked out and only owner, group and
    // other bits are compared with the source's rights.
    QCOMPARE(QFile::permissions(target)
            & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
        rights);
}

void TestQorFileOps::blockCopyRefusesSameFile_data()
{
    QTest::addColumn<QString>("other");
    // Expected to be refused with -1 even where the file system treats the names in other letter
    // case as different files.
    QTest::newRow("same name in other letter case") << "%T/Same/DATA.TXT";
    QTest::newRow("same name") << "%T/same/data.txt";
    QTest::newRow("same file by another path") << "%T/same/../same/./data.txt";
    QTest::newRow("same file by a hard link") << "%T/same/link.txt";
}

void TestQorFileOps::blockCopyRefusesSameFile()
{
    QFETCH(QString, other);
    QTemporaryDir dir;
    const QString source = dir.path() + QStringLiteral("/same/data.txt");
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/same")));
    QVERIFY(writeBytes(source, "precious"));
    QVERIFY(QFile::link(source, dir.path() + QStringLiteral("/same/symlink.txt")));
    QProcess::execute(
        QStringLiteral("ln"), { source, dir.path() + QStringLiteral("/same/link.txt") });
    other = expand(other, dir);
    if (!QFileInfo::exists(other) && other.endsWith(QLatin1String("link.txt")))
        QSKIP("no hard links on this file system");

    // The copy and the move both refuse with -1, and the source keeps its bytes.
    QCOMPARE(copyfilebyblocks(source, other), -1);
    QCOMPARE(movefilebycopy(source, other), -1);
    QCOMPARE(readBytes(source), QByteArray("precious"));
    // A symbolic link to the source is refused as well.
    QCOMPARE(copyfilebyblocks(source, dir.path() + QStringLiteral("/same/symlink.txt")), -1);
    QCOMPARE(readBytes(source), QByteArray("precious"));
}

void TestQorFileOps::blockCopyErrors_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("message");
    QTest::newRow("source missing") << "%T/missing.txt"
                                    << "%T/out.txt" << 2 << "Copy file %T/missing.txt not reset";
    QTest::newRow("source is a folder") << "%T"
                                        << "%T/out.txt" << 5 << "Copy file %T not reset";
    QTest::newRow("target folder missing")
        << "%T/in.txt"
        << "%T/no/out.txt" << 2 << "Copy file %T/no/out.txt not reset";
    QTest::newRow("target is a folder") << "%T/in.txt"
                                        << "%T/sub" << 5 << "Copy file %T/sub not reset";
    QTest::newRow("full device") << "%T/in.txt"
                                 << "/dev/full" << 112 << "Copy file write error";
}

void TestQorFileOps::blockCopyErrors()
{
    QFETCH(QString, source);
    QFETCH(QString, target);
    QFETCH(int, expected);
    QFETCH(QString, message);
    QTemporaryDir dir;
    QVERIFY(writeBytes(dir.path() + QStringLiteral("/in.txt"), "data"));
    QVERIFY(QDir().mkpath(dir.path() + QStringLiteral("/sub")));
    target = expand(target, dir);
    if (target.startsWith(QLatin1String("/dev/")) && !QFileInfo::exists(target))
        QSKIP("no /dev/full on this machine to make a write fail");

    QCOMPARE(copyfilebyblocks(expand(source, dir), target), expected);
    QCOMPARE(QorCopyfileerrormess, expand(message, dir));
    // No out.txt may remain after any failure.
    QVERIFY(!QFileInfo::exists(dir.path() + QStringLiteral("/out.txt")));
    if (target.startsWith(QLatin1String("/dev/")))
        QVERIFY2(QFileInfo::exists(target), "a device is never removed as a half-written copy");

    // A stale message is planted to show that a successful copy clears it.
    QorCopyfileerrormess = QStringLiteral("stale");
    QCOMPARE(copyfilebyblocks(
                 dir.path() + QStringLiteral("/in.txt"), dir.path() + QStringLiteral("/ok.txt")),
        0);
    QCOMPARE(QorCopyfileerrormess, QString());
}

void TestQorFileOps::moveFailureKeepsSource()
{
    const QString source = path(QStringLiteral("download.tmp"));
    QVERIFY(writeBytes(source, "payload"));
    QCOMPARE(movefilebycopy(source, path(QStringLiteral("no/target.exe"))), 2);
    QCOMPARE(readBytes(source), QByteArray("payload"));
}

void TestQorFileOps::todaysFile_data()
{
    QTest::addColumn<int>("hoursFromNow"); // 0: no file at all
    QTest::addColumn<bool>("expected");
    // Times within 24 hours of now, before or after, count as today's file; 25 hours away does
    // not.
    QTest::newRow("written 23 hours ago") << -23 << true;
    QTest::newRow("written 25 hours ago") << -25 << false;
    QTest::newRow("dated 23 hours ahead") << 23 << true;
    QTest::newRow("dated 25 hours ahead") << 25 << false;
    QTest::newRow("dated a month ago") << -24 * 30 << false;
    QTest::newRow("missing file") << 0 << false;
}

void TestQorFileOps::todaysFile()
{
    QFETCH(int, hoursFromNow);
    QFETCH(bool, expected);
    const QString name = path(QStringLiteral("07.qorpost.log"));
    // The folder is shared across rows, so the previous row's file is removed first; a row with 0
    // leaves no file.
    QFile::remove(name);
    if (hoursFromNow != 0) {
        QVERIFY(writeBytes(name, "line\r\n"));
        QVERIFY(
            setModified(name, QDateTime::currentDateTime().addSecs(qint64(hoursFromNow) * 3600)));
    }
    QCOMPARE(IsTodaysFile(name), expected);
    // A folder is not counted as today's file.
    QVERIFY(!IsTodaysFile(pDir.path()));
}

QTEST_GUILESS_MAIN(TestQorFileOps)
#include "tst_qorfileops.moc"
