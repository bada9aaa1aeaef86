// The authenticity check of downloaded programs against signatures made by the real minisign tool.
#include "common/crypto/qorsignature.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using QorLib::TSignatureCheck;

class TestSignature : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void checks_data();
    void checks();
    void keyAsFileOrLine();
    void buildRules_data();
    void buildRules();

private:
    QString path(const QString &name) const { return pDir.filePath(name); }
    bool minisign(const QStringList &arguments);
    bool makekeys(const QString &name);
    bool writefile(const QString &name, const QByteArray &bytes);
    QByteArray readfile(const QString &name) const;

    // Created with the test object and kept for the whole run, so files made in initTestCase stay
    // available to every test function and every data row.
    QTemporaryDir pDir;
    // Path of the minisign executable found on the search path; empty when there is none.
    QString pMinisign;
};

// Runs minisign in the temporary folder so that relative names resolve there, and closes its input
// so that it cannot wait on a prompt. True only for a normal exit with code 0 within 30 seconds.
bool TestSignature::minisign(const QStringList &arguments)
{
    QProcess process;
    process.setWorkingDirectory(pDir.path());
    process.start(pMinisign, arguments);
    process.closeWriteChannel();
    return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// Makes a key pair with no password (-W), writing name.pub and name.key into the temporary folder.
bool TestSignature::makekeys(const QString &name)
{
    return minisign({ QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-p"),
        name + QStringLiteral(".pub"), QStringLiteral("-s"), name + QStringLiteral(".key") });
}

bool TestSignature::writefile(const QString &name, const QByteArray &bytes)
{
    QFile file(path(name));
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray TestSignature::readfile(const QString &name) const
{
    QFile file(path(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A build signed by the site's key with minisign's default (prehashed) form, one signed in the
// legacy form, and a key pair of somebody else.
void TestSignature::initTestCase()
{
    // Without minisign on the path the whole test case is skipped, not failed.
    pMinisign = QStandardPaths::findExecutable(QStringLiteral("minisign"));
    if (pMinisign.isEmpty())
        QSKIP("minisign is not installed (Debian package minisign)");
    QVERIFY(makekeys(QStringLiteral("site")) && makekeys(QStringLiteral("other")));
    // The build is 3 << 20 = 3,145,728 bytes of 'k' followed by a short text, so a changed build
    // can differ in its last byte alone.
    QVERIFY(writefile(QStringLiteral("Kelmora.exe"), QByteArray(3 << 20, 'k') + "build 7"));
    // Signed with a chosen trusted comment and written under minisign's default name, which is the
    // build's name plus ".minisig".
    QVERIFY(minisign({ QStringLiteral("-S"), QStringLiteral("-s"), QStringLiteral("site.key"),
        QStringLiteral("-t"), QStringLiteral("Kelmora 7, 16 Dec 2026"), QStringLiteral("-m"),
        QStringLiteral("Kelmora.exe") }));
    // -l asks for the legacy form, written to legacy.minisig.
    QVERIFY(minisign({ QStringLiteral("-S"), QStringLiteral("-l"), QStringLiteral("-s"),
        QStringLiteral("site.key"), QStringLiteral("-x"), QStringLiteral("legacy.minisig"),
        QStringLiteral("-m"), QStringLiteral("Kelmora.exe") }));
    // Signs the same build with the other key, written to other.minisig.
    QVERIFY(minisign({ QStringLiteral("-S"), QStringLiteral("-s"), QStringLiteral("other.key"),
        QStringLiteral("-x"), QStringLiteral("other.minisig"), QStringLiteral("-m"),
        QStringLiteral("Kelmora.exe") }));
}

void TestSignature::checks_data()
{
    QTest::addColumn<QByteArray>("program"); // "" keeps the signed build
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QByteArray>("signatureText"); // "" keeps the file as minisign wrote it
    QTest::addColumn<QString>("key"); // the .pub file to trust; "" none
    QTest::addColumn<int>("expected");

    // In the last row the signatureText "comment" is not written as it stands; checks reads the
    // real signature and edits its trusted comment instead.
    const QString sig = QStringLiteral("Kelmora.exe.minisig");
    QTest::newRow("signed build") << QByteArray() << sig << QByteArray() << "site.pub"
                                  << int(TSignatureCheck::Good);
    QTest::newRow("no key configured") << QByteArray() << sig << QByteArray() << ""
                                       << int(TSignatureCheck::NoKey);
    QTest::newRow("signature missing") << QByteArray() << "none.minisig" << QByteArray()
                                       << "site.pub" << int(TSignatureCheck::NoSignature);
    // Same length as the signed build and different only in its last character.
    QTest::newRow("one byte changed") << QByteArray(3 << 20, 'k') + "build 8" << sig
                                      << QByteArray() << "site.pub"
                                      << int(TSignatureCheck::BadSignature);
    QTest::newRow("signed by another key") << QByteArray() << "other.minisig" << QByteArray()
                                           << "site.pub" << int(TSignatureCheck::OtherKey);
    // Signature and trusted key come from different pairs, which gives OtherKey whichever pair is
    // trusted.
    QTest::newRow("trusting the other key") << QByteArray() << sig << QByteArray() << "other.pub"
                                            << int(TSignatureCheck::OtherKey);
    // A legacy signature is refused as a bad signature file rather than checked.
    QTest::newRow("legacy unhashed form") << QByteArray() << "legacy.minisig" << QByteArray()
                                          << "site.pub" << int(TSignatureCheck::BadSignatureFile);
    QTest::newRow("not a signature") << QByteArray() << sig << QByteArray("<html>404</html>\n")
                                     << "site.pub" << int(TSignatureCheck::BadSignatureFile);
    // A good signature whose trusted comment was changed (a later date, say) must not pass.
    QTest::newRow("trusted comment changed") << QByteArray() << sig << QByteArray("comment")
                                             << "site.pub" << int(TSignatureCheck::BadSignature);
}

void TestSignature::checks()
{
    QFETCH(QByteArray, program);
    QFETCH(QString, signature);
    QFETCH(QByteArray, signatureText);
    QFETCH(QString, key);
    QFETCH(int, expected);
    // An empty program keeps the signed build. Otherwise the given bytes go to a separate file, so
    // the signed build stays intact for the other rows.
    QString file = path(QStringLiteral("Kelmora.exe"));
    if (!program.isEmpty()) {
        file = path(QStringLiteral("changed.exe"));
        QVERIFY(writefile(QStringLiteral("changed.exe"), program));
    }
    QString signatureFile = path(signature);
    if (!signatureText.isEmpty()) {
        QByteArray text = signatureText;
        // Changes text inside the trusted comment of the real signature and leaves the rest of the
        // file as minisign wrote it.
        if (signatureText == "comment")
            text = readfile(signature).replace("16 Dec 2026", "17 Dec 2026");
        signatureFile = path(QStringLiteral("edited.minisig"));
        QVERIFY(writefile(QStringLiteral("edited.minisig"), text));
    }
    // An empty key name passes an empty key, which the check reports as NoKey.
    const QByteArray trusted = key.isEmpty() ? QByteArray() : readfile(key);
    const QorLib::TSignatureResult result = QorLib::verifysignature(file, signatureFile, trusted);
    QCOMPARE(int(result.check), expected);
    // A message is given exactly when the check fails, and the trusted comment is returned only
    // for a good result.
    QCOMPARE(result.message.isEmpty(), result.good());
    QCOMPARE(result.trustedComment,
        result.good() ? QStringLiteral("Kelmora 7, 16 Dec 2026") : QString());
}

// IT pastes the key as minisign prints it: the Base64 line alone, or the whole .pub file.
void TestSignature::keyAsFileOrLine()
{
    const QByteArray file = readfile(QStringLiteral("site.pub"));
    // A .pub file holds a comment line and then the Base64 key line. value(1) takes that second
    // line, or an empty array if the file has fewer lines.
    const QByteArray line = file.split('\n').value(1);
    const QString program = path(QStringLiteral("Kelmora.exe"));
    const QString signature = path(QStringLiteral("Kelmora.exe.minisig"));
    QVERIFY(QorLib::verifysignature(program, signature, file).good());
    QVERIFY(QorLib::verifysignature(program, signature, line).good());
    // A key line that does not decode to a valid key gives BadKey.
    QCOMPARE(int(QorLib::verifysignature(program, signature, "RWQ notakey").check),
        int(TSignatureCheck::BadKey));
}

// Rows name the offered signature, the file name the build is installed as, and the signature kept
// for the build already in place.
void TestSignature::buildRules_data()
{
    QTest::addColumn<QString>("signature"); // of the offered build
    QTest::addColumn<QString>("target"); // the name it is installed as
    QTest::addColumn<QString>("live"); // the kept signature of the build in place; "" none
    QTest::addColumn<int>("expected");
    QTest::newRow("first signed build") << "dated2.minisig" << "Kelmora.exe" << "" << int(TSignatureCheck::Good);
    QTest::newRow("later than the live one") << "dated2.minisig" << "Kelmora.exe" << "dated1.minisig" << int(TSignatureCheck::Good);
    QTest::newRow("older than the live one") << "dated1.minisig" << "Kelmora.exe" << "dated2.minisig" << int(TSignatureCheck::NotNewer);
    QTest::newRow("the live one again") << "dated2.minisig" << "Kelmora.exe" << "dated2.minisig" << int(TSignatureCheck::NotNewer);
    // The live signature carries a trusted comment of its own and so has no signed time; the
    // offered build then passes.
    QTest::newRow("live one without a signed time") << "dated1.minisig" << "Kelmora.exe" << "Kelmora.exe.minisig" << int(TSignatureCheck::Good);
    QTest::newRow("offered as another program") << "dated2.minisig" << "Tool.exe" << "" << int(TSignatureCheck::OtherFile);
    QTest::newRow("name in other letter case") << "dated2.minisig" << "kelmora.exe" << "" << int(TSignatureCheck::OtherFile);
    QTest::newRow("a comment of its own, no signed time") << "Kelmora.exe.minisig" << "Kelmora.exe" << "" << int(TSignatureCheck::NoStamp);
    QTest::newRow("a bad signature stays bad") << "other.minisig" << "Kelmora.exe" << "" << int(TSignatureCheck::OtherKey);
}

// minisign's own trusted comment names the file and the time of signing: a build is installed
// only under that name, and only when signed later than the build in place.
void TestSignature::buildRules()
{
    QFETCH(QString, signature);
    QFETCH(QString, target);
    QFETCH(QString, live);
    QFETCH(int, expected);
    // The two dated signatures are made once, on the first row, and then reused, because the
    // temporary folder lasts for the whole test case.
    if (!QFile::exists(path(QStringLiteral("dated2.minisig")))) {
        // dated1 is made first and dated2 at least a second later, so dated2's signed time is
        // strictly later.
        for (const char *name : { "dated1.minisig", "dated2.minisig" }) {
            QVERIFY(minisign({ QStringLiteral("-S"), QStringLiteral("-s"), QStringLiteral("site.key"),
                QStringLiteral("-x"), QLatin1String(name), QStringLiteral("-m"), QStringLiteral("Kelmora.exe") }));
            QTest::qWait(1100); // the signed time counts in seconds
        }
    }
    // An empty live name passes the path of a file that is never created, which means no build is
    // in place.
    const QorLib::TSignatureResult result = QorLib::verifybuild(path(QStringLiteral("Kelmora.exe")),
        path(signature), readfile(QStringLiteral("site.pub")), target,
        live.isEmpty() ? path(QStringLiteral("none.minisig")) : path(live));
    QVERIFY2(int(result.check) == expected, qPrintable(result.message));
    QCOMPARE(result.message.isEmpty(), result.good());
    // The refusal for an older or equal build must state the signed times in UTC.
    if (expected == int(TSignatureCheck::NotNewer))
        QVERIFY2(result.message.contains(QLatin1String(" UTC")), qPrintable(result.message));
}

QTEST_GUILESS_MAIN(TestSignature)
#include "tst_signature.moc"
