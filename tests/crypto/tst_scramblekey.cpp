// The machine-wide scramble key setting and the scrambling forms that read it.
#include "common/crypto/qorscramble.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace QorLib;

namespace {

// The key value that the settings rows below expect ScrambleKey to return.
const QString SiteKey = QStringLiteral("Granite Quay 1987");

} // namespace

class TestScrambleKey : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void scrambleKey_data();
    void scrambleKey();
    void siteKeyHidesDefaultValues();

private:
    void writeSettings(const QByteArray &contents);

    std::unique_ptr<QTemporaryDir> pDir;
};

// Points ALLUSERSPROFILE at a fresh temporary folder before each test, so ScrambleKey reads its
// settings file from there and finds none until a test writes one.
void TestScrambleKey::init()
{
    pDir = std::make_unique<QTemporaryDir>();
    QVERIFY(pDir->isValid());
    qputenv("ALLUSERSPROFILE", QFile::encodeName(pDir->path()));
}

// Unsets the variable before deleting the folder, so no later test reads a path that no longer
// exists.
void TestScrambleKey::cleanup()
{
    qunsetenv("ALLUSERSPROFILE");
    pDir.reset();
}

// Writes the raw bytes as the settings file in the profile folder, replacing any earlier contents.
void TestScrambleKey::writeSettings(const QByteArray &contents)
{
    QFile file(QDir(pDir->path()).filePath(QStringLiteral("Kelmora.ini")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(contents), contents.size());
}

// Section and key names match in any letter case. An empty value, a missing key or the key placed
// under another section all fall back to DefaultScrambleKey.
void TestScrambleKey::scrambleKey_data()
{
    QTest::addColumn<bool>("withFile");
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("expected");
    const QString byDefault = DefaultScrambleKey;
    QTest::newRow("no settings file") << false << QByteArray() << byDefault;
    QTest::newRow("site key") << true
                              << QByteArray("[Security]\r\nScrambleKey=Granite Quay 1987\r\n")
                              << SiteKey;
    QTest::newRow("names in other letter case")
        << true << QByteArray("[SECURITY]\nscramblekey=Granite Quay 1987\n") << SiteKey;
    QTest::newRow("empty value") << true << QByteArray("[Security]\r\nScrambleKey=\r\n")
                                 << byDefault;
    QTest::newRow("key missing") << true << QByteArray("[Security]\r\nOther=1\r\n") << byDefault;
    QTest::newRow("key in another section")
        << true << QByteArray("[General]\r\nScrambleKey=Granite Quay 1987\r\n") << byDefault;
}

// Every call reads the file, so both programs and the users tool agree on the key.
void TestScrambleKey::scrambleKey()
{
    QFETCH(bool, withFile);
    QFETCH(QByteArray, contents);
    QFETCH(QString, expected);
    if (withFile)
        writeSettings(contents);
    QCOMPARE(ScrambleKey(), expected);

    const QString password = QStringLiteral("Secret123");
    // The forms without a key argument must use the key that ScrambleKey returns, so
    // encrypt(password) equals encrypt(password, expected).
    const QString scrambled = encrypt(password);
    QCOMPARE(scrambled, encrypt(password, expected));
    bool ok = false;
    QCOMPARE(decrypt(scrambled, &ok), password);
    QVERIFY(ok);
}

// Text stored under the default key decodes to some other string once a site key is set, with no
// error, so such values stop reading back.
void TestScrambleKey::siteKeyHidesDefaultValues()
{
    const QString password = QStringLiteral("Secret123");
    const QString storedWithDefault = encrypt(password);
    writeSettings(QByteArray("[Security]\r\nScrambleKey=Granite Quay 1987\r\n"));
    const QString storedWithSiteKey = encrypt(password);
    QVERIFY(storedWithSiteKey != storedWithDefault);
    QVERIFY(decrypt(storedWithDefault) != password);
    QCOMPARE(decrypt(storedWithSiteKey), password);
}

QTEST_GUILESS_MAIN(TestScrambleKey)
#include "tst_scramblekey.moc"
