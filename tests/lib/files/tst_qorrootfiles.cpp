// What a run as root takes from outside: the copy of a program from a share (no link, device or
// oversized file) and the machine's settings (root's alone, whatever the environment says).
#include "filefixtures.h"

#include "common/lib/platform/qormachine.h"
#include "common/lib/platform/qorplatformfiles.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace FileFixtures;
namespace Platform = QorLib::Platform;

// Each test function and each data row gets a fresh temporary folder from init, so the share file,
// the secret and the staged copy of one row never meet those of another.
class TestRootFiles : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void ordinaryFileCopy_data();
    void ordinaryFileCopy();
    void copyReportsProgress();
    void rootOnlySettings_data();
    void rootOnlySettings();
    void pinnedFolderOutweighsEnvironment();

private:
    QString path(const QString &name) const { return pDir->filePath(name); }
    // Replaced in init before each run; a replaced QTemporaryDir removes its folder with
    // everything made in it.
    std::unique_ptr<QTemporaryDir> pDir;
};

void TestRootFiles::init()
{
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
}

void TestRootFiles::ordinaryFileCopy_data()
{
    QTest::addColumn<QString>("source"); // how the source is made: file, link, fifo, folder, none, big
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("problem");
    QTest::newRow("ordinary file") << "file" << 0 << "";
    // The link points at a file holding root's secret, so a copy that followed links would hand
    // its content to the caller; the row expects a refusal and no staged file.
    QTest::newRow("link to a secret") << "link" << int(Platform::ErrAccessDenied) << "it is a link, not a program file";
    QTest::newRow("pipe") << "fifo" << int(Platform::ErrAccessDenied) << "it is not an ordinary file";
    QTest::newRow("folder") << "folder" << int(Platform::ErrAccessDenied) << "it is not an ordinary file";
    QTest::newRow("missing") << "none" << int(Platform::ErrFileNotFound) << "file not found";
    // One byte over the ceiling is enough: the source is (1 << 20) + 1 = 1048577 bytes against the
    // 1 << 20 = 1048576 passed at the copy.
    QTest::newRow("over the ceiling") << "big" << int(Platform::ErrFileTooLarge) << "it is larger than the 1 MiB an install takes";
}

void TestRootFiles::ordinaryFileCopy()
{
    QFETCH(QString, source);
    QFETCH(int, error);
    QFETCH(QString, problem);
    const QString from = path(QStringLiteral("share.exe"));
    const QString secret = path(QStringLiteral("secret"));
    // The secret is written for every row, though only the link row points at it.
    QVERIFY(writeBytes(secret, "root's secret"));
    if (source == QLatin1String("file"))
        QVERIFY(writeBytes(from, "build"));
    else if (source == QLatin1String("link"))
        QVERIFY(QFile::link(secret, from));
    else if (source == QLatin1String("fifo"))
        QCOMPARE(::mkfifo(QFile::encodeName(from).constData(), 0644), 0);
    else if (source == QLatin1String("folder"))
        QVERIFY(QDir().mkdir(from));
    else if (source == QLatin1String("big"))
        QVERIFY(writeBytes(from, QByteArray((1 << 20) + 1, 'x')));
    // The time carries 123 milliseconds, so the check on the copy proves the modification time is
    // kept to the millisecond, not only to the second.
    const QDateTime built(QDate(2026, 3, 1), QTime(9, 30, 15, 123));
    if (source == QLatin1String("file"))
        QVERIFY(setModified(from, built));

    const QString to = path(QStringLiteral(".staged"));
    QString said;
    // The third argument is the size ceiling; said receives the reason, which must match the row's
    // text exactly and stay empty on success.
    QCOMPARE(Platform::copyOrdinaryFile(from, to, 1 << 20, said), error);
    QCOMPARE(said, problem);
    // A refused copy must leave nothing at the destination.
    QCOMPARE(QFileInfo::exists(to), error == 0);
    if (error != 0)
        return;
    QCOMPARE(readBytes(to), QByteArray("build"));
    QCOMPARE(QFileInfo(to).lastModified(), built);
    // ReadUser and WriteUser describe the running user and are masked out, leaving the owner bits:
    // the copy must be readable and writable by its owner and nothing more, with no execute, group
    // or other bits.
    QCOMPARE(QFileInfo(to).permissions() & ~(QFile::ReadUser | QFile::WriteUser),
        QFile::ReadOwner | QFile::WriteOwner);
}

void TestRootFiles::copyReportsProgress()
{
    const QString from = path(QStringLiteral("big.exe"));
    QVERIFY(writeBytes(from, QByteArray(3 << 20, 'b')));
    QList<qint64> seen;
    QString said;
    QCOMPARE(Platform::copyOrdinaryFile(from, path(QStringLiteral("copy")), 4 << 20, said,
                 [&seen](qint64 done, qint64 total) {
                     // Every report gives the full 3 MiB source size as the total.
                     QCOMPARE(total, qint64(3 << 20));
                     seen.append(done);
                 }),
        0);
    // At least three reports show progress arrives during the copy, not only once it ends; the
    // last must equal the total.
    QVERIFY(seen.size() >= 3);
    QCOMPARE(seen.last(), qint64(3 << 20));
}

void TestRootFiles::rootOnlySettings_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("otherOwner");
    QTest::addColumn<QString>("problem"); // empty: trusted
    QTest::newRow("root's, 644") << 0644 << false << "";
    QTest::newRow("group may write") << 0664 << false << "may be changed by others than root";
    QTest::newRow("anyone may write") << 0666 << false << "may be changed by others than root";
    QTest::newRow("another user's") << 0644 << true << "does not belong to root";
}

void TestRootFiles::rootOnlySettings()
{
    QFETCH(int, mode);
    QFETCH(bool, otherOwner);
    QFETCH(QString, problem);
    // Without root the settings file belongs to the running user, so even the 0644 row could not
    // pass, and chown needs root as well.
    if (!Platform::isElevated())
        QSKIP("whose a file is needs root to set");
    const QString settings = path(QStringLiteral("Kelmora.ini"));
    QVERIFY(writeBytes(settings, "[Security]\r\nScrambleKey=x\r\n"));
    QCOMPARE(::chmod(QFile::encodeName(settings).constData(), mode_t(mode)), 0);
    if (otherOwner)
        QCOMPARE(::chown(QFile::encodeName(settings).constData(), 65534, 65534), 0);
    const QString said = Platform::rootOnlyProblem(settings);
    // Only the end of the message is matched, and on failure the whole message is printed.
    QVERIFY2(problem.isEmpty() ? said.isEmpty() : said.endsWith(problem), qPrintable(said));
    // A settings file that does not exist counts as no problem.
    QVERIFY(Platform::rootOnlyProblem(path(QStringLiteral("missing.ini"))).isEmpty());

    // Points the machine folder at the prepared file so rootTrustProblem judges it, then unsets
    // the variable at once so later tests do not see it; the verdict is compared only by whether
    // it is empty.
    qputenv("ALLUSERSPROFILE", QFile::encodeName(pDir->path()));
    const QString verdict = QorLib::Machine::rootTrustProblem();
    qunsetenv("ALLUSERSPROFILE");
    QCOMPARE(verdict.isEmpty(), problem.isEmpty());
}

// The helper fixes its folder first: the caller's ALLUSERSPROFILE must not choose its key.
void TestRootFiles::pinnedFolderOutweighsEnvironment()
{
    const QString machine = path(QStringLiteral("machine"));
    const QString caller = path(QStringLiteral("caller"));
    QVERIFY(QDir().mkpath(machine) && QDir().mkpath(caller));
    QVERIFY(writeBytes(machine + QStringLiteral("/Kelmora.ini"), "[Update]\r\nSigningKey=machine's\r\n"));
    QVERIFY(writeBytes(caller + QStringLiteral("/Kelmora.ini"), "[Update]\r\nSigningKey=caller's\r\n"));
    qputenv("ALLUSERSPROFILE", QFile::encodeName(caller));
    // Before pinning, the folder follows ALLUSERSPROFILE.
    QCOMPARE(QorLib::Machine::read(QorLib::Machine::SigningKey), QStringLiteral("caller's"));
    QorLib::Machine::pinFolder(machine);
    QCOMPARE(QorLib::Machine::read(QorLib::Machine::SigningKey), QStringLiteral("machine's"));
    // The pinned folder comes back with a trailing slash.
    QCOMPARE(QorLib::Machine::folder(), machine + QLatin1Char('/'));
    qunsetenv("ALLUSERSPROFILE");
}

QTEST_GUILESS_MAIN(TestRootFiles)
#include "tst_qorrootfiles.moc"
