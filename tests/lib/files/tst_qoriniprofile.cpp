// Ini profile files: reading with profile semantics, writes that keep every other byte.
#include "common/lib/platform/qoriniprofile.h"
#include "filefixtures.h"

using namespace FileFixtures;
using namespace QorLib;

namespace {

// A settings file as people edit them: comments, blank lines, LF and CR LF, odd spacing.
const QByteArray kSettings = "; KelmoraStart settings\r\n"
                             "orphan=before any section\r\n"
                             "\r\n"
                             "[Config]\r\n"
                             "Folder = \\\\srv\\progs\\ \r\n"
                             "DataFolder=\"/srv/files/\"\r\n"
                             ";Folder=commented out\r\n"
                             "Quoted='single'\r\n"
                             "Twice=\"\"two\"\"\r\n"
                             "Odd=\"open\r\n"
                             "Count=12\r\n"
                             "\r\n"
                             "; users below\n"
                             "[ bob ]\n"
                             "Password=a=b;c\n"
                             "Password=second\n"
                             "UseTestVersion=1\n"
                             "[Empty]\n";

} // namespace

class TestQorIniProfile : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void readString_data();
    void readString();
    void readNumbers_data();
    void readNumbers();
    void sectionsAndKeys();
    void writeKeepsOtherBytes_data();
    void writeKeepsOtherBytes();
    void writeCreatesFileNotFolder();
    void valuesSurviveRoundTrip_data();
    void valuesSurviveRoundTrip();
    void writeRefusesLineBreaks_data();
    void writeRefusesLineBreaks();
    void eraseAndDelete_data();
    void eraseAndDelete();
    void unreadableFileIsNotOverwritten();
    void writeKeepsAccessRights();
    void snapshotReadsTheFileOnce();
    void filesOfTheWindowsPrograms_data();
    void filesOfTheWindowsPrograms();
    void rewriteKeepsTheEncoding_data();
    void rewriteKeepsTheEncoding();

private:
    // A fresh file is written into this folder before every test function.
    QTemporaryDir pDir;
    QString pFile;
};

// Runs before each test function, so every test starts from exactly the kSettings bytes whatever
// the test before it wrote or deleted.
void TestQorIniProfile::init()
{
    pFile = pDir.path() + QStringLiteral("/KelmoraStart.ini");
    QVERIFY(writeBytes(pFile, kSettings));
}

void TestQorIniProfile::readString_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Blanks around the equals sign and after the value are dropped, so the stored backslashes are
    // kept but the trailing blank is not.
    QTest::newRow("blanks around = and value") << "Config"
                                               << "Folder"
                                               << "\\\\srv\\progs\\";
    QTest::newRow("names in other letter case") << "CONFIG"
                                                << "folder"
                                                << "\\\\srv\\progs\\";
    QTest::newRow("double quotes removed") << "Config"
                                           << "DataFolder"
                                           << "/srv/files/";
    QTest::newRow("single quotes removed") << "Config"
                                           << "Quoted"
                                           << "single";
    // Only the outer pair of quotes is removed: ""two"" reads as "two" with its inner quotes kept.
    QTest::newRow("only one pair removed") << "config"
                                           << "twice"
                                           << "\"two\"";
    QTest::newRow("unmatched quote kept") << "Config"
                                          << "Odd"
                                          << "\"open";
    // The header [ bob ] is trimmed to bob and matched without regard to case; the value is split
    // only at the first equals sign, a semicolon inside a value is not a comment, and the first of
    // the two Password lines wins.
    QTest::newRow("section name with blanks, LF lines") << "Bob"
                                                        << "password"
                                                        << "a=b;c";
    QTest::newRow("missing key gives the default") << "Config"
                                                   << "Nothing"
                                                   << "<def>";
    QTest::newRow("missing section gives the default") << "Other"
                                                       << "Folder"
                                                       << "<def>";
    // A key above the first header is unreachable, even through an empty section name.
    QTest::newRow("key before any section ignored") << ""
                                                    << "orphan"
                                                    << "<def>";
    // [Empty] has no keys, so the same key name in Config is not visible through it.
    QTest::newRow("key of another section not seen") << "Empty"
                                                     << "Folder"
                                                     << "<def>";
}

void TestQorIniProfile::readString()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const TQorIniFile ini(pFile);
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("<def>")), expected);
    // ValueExists is true exactly when the key was found, which here is when anything other than
    // the default came back.
    QCOMPARE(ini.ValueExists(section, key), expected != QLatin1String("<def>"));
}

void TestQorIniProfile::readNumbers_data()
{
    QTest::addColumn<QByteArray>("value"); // null: key absent
    QTest::addColumn<int>("integer"); // read with default -99
    QTest::addColumn<bool>("boolean"); // read with default true
    QTest::newRow("decimal") << QByteArray("42") << 42 << true;
    QTest::newRow("zero") << QByteArray("0") << 0 << false;
    QTest::newRow("negative") << QByteArray("-7") << -7 << true;
    QTest::newRow("plus sign and blanks") << QByteArray("  +5 ") << 5 << true;
    QTest::newRow("quoted number") << QByteArray("\"3\"") << 3 << true;
    // Hexadecimal is taken with a 0x prefix or a dollar prefix, so 0x1F gives 31 and $ff gives
    // 255.
    QTest::newRow("hexadecimal 0x") << QByteArray("0x1F") << 31 << true;
    QTest::newRow("hexadecimal dollar") << QByteArray("$ff") << 255 << true;
    // $FF000008 is above the largest int, but it is read as a 32-bit pattern, so it comes back as
    // a negative int instead of the default.
    QTest::newRow("colour with high byte") << QByteArray("$FF000008") << int(0xFF000008u) << true;
    // Anything that is not wholly a number gives the default, including the word false and a value
    // of more than 32 bits.
    QTest::newRow("trailing text") << QByteArray("12abc") << -99 << true;
    QTest::newRow("word") << QByteArray("yes") << -99 << true;
    QTest::newRow("false as a word") << QByteArray("false") << -99 << true;
    QTest::newRow("empty") << QByteArray("") << -99 << true;
    QTest::newRow("too large") << QByteArray("99999999999") << -99 << true;
    QTest::newRow("sign alone") << QByteArray("-") << -99 << true;
    QTest::newRow("absent") << QByteArray() << -99 << true;
}

void TestQorIniProfile::readNumbers()
{
    QFETCH(QByteArray, value);
    QFETCH(int, integer);
    QFETCH(bool, boolean);
    // A null value leaves out the key line altogether, while an empty value still writes N= with
    // nothing after it.
    QByteArray content = "[Numbers]\r\n";
    if (!value.isNull())
        content += "N=" + value + "\r\n";
    QVERIFY(writeBytes(pFile, content));
    const TQorIniFile ini(pFile);
    QCOMPARE(ini.ReadInteger(QStringLiteral("numbers"), QStringLiteral("n"), -99), integer);
    QCOMPARE(ini.ReadBool(QStringLiteral("numbers"), QStringLiteral("n"), true), boolean);
    // ReadBool follows the number: 0 is false and any other number is true. When no number can be
    // read, the default comes back, so a default of false gives false for every such row.
    QCOMPARE(ini.ReadBool(QStringLiteral("numbers"), QStringLiteral("n"), false),
        integer != -99 ? boolean : false);
}

void TestQorIniProfile::sectionsAndKeys()
{
    const TQorIniFile ini(pFile);
    // Section names come in file order as written but trimmed, and a section without keys is still
    // listed.
    QCOMPARE(ini.ReadSections(), textList({ "Config", "bob", "Empty" }));
    // The key Password is listed once although it appears twice, and the commented ;Folder line is
    // not a key.
    QCOMPARE(ini.ReadSection(QStringLiteral("BOB")), textList({ "Password", "UseTestVersion" }));
    QCOMPARE(ini.ReadSection(QStringLiteral("Config")),
        textList({ "Folder", "DataFolder", "Quoted", "Twice", "Odd", "Count" }));
    QVERIFY(ini.SectionExists(QStringLiteral("BOB")));
    // SectionExists is false for a section that has a header but no keys.
    QVERIFY(!ini.SectionExists(QStringLiteral("Empty")));
    QVERIFY(!ini.SectionExists(QStringLiteral("alice")));
    QCOMPARE(TQorIniFile(pDir.path() + QStringLiteral("/none.ini")).ReadSections(), QStringList());
}

void TestQorIniProfile::writeKeepsOtherBytes_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<QByteArray>("after");
    // The line is rewritten in place with the name as it was stored rather than as it was passed,
    // with no blanks, and ending in CR LF.
    QTest::newRow("existing key rewritten in place, its name kept")
        << "config"
        << "FOLDER" << QByteArray("Folder = \\\\srv\\progs\\ \r\n") << QByteArray("Folder=NEW\r\n");
    // Of the two Password lines only the first is rewritten, and its LF ending becomes CR LF.
    QTest::newRow("second of two keys untouched")
        << "bob"
        << "Password" << QByteArray("Password=a=b;c\n") << QByteArray("Password=NEW\r\n");
    // A new key goes directly after the section's last key line, before the blank line that
    // follows it.
    QTest::newRow("new key after the section's last key")
        << "Config"
        << "Extra" << QByteArray("Count=12\r\n") << QByteArray("Count=12\r\nExtra=NEW\r\n");
    QTest::newRow("new key in a section without keys")
        << "empty"
        << "Extra" << QByteArray("[Empty]\n") << QByteArray("[Empty]\nExtra=NEW\r\n");
    // A new section is added at the end after one blank CR LF line.
    QTest::newRow("new section at the end")
        << "Proxy"
        << "HOST" << QByteArray("[Empty]\n") << QByteArray("[Empty]\n\r\n[Proxy]\r\nHOST=NEW\r\n");
}

void TestQorIniProfile::writeKeepsOtherBytes()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // The line must appear exactly once in kSettings so that replace() below changes only the line
    // this row means.
    QVERIFY(kSettings.count(before) == 1);
    TQorIniFile ini(pFile);
    QVERIFY(ini.WriteString(section, key, QStringLiteral("NEW")));
    // The whole file must equal the original with that one substitution, which shows that every
    // other byte is kept.
    QCOMPARE(readBytes(pFile), QByteArray(kSettings).replace(before, after));
    QCOMPARE(ini.ReadString(section, key, QString()), QStringLiteral("NEW"));
}

void TestQorIniProfile::writeCreatesFileNotFolder()
{
    const QString fresh = pDir.path() + QStringLiteral("/fresh.ini");
    QFile::remove(fresh);
    TQorIniFile ini(fresh);
    QVERIFY(ini.WriteString(
        QStringLiteral("Config"), QStringLiteral("Folder"), QStringLiteral("/srv")));
    QVERIFY(ini.WriteInteger(QStringLiteral("Config"), QStringLiteral("Left"), -20));
    QVERIFY(ini.WriteBool(QStringLiteral("Config"), QStringLiteral("Max"), true));
    QVERIFY(ini.WriteBool(QStringLiteral("Other"), QStringLiteral("Min"), false));
    // Integers are written as decimal text and booleans as 1 or 0, and sections are separated by
    // one blank line.
    QCOMPARE(readBytes(fresh),
        QByteArray("[Config]\r\nFolder=/srv\r\nLeft=-20\r\nMax=1\r\n\r\n[Other]\r\nMin=0\r\n"));

    TQorIniFile nowhere(pDir.path() + QStringLiteral("/missing-folder/x.ini"));
    // Writing fails when the parent folder is missing, and the folder is not created.
    QVERIFY(!nowhere.WriteString(
        QStringLiteral("Config"), QStringLiteral("Folder"), QStringLiteral("/srv")));
    QVERIFY(!QFileInfo::exists(pDir.path() + QStringLiteral("/missing-folder")));
    TQorIniFile folder(pDir.path());
    // A path that is a folder cannot be written as a file.
    QVERIFY(!folder.WriteString(
        QStringLiteral("Config"), QStringLiteral("Folder"), QStringLiteral("/srv")));
}

void TestQorIniProfile::valuesSurviveRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    // Reading trims blanks, removes one pair of quotes and splits at the first equals sign, so
    // these values come back unchanged only if WriteString stores them in a form that survives
    // that reading.
    QTest::newRow("equals signs") << "a=b==c";
    QTest::newRow("commas and semicolons") << "x,y;z";
    QTest::newRow("backslashes") << "C:\\pass\\word\\";
    QTest::newRow("quote inside") << "he said \"hi\" once";
    QTest::newRow("enclosed in double quotes") << "\"quoted\"";
    QTest::newRow("enclosed in single quotes") << "'single'";
    QTest::newRow("blanks around") << "  spaced  ";
    QTest::newRow("starts with a semicolon") << ";not a comment";
    QTest::newRow("starts with a bracket") << "[not a section]";
    QTest::newRow("empty") << "";
    QTest::newRow("scrambled hexadecimal") << "4A6F3D2C3B22";
    QTest::newRow("accented letters") << QStringLiteral("p\u00e4ss");
}

void TestQorIniProfile::valuesSurviveRoundTrip()
{
    QFETCH(QString, value);
    TQorIniFile ini(pFile);
    QVERIFY(ini.WriteString(QStringLiteral("bob"), QStringLiteral("Password"), value));
    // bob is an existing section, while alice is new and is appended, so both the rewrite path and
    // the append path are checked.
    QVERIFY(ini.WriteString(QStringLiteral("alice"), QStringLiteral("Password"), value));
    QCOMPARE(
        ini.ReadString(QStringLiteral("BOB"), QStringLiteral("password"), QStringLiteral("<def>")),
        value);
    QCOMPARE(ini.ReadString(
                 QStringLiteral("alice"), QStringLiteral("Password"), QStringLiteral("<def>")),
        value);
    // The other keys must still read as before after both writes.
    QCOMPARE(ini.ReadString(QStringLiteral("Config"), QStringLiteral("Count"), QString()),
        QStringLiteral("12"));
}

void TestQorIniProfile::writeRefusesLineBreaks_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("line break in a value") << "bob"
                                           << "Password"
                                           << "x\r\n[admin]\r\nPassword=";
    QTest::newRow("line feed in a value") << "bob"
                                          << "Password"
                                          << "x\nUseTestVersion=1";
    QTest::newRow("line break in a section") << "a]\n[b"
                                             << "k"
                                             << "v";
    QTest::newRow("equals sign in a key") << "bob"
                                          << "a=b"
                                          << "v";
    // A key made only of blanks counts as empty.
    QTest::newRow("empty key") << "bob"
                               << " "
                               << "v";
    QTest::newRow("empty section") << ""
                                   << "k"
                                   << "v";
}

void TestQorIniProfile::writeRefusesLineBreaks()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, value);
    TQorIniFile ini(pFile);
    // Each of these writes is refused, and the file must stay byte for byte as kSettings.
    QVERIFY(!ini.WriteString(section, key, value));
    QCOMPARE(readBytes(pFile), kSettings);
}

void TestQorIniProfile::eraseAndDelete_data()
{
    QTest::addColumn<bool>("erase"); // else DeleteKey
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QByteArray>("removed");
    // The slice runs from [Config] up to the [ bob ] header, so it takes in the blank line and the
    // ; users below comment that come before the next header.
    const QByteArray config = kSettings.mid(kSettings.indexOf("[Config]"),
        kSettings.indexOf("[ bob ]") - kSettings.indexOf("[Config]"));
    QTest::newRow("erase a section with its comments") << true << "CONFIG"
                                                       << "" << config;
    QTest::newRow("erase the last section") << true << "empty"
                                            << "" << QByteArray("[Empty]\n");
    // Erasing a section that is missing still succeeds and leaves the file as it was, since the
    // row's removed bytes are empty.
    QTest::newRow("erase a missing section") << true << "alice"
                                             << "" << QByteArray();
    QTest::newRow("delete a key") << false << "config"
                                  << "COUNT" << QByteArray("Count=12\r\n");
    // Deleting a key that is missing also succeeds and leaves every byte unchanged.
    QTest::newRow("delete a missing key") << false << "config"
                                          << "none" << QByteArray();
}

void TestQorIniProfile::eraseAndDelete()
{
    QFETCH(bool, erase);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QByteArray, removed);
    TQorIniFile ini(pFile);
    QVERIFY(erase ? ini.EraseSection(section) : ini.DeleteKey(section, key));
    QByteArray expected = kSettings;
    if (!removed.isEmpty())
        expected.replace(removed, QByteArray());
    QCOMPARE(readBytes(pFile), expected);
    if (erase)
        QVERIFY(!ini.ReadSections().contains(section, Qt::CaseInsensitive));
    else
        QVERIFY(!ini.ValueExists(section, key));
}

void TestQorIniProfile::unreadableFileIsNotOverwritten()
{
    // Running as the administrator ignores permission bits, so the file could still be read and
    // this check would not apply.
    if (!permissionsApply())
        QSKIP("running as the administrator: permission bits do not deny reading");
    // Write access only: the read fails and gives the default, and the write must fail too rather
    // than replace the file with one built from nothing.
    QVERIFY(QFile::setPermissions(pFile, QFileDevice::WriteOwner));
    TQorIniFile ini(pFile);
    QCOMPARE(ini.ReadString(QStringLiteral("Config"), QStringLiteral("Count"), QStringLiteral("d")),
        QStringLiteral("d"));
    QVERIFY(
        !ini.WriteString(QStringLiteral("Config"), QStringLiteral("Count"), QStringLiteral("1")));
    // Reading is allowed again so that the bytes can be compared with kSettings.
    QVERIFY(QFile::setPermissions(pFile, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    QCOMPARE(readBytes(pFile), kSettings);
}

// The file is replaced by a new one on every write: the new one must keep the old one's rights.
void TestQorIniProfile::writeKeepsAccessRights()
{
    const auto rights = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
        | QFileDevice::ReadOther;
    QVERIFY(QFile::setPermissions(pFile, rights));
    TQorIniFile ini(pFile);
    QVERIFY(
        ini.WriteString(QStringLiteral("Config"), QStringLiteral("Count"), QStringLiteral("13")));
    const auto ownerGroupOther = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    // Only the owner, group and other bits are compared, since QFile::permissions also reports the
    // bits for the current user.
    QCOMPARE(QFile::permissions(pFile) & ownerGroupOther, rights);
}

void TestQorIniProfile::snapshotReadsTheFileOnce()
{
    // The snapshot reads the file once; later reads answer from that copy even after the file is
    // deleted.
    TQorIniFile snapshot = TQorIniFile::Snapshot(pFile);
    const QString folder = snapshot.ReadString(QStringLiteral("config"), QStringLiteral("FOLDER"),
                                               QString());
    QVERIFY(!folder.isEmpty());
    QVERIFY(QFile::remove(pFile));
    // Still the file as it was when the snapshot was taken.
    QCOMPARE(snapshot.ReadString(QStringLiteral("Config"), QStringLiteral("Folder"), QString()),
             folder);
    QVERIFY(snapshot.SectionExists(QStringLiteral("Config")));
    // Writes go to the file itself.
    QVERIFY(snapshot.WriteString(QStringLiteral("New"), QStringLiteral("Key"), QStringLiteral("v")));
    QCOMPARE(TQorIniFile(pFile).ReadString(QStringLiteral("New"), QStringLiteral("Key"), QString()),
             QStringLiteral("v"));
    // A snapshot of a missing file has no sections.
    QCOMPARE(TQorIniFile::Snapshot(pDir.path() + QStringLiteral("/none.ini")).ReadSections(),
             QStringList());
}

// Files the Windows programs wrote: their code page, their line ends, their header lines.
void TestQorIniProfile::filesOfTheWindowsPrograms_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    // Bytes that are not valid UTF-8 are read as Windows-1252, which includes the 0x80 to 0x9F
    // range that Latin-1 leaves out.
    QTest::newRow("Windows-1252") << QByteArray("[J\xF6rg]\r\nPassword=\xE9t\xE9\r\n")
                                  << QStringLiteral("Jörg") << "Password" << QStringLiteral("été");
    QTest::newRow("Windows-1252 beyond Latin-1") << QByteArray("[Config]\r\nSign=\x80 \x9C\r\n")
                                                 << "Config" << "Sign" << QStringLiteral("€ œ");
    QTest::newRow("UTF-8") << QByteArray("[J\xC3\xB6rg]\r\nPassword=\xC3\xA9t\xC3\xA9\r\n")
                           << QStringLiteral("Jörg") << "Password" << QStringLiteral("été");
    // The UTF-8 byte order mark is skipped, so the first line is still taken as a header.
    QTest::newRow("UTF-8 with its mark")
        << QByteArray("\xEF\xBB\xBF[J\xC3\xB6rg]\r\nPassword=x\r\n") << QStringLiteral("Jörg")
        << "Password"
        << "x";
    // A line starting with [ but lacking ] is not a header, so the keys below it stay in Config.
    QTest::newRow("a header without ] leaves its keys in the section before")
        << QByteArray("[Config]\r\n[Broken\r\nFolder=x\r\n") << "Config"
        << "Folder"
        << "x";
    QTest::newRow("lone CR ends a line") << QByteArray("[Config]\rFolder=x\rData=y\r") << "Config"
                                         << "Data"
                                         << "y";
}

void TestQorIniProfile::filesOfTheWindowsPrograms()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    QVERIFY(writeBytes(pFile, content));
    const TQorIniFile ini(pFile);
    QCOMPARE(ini.ReadString(section, key, QStringLiteral("<def>")), expected);
    // No row has a section named Broken, so this holds in every row.
    QVERIFY(!ini.SectionExists(QStringLiteral("Broken")));
}

void TestQorIniProfile::rewriteKeepsTheEncoding_data()
{
    QTest::addColumn<QByteArray>("settings"); // the machine-wide Kelmora.ini
    QTest::addColumn<QByteArray>("before"); // empty: no file yet
    QTest::addColumn<QByteArray>("after");
    const QByteArray none;
    // A rewrite keeps the file's own encoding, and the line it writes ends in CR LF even in a file
    // that uses LF.
    QTest::newRow("Windows-1252 file")
        << none << QByteArray("[J\xF6rg]\r\nPassword=old\r\nUseTestVersion=1\r\n")
        << QByteArray("[J\xF6rg]\r\nPassword=ne\xFC\r\nUseTestVersion=1\r\n");
    QTest::newRow("UTF-8 file")
        << none << QByteArray("[J\xC3\xB6rg]\n;\xC3\xA9\nPassword=old\n")
        << QByteArray("[J\xC3\xB6rg]\n;\xC3\xA9\nPassword=ne\xC3\xBC\r\n");
    // A file with only ASCII bytes has no encoding of its own, so the new bytes use the code page,
    // which is Windows-1252 here because no Kelmora.ini gives another.
    QTest::newRow("ASCII file takes the code page")
        << none << QByteArray("[Other]\r\n")
        << QByteArray("[Other]\r\n\r\n[J\xF6rg]\r\nPassword=ne\xFC\r\n");
    QTest::newRow("new file in the code page")
        << none << none << QByteArray("[J\xF6rg]\r\nPassword=ne\xFC\r\n");
    // CodePage=65001 in the machine-wide Kelmora.ini makes a new file UTF-8.
    QTest::newRow("new file, code page set to UTF-8")
        << QByteArray("[Platform]\r\nCodePage=65001\r\n") << none
        << QByteArray("[J\xC3\xB6rg]\r\nPassword=ne\xC3\xBC\r\n");
}

void TestQorIniProfile::rewriteKeepsTheEncoding()
{
    QFETCH(QByteArray, settings);
    QFETCH(QByteArray, before);
    QFETCH(QByteArray, after);
    // A settings folder of its own: the code page is read once per folder.
    const QString allUsers = pDir.path() + QStringLiteral("/allusers-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'));
    QVERIFY(QDir().mkpath(allUsers));
    if (!settings.isEmpty())
        QVERIFY(writeBytes(allUsers + QStringLiteral("/Kelmora.ini"), settings));
    // ALLUSERSPROFILE points at the row's own folder; the scope guard puts the old value back even
    // when a check returns early.
    const QByteArray previous = qgetenv("ALLUSERSPROFILE");
    qputenv("ALLUSERSPROFILE", QFile::encodeName(allUsers));
    const auto restore = qScopeGuard([&] { qputenv("ALLUSERSPROFILE", previous); });
    // Removed so that rows whose before is empty begin with no file at all.
    QFile::remove(pFile);
    if (!before.isEmpty())
        QVERIFY(writeBytes(pFile, before));
    TQorIniFile ini(pFile);
    QVERIFY(ini.WriteString(QStringLiteral("Jörg"), QStringLiteral("Password"), QStringLiteral("neü")));
    QCOMPARE(readBytes(pFile), after);
    // The section is read back as JÖRG, so the name is also matched regardless of case for letters
    // outside ASCII.
    QCOMPARE(ini.ReadString(QStringLiteral("JÖRG"), QStringLiteral("password"), QString()), QStringLiteral("neü"));
}

QTEST_GUILESS_MAIN(TestQorIniProfile)
#include "tst_qoriniprofile.moc"
