// The update component against a whole update site: the stand-in service behind nginx over
// HTTPS, builds signed by the real minisign tool. Newer builds are found, downloaded, verified and
// installed with the backups rotated; unsigned, tampered and foreign builds never replace the
// live one; reports and logs never hold the credentials.
#include "installer/update/newsoftware.h"
#include "installer/update/newsoftwareflow.h"
#include "updatesite.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

using namespace Kelmora;

namespace {

// Build times for published builds and local copies; NewBuild is the later one, and a check
// compares a local copy's time with the published one.
const QDateTime OldBuild(QDate(2026, 1, 5), QTime(8, 0));
const QDateTime NewBuild(QDate(2026, 12, 1), QTime(10, 30));

} // namespace

// The update site is started once for the whole case, while init gives every test and data row a
// fresh home, local folder, settings file and tnewsoftware, so nothing carries over between them.
class TestNewSoftware : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void requestTexts_data();
    void requestTexts();
    void checkListsOnlyNewerLocalPrograms_data();
    void checkListsOnlyNewerLocalPrograms();
    void checkOfAProgramList();
    void checkFaultGoesOnWithTheNext();
    void newerBuildInstalledWithBackups();
    void refusedBuildsLeaveTheLiveOne_data();
    void refusedBuildsLeaveTheLiveOne();
    void missingBuildDownloadsNothing();
    void reportsNeverHoldTheCredentials();
    void launchInstallerStartsOnlyAVerifiedUpdater_data();
    void launchInstallerStartsOnlyAVerifiedUpdater();

private:
    QString local(const QString &name = QString()) const { return pLocal + name; }
    tnewsoftware &news();
    QString logs() const;

    QTemporaryDir pSiteDir;
    std::unique_ptr<TUpdateSite> pSite;
    std::unique_ptr<QTemporaryDir> pDir;
    std::unique_ptr<tnewsoftware> pNews;
    QStringList pWarnings;
    QString pLocal;
    // Given to each check and install call for its status text; the tests expect it to be blank
    // once a call returns.
    QLabel pLabel;
};

void TestNewSoftware::initTestCase()
{
    // When a tool the site needs is missing, every test of the case is skipped rather than failed.
    if (const QString why = TUpdateSite::missingTools(); !why.isEmpty())
        QSKIP(qPrintable(why));
    pSite = std::make_unique<TUpdateSite>(pSiteDir.path());
    QString error;
    QVERIFY2(pSite->start(error), qPrintable(error));
    // Set before the settings are first read on the next lines, and kept for the whole case.
    qputenv("ALLUSERSPROFILE", QFile::encodeName(pSite->allusers()));
    QString trusted;
    QVERIFY2(TWebUpdate::prepare(TUpdateSettings::read(), trusted), qPrintable(trusted));
}

void TestNewSoftware::init()
{
    // A new folder per test: HOME and the documents folder point into it, so the user's report log
    // of each test starts empty.
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
    qputenv("HOME", QFile::encodeName(pDir->path()));
    qputenv("XDG_DOCUMENTS_DIR", QFile::encodeName(pDir->filePath(QStringLiteral("Documents"))));
    // pLocal ends in a slash, so local(name) is a plain concatenation; its files subfolder is
    // where logs() reads the shared report log.
    pLocal = pDir->filePath(QStringLiteral("local")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(pLocal + QStringLiteral("files")));
    // Rewritten for each test with the current HTTPS port and without the extra lines a
    // refusedBuildsLeaveTheLiveOne row passes, so a SigningKey from one row never reaches the
    // next.
    pSite->writesettings(QStringLiteral("localhost:") + QString::number(pSite->nginx().httpsPort()));
    // Dropped so that the next news() call builds a tnewsoftware that reads the settings just
    // written.
    pNews.reset();
    pWarnings.clear();
}

tnewsoftware &TestNewSoftware::news()
{
    // Created on first use, so a test may rewrite the settings before its first call; the callback
    // collects every warning in pWarnings for the test to inspect.
    if (!pNews)
        pNews = std::make_unique<tnewsoftware>(
            TUpdateSettings::read(), [this](const QString &message) { pWarnings.append(message); });
    return *pNews;
}

// Both report logs: the user's and the shared one.
QString TestNewSoftware::logs() const
{
    return QString::fromUtf8(readall(pDir->filePath(QStringLiteral("Documents/Corvane/QorInstaller.log")))
        + readall(local(QStringLiteral("files/logs/QorInstaller.log"))));
}

void TestNewSoftware::requestTexts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("encoded");
    QTest::addColumn<QString>("base64");
    // Separators, the backslash and even the dot are escaped (= as %3D, & as %26, the backslash as
    // %5C, the dot as %2E) while letters and digits pass; the Base64 forms carry no trailing =
    // padding.
    QTest::newRow("separators") << QStringLiteral("KRV=161226&Folder=a\\b.exe")
                                << QStringLiteral("KRV%3D161226%26Folder%3Da%5Cb%2Eexe")
                                << QStringLiteral("S1JWPTE2MTIyNiZGb2xkZXI9YVxiLmV4ZQ");
    // A blank becomes %20, and ä, code 0xE4, stays a single byte, %E4, because it is below 256.
    QTest::newRow("blank and umlaut") << QStringLiteral("a bä")
                                      << QStringLiteral("a%20b%E4") << QStringLiteral("YSBi5A");
    // Above 255 a character gives two bytes, high first.
    QTest::newRow("euro sign") << QStringLiteral("\u20AC") << QStringLiteral("%20%AC")
                               << QStringLiteral("IKw");
}

void TestNewSoftware::requestTexts()
{
    QFETCH(QString, text);
    QFETCH(QString, encoded);
    QFETCH(QString, base64);
    QCOMPARE(encoderequest(text), encoded);
    QCOMPARE(base64body(text), base64);
    // The request code does not depend on the row: the four characters of the prefix plus six
    // after it make ten.
    QVERIFY(requestcode().startsWith(QLatin1String("KRV=")));
    QCOMPARE(requestcode().size(), 10);
}

void TestNewSoftware::checkListsOnlyNewerLocalPrograms_data()
{
    QTest::addColumn<QDateTime>("localTime"); // invalid: no local copy
    QTest::addColumn<bool>("listed");
    // Only a local copy strictly older than the published build is listed; an equal time already
    // counts as current.
    QTest::newRow("older local copy") << OldBuild << true;
    QTest::newRow("same build") << NewBuild << false;
    QTest::newRow("newer local copy") << NewBuild.addDays(1) << false;
    QTest::newRow("no local copy") << QDateTime() << false;
}

void TestNewSoftware::checkListsOnlyNewerLocalPrograms()
{
    QFETCH(QDateTime, localTime);
    QFETCH(bool, listed);
    QVERIFY(pSite->publish(QStringLiteral("Kelmora.exe"), "web build", NewBuild));
    if (localTime.isValid())
        QVERIFY(writeat(local(QStringLiteral("Kelmora.exe")), "local build", localTime));
    QCOMPARE(news().checknewsoftware(local(QStringLiteral("Kelmora.exe")), QString(), pLabel), listed);
    QCOMPARE(news().toinstalllist.size(), listed ? 1 : 0);
    if (listed)
        QVERIFY(news().toinstalllist.first().startsWith(QLatin1String("Kelmora.exe=")));
    QCOMPARE(news().errorstr, QString());
    QCOMPARE(pLabel.text(), QString());
}

void TestNewSoftware::checkOfAProgramList()
{
    // The library is published with the older time and kept locally with the newer one, the
    // reverse of the program, so only the program qualifies.
    QVERIFY(pSite->publish(QStringLiteral("Kelmora.exe"), "web build", NewBuild));
    QVERIFY(pSite->publish(QStringLiteral("dbxmys.dll"), "web library", OldBuild));
    QVERIFY(writeat(local(QStringLiteral("Kelmora.exe")), "local", OldBuild));
    QVERIFY(writeat(local(QStringLiteral("dbxmys.dll")), "local", NewBuild));
    // The program list uses CRLF line ends and names NotThere.exe, which has no local copy and is
    // not published; it must be passed over without a failure.
    QVERIFY(writeat(local(QStringLiteral("suite.progstxt")),
        "Kelmora.exe\r\ndbxmys.dll\r\nNotThere.exe\r\n", NewBuild));
    TWebUpdate update(news(), local(), QString());
    // Only the list file found in the folder comes back: neither the passed name nor the programs
    // that the list names appear among the paths.
    const QStringList paths = TWebUpdate::checkpaths(local(), { QStringLiteral("ignored.exe") });
    QCOMPARE(paths, QStringList { local(QStringLiteral("suite.progstxt")) });
    const QStringList newer = update.check(paths, pLabel);
    QCOMPARE(newer.size(), 1);
    QVERIFY(newer.first().startsWith(QLatin1String("Kelmora.exe=")));
    QCOMPARE(update.Failures, QStringList());
}

void TestNewSoftware::checkFaultGoesOnWithTheNext()
{
    QVERIFY(pSite->publish(QStringLiteral("Kelmora.exe"), "web build", NewBuild));
    QVERIFY(writeat(local(QStringLiteral("Kelmora.exe")), "local", OldBuild));
    QVERIFY(writeat(local(QStringLiteral("Broken.exe")), "local", OldBuild));
    // Broken.exe comes first in the list and exists locally but is never published, so its fault
    // occurs before the other program is checked; this list ends its lines with LF only.
    QVERIFY(writeat(local(QStringLiteral("both.progstxt")), "Broken.exe\nKelmora.exe\n", OldBuild));
    // The check still returns true and lists the published program, while errorstr holds the
    // Broken.exe fault.
    QVERIFY(news().checknewsoftware(local(QStringLiteral("both.progstxt")), QString(), pLabel));
    QVERIFY2(news().errorstr.startsWith(QLatin1String("Error:")), qPrintable(news().errorstr));
    QCOMPARE(news().toinstalllist.size(), 1);
}

void TestNewSoftware::newerBuildInstalledWithBackups()
{
    QVERIFY(pSite->publish(QStringLiteral("Kelmora.exe"), "build of December", NewBuild));
    QVERIFY(writeat(local(QStringLiteral("Kelmora.exe")), "build of January", OldBuild));
    // A backup from an earlier run already sits in slot X01, so the install must shift it on
    // rather than overwrite it.
    QVERIFY(writeat(local(QStringLiteral("Kelmora.exe.X01")), "build of 2025", OldBuild.addYears(-1)));
    QProgressBar bar;
    news().AProgressbar = &bar;
    TWebUpdate update(news(), local(), QString());
    const QStringList newer = update.check({ local(QStringLiteral("Kelmora.exe")) }, pLabel);
    QVERIFY(update.install(newer, pLabel));
    // The installed entry names the program followed by the build time in parentheses, day before
    // month, with seconds.
    QCOMPARE(update.Installed, QStringList { QStringLiteral("Kelmora.exe (01/12/2026 10:30:00)") });
    QCOMPARE(readall(local(QStringLiteral("Kelmora.exe"))), QByteArray("build of December"));
    // Rotation traced: the old X01 moved to X02, the replaced live build moved to X01, and the
    // download became the live file.
    QCOMPARE(readall(local(QStringLiteral("Kelmora.exe.X01"))), QByteArray("build of January"));
    QCOMPARE(readall(local(QStringLiteral("Kelmora.exe.X02"))), QByteArray("build of 2025"));
    QVERIFY(QFileInfo(local(QStringLiteral("Kelmora.exe"))).isExecutable());
    // The signature stays beside the build, and nothing is left in the download folder.
    QCOMPARE(readall(local(QStringLiteral("Kelmora.exe.minisig"))),
        readall(pSite->builds() + QStringLiteral("/Kelmora.exe.minisig")));
    QCOMPARE(QDir(local(QStringLiteral("new"))).entryList(QDir::Files), QStringList());
    QVERIFY(logs().contains(QLatin1String("Updated Kelmora.exe")));
    QCOMPARE(pWarnings, QStringList());
    // Now current: the next check finds nothing.
    QVERIFY(!news().checknewsoftware(local(QStringLiteral("Kelmora.exe")), QString(), pLabel));
}

void TestNewSoftware::refusedBuildsLeaveTheLiveOne_data()
{
    QTest::addColumn<QString>("signer"); // empty: not signed
    QTest::addColumn<bool>("tamper"); // the build changed after signing
    QTest::addColumn<QString>("key"); // the trusted key setting; "site": the site's
    QTest::addColumn<QString>("reason"); // in the warning
    QTest::newRow("not signed") << QString() << false << "site" << "signature";
    QTest::newRow("another key") << "other" << false << "site" << "another key";
    QTest::newRow("changed after signing") << "site" << true << "site" << "does not match";
    // An empty key writes SigningKey= with no value, so even a build signed by the site has
    // nothing to be checked against.
    QTest::newRow("no key configured") << "site" << false << "" << "key";
}

void TestNewSoftware::refusedBuildsLeaveTheLiveOne()
{
    QFETCH(QString, signer);
    QFETCH(bool, tamper);
    QFETCH(QString, key);
    QFETCH(QString, reason);
    QVERIFY(pSite->publish(QStringLiteral("Kelmora.exe"), "build of December", NewBuild, signer));
    if (tamper)
        QVERIFY(writeat(pSite->builds() + QStringLiteral("/Kelmora.exe"), "build of Mallory", NewBuild));
    // Must come before news() is first called below, since the tnewsoftware reads the settings
    // when it is made; 'site' selects the public key read from site.pub.
    pSite->writesettings(QStringLiteral("localhost:") + QString::number(pSite->nginx().httpsPort()),
        { QStringLiteral("SigningKey=") + (key.isEmpty() ? QString() : pSite->publickey(key + QStringLiteral(".pub"))) });
    QVERIFY(writeat(local(QStringLiteral("Kelmora.exe")), "build of January", OldBuild));
    QVERIFY(writeat(local(QStringLiteral("Kelmora.exe.X01")), "build of 2025", OldBuild.addYears(-1)));

    TWebUpdate update(news(), local(), QString());
    const QStringList newer = update.check({ local(QStringLiteral("Kelmora.exe")) }, pLabel);
    // The check still lists the build, so the refusal comes from install.
    QCOMPARE(newer.size(), 1);
    QVERIFY(!update.install(newer, pLabel));
    QCOMPARE(update.Installed, QStringList());
    QCOMPARE(readall(local(QStringLiteral("Kelmora.exe"))), QByteArray("build of January"));
    QCOMPARE(readall(local(QStringLiteral("Kelmora.exe.X01"))), QByteArray("build of 2025"));
    // No X02 shows that the backups were not rotated, so nothing was moved before the build was
    // refused.
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("Kelmora.exe.X02"))));
    QCOMPARE(update.Failures.size(), 1);
    QVERIFY2(update.Failures.first().contains(reason, Qt::CaseInsensitive),
        qPrintable(update.Failures.first()));
    QVERIFY(!pWarnings.isEmpty());
}

void TestNewSoftware::missingBuildDownloadsNothing()
{
    QFile::remove(pSite->builds() + QStringLiteral("/Gone.exe"));
    QVERIFY(!news().getnewsoftware(local(QStringLiteral("new")), QStringLiteral("Gone.exe"),
        QString(), QString(), QString()));
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("new/Gone.exe"))));
    QVERIFY(news().errorstr.contains(QLatin1String("Gone.exe")));
    // Installing a name that was never downloaded still returns true, but it creates no live file.
    QVERIFY(news().installnewsoftware(local(QStringLiteral("new")), local(), QStringLiteral("Gone.exe"),
        QString(), QString(), QString()));
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("Gone.exe"))));
}

void TestNewSoftware::reportsNeverHoldTheCredentials()
{
    QFile::remove(pSite->outbox());
    QVERIFY(pSite->publish(QStringLiteral("Kelmora.exe"), "build of December", NewBuild));
    QVERIFY(writeat(local(QStringLiteral("Kelmora.exe")), "build of January", OldBuild));
    TWebUpdate update(news(), local(), QStringLiteral("it@office.example"));
    const QStringList newer = update.check({ local(QStringLiteral("Kelmora.exe")) }, pLabel);
    QVERIFY(update.install(newer, pLabel));
    // A direct download with a report address and a text whose lines are separated by a vertical
    // bar; it adds the download mail to the outbox.
    QVERIFY(news().getnewsoftware(local(QStringLiteral("new")), QStringLiteral("Kelmora.exe"),
        QString(), QStringLiteral("it@office.example"), QStringLiteral("line one|line two")));

    const QString outbox = QString::fromUtf8(readall(pSite->outbox()));
    QVERIFY2(outbox.contains(QLatin1String("Subject=Software Installation")), qPrintable(outbox));
    QVERIFY(outbox.contains(QLatin1String("The following was updated Kelmora.exe")));
    QVERIFY(outbox.contains(QLatin1String("Subject=Software Download")));
    const QString logged = logs();
    QVERIFY(logged.contains(QLatin1String("Email=it@office.example")));
    QVERIFY(logged.contains(QLatin1String("Result=")));
    // The outbox, both report logs and the service's own log are searched for the request code
    // prefix and for user and password fields.
    for (const QString &text : { outbox, logged,
             QString::fromUtf8(readall(pSite->serviceLog())) }) {
        for (const char *secret : { "KRV=", "user=", "password=" })
            QVERIFY2(!text.contains(QLatin1String(secret)), secret);
    }
}

void TestNewSoftware::launchInstallerStartsOnlyAVerifiedUpdater_data()
{
    QTest::addColumn<QString>("signer"); // empty: not signed
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("warning");
    QTest::newRow("signed by the site: only the helper may start it")
        << "site" << true << "the helper that asks for them is not installed";
    QTest::newRow("not signed") << "" << false << "signature";
    QTest::newRow("signed by another key") << "other" << false << "key";
}

// Without a local updater, none is asked about: it is downloaded, verified and installed. It runs
// with administrator rights, so only the privileged helper starts it, from a copy it verified
// itself; this process never starts it, also when it is root.
void TestNewSoftware::launchInstallerStartsOnlyAVerifiedUpdater()
{
    QFETCH(QString, signer);
    QFETCH(bool, installed);
    QFETCH(QString, warning);
    const QByteArray updater = "#!/bin/sh\nprintf '%s\\n' \"$@\" >\"$(dirname \"$0\")/started.txt\"\n";
    QVERIFY(pSite->publish(tnewsoftware::updatername(), updater, NewBuild, signer));
    const QString program = local(QStringLiteral("Kelmora.exe"));
    QVERIFY(writeat(program, "build of January", OldBuild));
    news().LaunchInstaller(program, pLabel);
    // Only a build signed with the site's key is installed; both refused rows leave no updater
    // file.
    QCOMPARE(QFileInfo::exists(local(tnewsoftware::updatername())), installed);
    // Half a second gives a wrongly started updater time to write started.txt before the check
    // below.
    QTest::qWait(500);
    QVERIFY(!QFileInfo::exists(local(QStringLiteral("started.txt"))));
    QVERIFY2(pWarnings.join(QLatin1Char('\n')).contains(warning), qPrintable(pWarnings.join(QLatin1Char('\n'))));
    QCOMPARE(pLabel.text(), QString());
}

QTEST_MAIN(TestNewSoftware)
#include "tst_newsoftware.moc"
