// The unattended web update as IT scripts run it: the built installer started with WEBUPDATE= and
// LOCAL=, without a display, against a whole update site. It prints what it did and ends with the
// installer's exit codes.
#include "updatesite.h"

#include <QTemporaryDir>
#include <QtTest>

namespace {

const QDateTime OldBuild(QDate(2026, 1, 5), QTime(8, 0));
const QDateTime NewBuild(QDate(2026, 12, 1), QTime(10, 30));

struct TRun {
    int exitCode = -1;
    QString out;
    QString err;
};

} // namespace

class TestWebUpdateJob : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void job_data();
    void job();
    void missingLocalFolder();

private:
    TRun run(const QStringList &words, const QString &home);

    QTemporaryDir pSiteDir;
    std::unique_ptr<TUpdateSite> pSite;
};

void TestWebUpdateJob::initTestCase()
{
    if (const QString why = TUpdateSite::missingTools(); !why.isEmpty())
        QSKIP(qPrintable(why));
    pSite = std::make_unique<TUpdateSite>(pSiteDir.path());
    QString error;
    QVERIFY2(pSite->start(error), qPrintable(error));
}

// A scheduled task has no display: the job must not need one.
TRun TestWebUpdateJob::run(const QStringList &words, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM" })
        environment.remove(QLatin1String(name));
    environment.insert(QStringLiteral("ALLUSERSPROFILE"), pSite->allusers());
    environment.insert(QStringLiteral("HOME"), home);
    environment.insert(QStringLiteral("XDG_DOCUMENTS_DIR"), home + QStringLiteral("/Documents"));
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(KELMORA_INSTALLER), words);
    TRun result;
    if (!process.waitForFinished(120000)) {
        process.kill();
        process.waitForFinished();
        result.err = QStringLiteral("the job did not end");
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

void TestWebUpdateJob::job_data()
{
    QTest::addColumn<QString>("what"); // WEBUPDATE=
    QTest::addColumn<QString>("signer"); // of the site's build; empty: not signed
    QTest::addColumn<QDateTime>("localTime"); // of the local Kelmora.exe
    QTest::addColumn<QString>("host"); // empty: the site's
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said"); // in the output, or the error output when failing
    QTest::addColumn<bool>("installed");

    QTest::newRow("newer build") << "Kelmora.exe" << "site" << OldBuild << "" << 0
                                 << "Installed Kelmora.exe (01/12/2026 10:30:00)" << true;
    QTest::newRow("newer build named in a list")
        << "suite.progstxt" << "site" << OldBuild << "" << 0 << "Installed Kelmora.exe" << true;
    QTest::newRow("nothing newer") << "Kelmora.exe" << "site" << NewBuild.addDays(1) << "" << 0
                                   << "Nothing newer on the web site" << false;
    QTest::newRow("unsigned build") << "Kelmora.exe" << "" << OldBuild << "" << 1 << "signature"
                                    << false;
    QTest::newRow("foreign signature") << "Kelmora.exe" << "other" << OldBuild << "" << 1
                                       << "another key" << false;
    QTest::newRow("service unreachable") << "Kelmora.exe" << "site" << OldBuild << "localhost:1"
                                         << 1 << "Error:" << false;
    QTest::newRow("not a file name") << "../Kelmora.exe" << "site" << OldBuild << "" << 2
                                     << "Not a program file name" << false;
}

void TestWebUpdateJob::job()
{
    QFETCH(QString, what);
    QFETCH(QString, signer);
    QFETCH(QDateTime, localTime);
    QFETCH(QString, host);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QFETCH(bool, installed);

    QTemporaryDir dir;
    const QString local = dir.filePath(QStringLiteral("local")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(local + QStringLiteral("files")));
    QVERIFY(pSite->publish(QStringLiteral("Kelmora.exe"), "build of December", NewBuild, signer));
    QVERIFY(writeat(local + QStringLiteral("Kelmora.exe"), "build of January", localTime));
    QVERIFY(writeat(local + QStringLiteral("suite.progstxt"), "Kelmora.exe\n", OldBuild));
    pSite->writesettings(host.isEmpty()
            ? QStringLiteral("localhost:") + QString::number(pSite->nginx().httpsPort())
            : host);

    const TRun done = run({ QStringLiteral("WEBUPDATE=") + what, QStringLiteral("LOCAL=") + local },
        dir.path());
    QVERIFY2(done.exitCode == exitCode, qPrintable(done.out + done.err));
    QVERIFY2((exitCode == 0 ? done.out : done.err).contains(said), qPrintable(done.out + done.err));
    QCOMPARE(readall(local + QStringLiteral("Kelmora.exe")),
        installed ? QByteArray("build of December") : QByteArray("build of January"));
    QCOMPARE(QFileInfo::exists(local + QStringLiteral("Kelmora.exe.X01")), installed);
}

void TestWebUpdateJob::missingLocalFolder()
{
    QTemporaryDir dir;
    const TRun done = run({ QStringLiteral("WEBUPDATE=Kelmora.exe"),
                              QStringLiteral("LOCAL=") + dir.filePath(QStringLiteral("gone")) },
        dir.path());
    QCOMPARE(done.exitCode, 3);
    QVERIFY2(done.err.contains(QLatin1String("Missing local folder")), qPrintable(done.err));
}

QTEST_GUILESS_MAIN(TestWebUpdateJob)
#include "tst_webupdatejob.moc"
