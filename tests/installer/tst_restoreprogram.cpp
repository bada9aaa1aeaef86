// Rolling a program back to a backup, and the hold file that keeps the launcher from undoing it.
#include "common/hold/programhold.h"
#include "installer/install/programinstall.h"
#include "installfixtures.h"

#include <QLockFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace InstallFixtures;
using Kelmora::TRestoreResult;

// Registering these types lets QTest::addColumn and QFETCH carry a list of backup numbers and an
// expected result as column values.
Q_DECLARE_METATYPE(QList<int>)
Q_DECLARE_METATYPE(TRestoreResult)

namespace {

// Splits on single spaces, so "01=v1 02=v2" gives two entries. An empty text gives one empty
// entry, not an empty list.
QStringList words(const char *text)
{
    return QString::fromLatin1(text).split(QLatin1Char(' '));
}

} // namespace

// Each test builds its own files in one temporary folder, calls the install functions on it, and
// checks the live program, the numbered backups and the hold file afterwards.
class TestRestoreProgram : public QObject
{
    Q_OBJECT

private:
    // One folder serves every test in the object. cleanup empties it rather than deleting it, so
    // each test and each data row starts with no files.
    QTemporaryDir pDir;
    // File names are appended to this path directly, as in local() + "Kelmora.exe".
    QString local() const { return slash(pDir.path()); }

    // The live build "v0" and backups 01..05 holding "v1".."v5", each older than the one before.
    void makebackups()
    {
        QVERIFY(writeprogram(local() + QStringLiteral("Kelmora.exe"), "v0", 100));
        for (int k = 1; k <= 5; ++k) {
            // Backup k holds the two bytes "v" plus k, so listsNewestFirst can expect a size of 2
            // for backup 01.
            QVERIFY(writeprogram(Kelmora::backupname(local(), QStringLiteral("Kelmora.exe"), k),
                QByteArray("v") + QByteArray::number(k), 100 + 1000 * k));
        }
    }

private Q_SLOTS:
    // Runs before every test, so a folder that could not be created stops each test at once
    // instead of failing later on file writes.
    void init() { QVERIFY(pDir.isValid()); }
    void cleanup()
    {
        // Removing every file keeps one row's backups and hold file from leaking into the next
        // row, which runs makebackups again.
        for (const QString &name : allnames(pDir.path()))
            QFile::remove(local() + name);
    }

    void restore_data()
    {
        QTest::addColumn<QList<int>>("numbers");
        QTest::addColumn<TRestoreResult>("result");
        QTest::addColumn<QByteArray>("live");
        QTest::addColumn<QStringList>("kept");
        QTest::addColumn<bool>("held");
        // Expected backup listing whenever a restore is turned down: the five backups keep the
        // contents makebackups gave them.
        const QStringList untouched = words("01=v1 02=v2 03=v3 04=v4 05=v5");
        // The chosen backup and the live build trade places. Live becomes v1, backup 01 now holds
        // the replaced v0, the others stay, and a hold is written.
        QTest::newRow("restore 01") << QList<int> { 1 } << TRestoreResult::Restored
                                    << QByteArray("v1")
                                    << words("01=v0 02=v2 03=v3 04=v4 05=v5")
                                    << true;
        // Restoring the oldest shifts the rest. The old live v0 becomes 01, each older backup
        // moves up one number, and v5 leaves the list because it is now live.
        QTest::newRow("restore 05") << QList<int> { 5 } << TRestoreResult::Restored
                                    << QByteArray("v5")
                                    << words("01=v0 02=v1 03=v2 04=v3 05=v4")
                                    << true;
        // Restoring 3 makes live v3 with 01=v0 02=v1 03=v2. Restoring 1 then swaps v3 and v0 back,
        // giving live v0, 01=v3, and 04 and 05 untouched.
        QTest::newRow("restore twice undoes the first")
            << QList<int> { 3, 1 } << TRestoreResult::Restored << QByteArray("v0")
            << words("01=v3 02=v1 03=v2 04=v4 05=v5") << true;
        // Only backups 1 to 5 exist, so number 7 is looked up and not found. Nothing moves and no
        // hold is written.
        QTest::newRow("missing backup") << QList<int> { 7 } << TRestoreResult::NoBackup
                                        << QByteArray("v0") << untouched << false;
        // Unlike 7, this number is turned down as Refused rather than reported as NoBackup.
        QTest::newRow("number 11") << QList<int> { 11 } << TRestoreResult::Refused
                                   << QByteArray("v0") << untouched << false;
        QTest::newRow("number 0") << QList<int> { 0 } << TRestoreResult::Refused
                                  << QByteArray("v0") << untouched << false;
    }

    // Runs each listed restore in turn, then checks the result of the last one only, along with
    // the live file, the backups, the hold, and that no partial copy is left behind.
    void restore()
    {
        QFETCH(QList<int>, numbers);
        QFETCH(TRestoreResult, result);
        QFETCH(QByteArray, live);
        QFETCH(QStringList, kept);
        QFETCH(bool, held);
        makebackups();
        // Taken before any restore. This is the time of the build the first restore replaces, and
        // the hold is expected to name it.
        const QDateTime replaced = QFileInfo(local() + QStringLiteral("Kelmora.exe")).lastModified();
        // Overwritten by every call. Failed only remains if the numbers list is empty.
        TRestoreResult last = TRestoreResult::Failed;
        QString message;
        for (int number : numbers)
            last = Kelmora::restoreprogram(local(), QStringLiteral("Kelmora.exe"), number, message);
        QCOMPARE(last, result);
        // A message is expected exactly when the restore did not succeed. A successful restore
        // must leave it empty.
        QCOMPARE(message.isEmpty(), result == TRestoreResult::Restored);
        QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), live);
        QCOMPARE(backups(pDir.path(), QStringLiteral("Kelmora.exe")), kept);
        QList<Kelmora::THold> holds;
        QString error;
        // Must succeed even in the rows where no hold was written.
        QVERIFY(Kelmora::readholds(local(), holds, error));
        // The different case of the name here means the hold is expected to be found without
        // regard to case.
        const QDateTime from = Kelmora::heldfrom(holds, QStringLiteral("kelmora.EXE"));
        QCOMPARE(from.isValid(), held);
        // Held against the build the first restore replaced, the one the server still has.
        if (held && numbers.size() == 1)
            QCOMPARE(from, replaced);
        // Joins all file names, so a leftover file with ".partial" anywhere in its name fails
        // every row.
        QVERIFY(!allnames(pDir.path()).join(QLatin1Char(' ')).contains(QLatin1String(".partial")));
    }

    void refusesNamesOutsideTheFolder_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("parent") << QStringLiteral("../Kelmora.exe");
        QTest::newRow("subfolder") << QStringLiteral("sub/Kelmora.exe");
        QTest::newRow("backslash") << QStringLiteral("sub\\Kelmora.exe");
        // An empty name is refused just like the names that reach outside the folder.
        QTest::newRow("empty") << QString();
    }

    void refusesNamesOutsideTheFolder()
    {
        QFETCH(QString, name);
        QString message;
        // Backup number 1 would be valid, so the refusal here comes from the name alone.
        QCOMPARE(Kelmora::restoreprogram(local(), name, 1, message), TRestoreResult::Refused);
        QVERIFY(message.contains(QLatin1String("Not a program file name")));
    }

    // Another installer holds the folder: the restore waits for it and only then touches files.
    void waitsForTheLock()
    {
        makebackups();
        // The same lock file an installer takes in this folder, held here to stand for another
        // installer at work.
        QLockFile other(local() + QStringLiteral(".KelmoraInstaller.lock"));
        // A timeout of 0 takes the lock without waiting. Failing here means something already
        // holds it.
        QVERIFY(other.tryLock(0));
        QByteArray liveWhileLocked;
        // The timer only fires if this thread's events run while restoreprogram waits. The lambda
        // records the live file while the lock is still held, then releases the lock.
        QTimer::singleShot(800, this, [&] {
            liveWhileLocked = readfile(local() + QStringLiteral("Kelmora.exe"));
            other.unlock();
        });
        QString message;
        QCOMPARE(Kelmora::restoreprogram(local(), QStringLiteral("Kelmora.exe"), 2, message),
            TRestoreResult::Restored);
        // Still v0 while the lock was held shows the restore did not touch the live file before it
        // got the lock.
        QCOMPARE(liveWhileLocked, QByteArray("v0"));
        QCOMPARE(readfile(local() + QStringLiteral("Kelmora.exe")), QByteArray("v2"));
    }

    void listsNewestFirst()
    {
        makebackups();
        // Five backups were made, numbered 1 to 5. Number 1 is expected first, with the latest
        // modification time.
        const QList<Kelmora::TBackup> found = Kelmora::listbackups(local(), QStringLiteral("Kelmora.exe"));
        QCOMPARE(found.size(), 5);
        QCOMPARE(found.first().number, 1);
        // Backup 01 holds "v1", which is two bytes.
        QCOMPARE(found.first().size, qint64(2));
        QVERIFY(found.first().modified > found.last().modified);
    }

    // An install by hand means that build is wanted: the hold goes with it.
    void installEndsTheHold()
    {
        // Stands for the server folder, holding a newer build v9 to install over the restored one.
        QTemporaryDir server;
        makebackups();
        QVERIFY(writeprogram(slash(server.path()) + QStringLiteral("Kelmora.exe"), "v9", 10));
        QString message;
        QCOMPARE(Kelmora::restoreprogram(local(), QStringLiteral("Kelmora.exe"), 1, message),
            TRestoreResult::Restored);
        // The restore wrote a hold file, so the check after the install shows the install removed
        // it.
        QVERIFY(QFileInfo::exists(Kelmora::holdfilename(local())));
        QVERIFY(Kelmora::installprogram(server.path(), local(), QStringLiteral("Kelmora.exe"), message));
        QVERIFY(!QFileInfo::exists(Kelmora::holdfilename(local())));
    }

    void parsesHoldFiles_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("count");
        // Comment lines starting with '#' are skipped, and a UTC time with milliseconds is
        // accepted.
        QTest::newRow("written form") << QByteArray("# c\nKelmora.exe=2026-12-01T09:30:00.000Z\n") << true << 1;
        // CR LF line ends and blank lines are tolerated, and the milliseconds are optional.
        QTest::newRow("two programs, CR LF, blank line")
            << QByteArray("a.exe=2026-12-01T09:30:00Z\r\n\r\nb.dll=2026-01-01T00:00:00.000Z\r\n") << true << 2;
        // An empty file is valid and holds nothing.
        QTest::newRow("empty") << QByteArray() << true << 0;
        // A time without the trailing Z is rejected: hold times must be UTC.
        QTest::newRow("local time, not UTC") << QByteArray("a.exe=2026-12-01T09:30:00\n") << false << 0;
        QTest::newRow("no time") << QByteArray("a.exe=\n") << false << 0;
        QTest::newRow("no name") << QByteArray("=2026-12-01T09:30:00Z\n") << false << 0;
        // Names are checked as file names here too, so a path is rejected just as restoreprogram
        // rejects it.
        QTest::newRow("path as name") << QByteArray("../a.exe=2026-12-01T09:30:00Z\n") << false << 0;
        QTest::newRow("no equals sign") << QByteArray("a.exe 2026-12-01T09:30:00Z\n") << false << 0;
        QTest::newRow("not UTF-8") << QByteArray("a\xff.exe=2026-12-01T09:30:00Z\n") << false << 0;
        // One bad line rejects the whole file, and the good line before it is not kept either: the
        // count stays 0.
        QTest::newRow("good line then damage")
            << QByteArray("a.exe=2026-12-01T09:30:00Z\ngarbage\n") << false << 0;
        // A single long comment line, rejected for its size alone.
        QTest::newRow("too large") << QByteArray(70000, '#') << false << 0;
    }

    void parsesHoldFiles()
    {
        QFETCH(QByteArray, text);
        QFETCH(bool, valid);
        QFETCH(int, count);
        QList<Kelmora::THold> holds;
        QString error;
        QCOMPARE(Kelmora::parseholds(text, holds, error), valid);
        QCOMPARE(holds.size(), count);
        // An error text is expected exactly when parsing fails, and never alongside success.
        QCOMPARE(error.isEmpty(), valid);
    }

    // A damaged file must not block the repair: setting a hold replaces it.
    void damagedFileIsReplaced()
    {
        // The hold file holds text that parseholds rejects.
        QVERIFY(writefile(Kelmora::holdfilename(local()), "garbage"));
        QString error;
        const QDateTime when = QDateTime(QDate(2026, 5, 1), QTime(8, 0), Qt::UTC);
        // Succeeds despite the damaged file, because setting a hold writes a new file over it.
        QVERIFY(Kelmora::setheld(local(), QStringLiteral("a.exe"), when, error));
        QList<Kelmora::THold> holds;
        QVERIFY(Kelmora::readholds(local(), holds, error));
        // Looked up in upper case, so hold names match without regard to case.
        QCOMPARE(Kelmora::heldfrom(holds, QStringLiteral("A.EXE")), when);
        QVERIFY(Kelmora::clearheld(local(), QStringLiteral("a.exe"), error));
        // Clearing the only hold removes the file rather than leaving it empty.
        QVERIFY(!QFileInfo::exists(Kelmora::holdfilename(local())));
    }
};

// A QCoreApplication without a GUI still runs the event loop the QTimer in waitsForTheLock needs.
QTEST_GUILESS_MAIN(TestRestoreProgram)
#include "tst_restoreprogram.moc"
