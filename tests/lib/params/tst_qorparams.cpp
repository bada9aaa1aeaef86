// Command-line splitting, named parameters on given words and on a real command line, the
// program's own location and the two machine questions.
#include "common/lib/qorparams.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QProcess>
#include <QSslSocket>
#include <QTemporaryDir>
#include <QTest>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/ptrace.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace QorLib;

namespace {

QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

// A run of count quote characters, used for long quote runs.
QString quotes(int count)
{
    return QString(count, QLatin1Char('"'));
}

// The JSON that the probe prints: its parameter words, their joined form, its own file and folder,
// and one lookup result per requested name.
struct ProbeReport {
    QStringList params;
    QString joined;
    QString exename;
    QString exepath;
    QJsonObject find;
};

// Runs the probe with exactly these words (no shell, no splitting) and reads its report.
ProbeReport runProbe(const QStringList &words, const QStringList &ids, bool withApp)
{
    // PROBE_IDS lists the names to look up, joined by '|'. PROBE_NOAPP chooses whether the probe
    // runs with an application object.
    QProcess probe;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PROBE_IDS"), ids.join(QLatin1Char('|')));
    env.insert(QStringLiteral("PROBE_NOAPP"), withApp ? QStringLiteral("0") : QStringLiteral("1"));
    probe.setProcessEnvironment(env);
    // An argument list passes each word unchanged, with no shell in between.
    probe.start(qEnvironmentVariable("KELMORA_PARAMS_PROBE"), words);
    // A timeout or a non-zero exit gives an empty report, so the comparisons that follow fail.
    if (!probe.waitForFinished(60000) || probe.exitCode() != 0)
        return {};
    const QJsonObject o = QJsonDocument::fromJson(probe.readAllStandardOutput()).object();
    QStringList params;
    for (const QJsonValue &v : o.value(QStringLiteral("params")).toArray())
        params.append(v.toString());
    return { params, o.value(QStringLiteral("joined")).toString(),
        o.value(QStringLiteral("exename")).toString(),
        o.value(QStringLiteral("exepath")).toString(), o.value(QStringLiteral("find")).toObject() };
}

#ifdef Q_OS_LINUX
// The child's exit code when the system refuses it a tracer.
constexpr int NoTracing = 126;

// Runs the probe traced from its start, as under a debugger; its report, or the exit code.
QJsonObject runTracedProbe(int &exitCode)
{
    // out[0] is the parent's read end; out[1] becomes the child's standard output.
    int out[2];
    if (pipe(out) != 0)
        return {};
    const QByteArray program = QFile::encodeName(qEnvironmentVariable("KELMORA_PARAMS_PROBE"));
    const pid_t child = fork();
    if (child == 0) {
        // The child's output goes into the pipe; both original ends are closed so only standard
        // output holds the write end.
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // The child asks to be traced before exec, so the exec stops it under this process.
        if (ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0)
            _exit(NoTracing);
        // Run with no arguments; 127 reports that exec itself failed.
        execl(program.constData(), program.constData(), static_cast<char *>(nullptr));
        _exit(127);
    }
    // The parent closes its write end, so read sees end of file once the child is gone.
    close(out[1]);
    int status = 0;
    // The exec's trap and any signal stop are let go on; the probe ends by itself.
    while (waitpid(child, &status, 0) == child && WIFSTOPPED(status)) {
        // SIGTRAP comes from the tracing itself and is dropped; any other stopping signal is
        // passed on when the child resumes.
        const int signal = WSTOPSIG(status) == SIGTRAP ? 0 : WSTOPSIG(status);
        ptrace(PTRACE_CONT, child, nullptr, reinterpret_cast<void *>(intptr_t(signal)));
    }
    // -1 when the child did not exit normally, for example when a signal killed it.
    exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QByteArray text;
    char buffer[4096];
    ssize_t n;
    // Read only after the child has ended.
    while ((n = read(out[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, n);
    close(out[0]);
    return QJsonDocument::fromJson(text).object();
}
#endif

} // namespace

class TestQorParams : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void splitCommandLine_data();
    void splitCommandLine();
    void splitCommandLineLongInput_data();
    void splitCommandLineLongInput();
    void findParameterInWords_data();
    void findParameterInWords();
    void namesIgnoreTheUsersLocale_data();
    void namesIgnoreTheUsersLocale();
    void ownCommandLine_data();
    void ownCommandLine();
    void ownLocation();
    void debuggerIsSeen();
    void localIp();
    void httpPrefix_data();
    void httpPrefix();
};

// Characters up to code 32 separate words. Quotes switch that off and are dropped, and NUL ends
// the text.
void TestQorParams::splitCommandLine_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    // Joined into the rows below by concatenation.
    const QString nul(QChar(0));
    QTest::newRow("empty text") << QString() << QStringList();
    QTest::newRow("only blanks and tabs") << QStringLiteral("  \t \r\n ") << QStringList();
    QTest::newRow("plain words") << QStringLiteral("a bb  ccc") << list({ "a", "bb", "ccc" });
    QTest::newRow("blanks at both ends") << QStringLiteral("   a   ") << list({ "a" });
    QTest::newRow("tabs and line breaks separate")
        << QStringLiteral("a\tb\r\nc") << list({ "a", "b", "c" });
    QTest::newRow("control characters separate")
        << QStringLiteral("a\001b\037c") << list({ "a", "b", "c" });
    // U+00A0 is above 32, so it stays inside the word.
    QTest::newRow("characters above 32 are word characters")
        << QStringLiteral("\u00e4\u00a0\u00f6 !") << list({ "\u00e4\u00a0\u00f6", "!" });
    QTest::newRow("quoted blank stays in the word")
        << QStringLiteral("Password=\"a b\"") << list({ "Password=a b" });
    QTest::newRow("unquoted blank splits")
        << QStringLiteral("Password=a b") << list({ "Password=a", "b" });
    // Quotes only turn off splitting; they can open and close in the middle of a word.
    QTest::newRow("quotes inside a word are dropped")
        << QStringLiteral("a\"b c\"d") << list({ "ab cd" });
    QTest::newRow("quoted tab and line break stay")
        << QStringLiteral("\"a\tb\nc\" d") << list({ "a\tb\nc", "d" });
    QTest::newRow("quoted blanks at both ends stay")
        << QStringLiteral("User=\" bob \"") << list({ "User= bob " });
    // An empty pair of quotes makes no empty word.
    QTest::newRow("empty quoted word vanishes") << QStringLiteral("a \"\" b") << list({ "a", "b" });
    QTest::newRow("several empty quoted words vanish")
        << QStringLiteral("\"\" \"\"\"\" a") << list({ "a" });
    QTest::newRow("empty quotes before a word are skipped")
        << QStringLiteral("\"\"a") << list({ "a" });
    QTest::newRow("empty quotes inside a word") << QStringLiteral("a\"\"b") << list({ "ab" });
    QTest::newRow("quoted blank alone is a word")
        << QStringLiteral("a \" \" b") << list({ "a", " ", "b" });
    // With no closing quote, the blanks up to the end stay in the word.
    QTest::newRow("unbalanced quote runs to the end")
        << QStringLiteral("a \"b  c") << list({ "a", "b  c" });
    // This agrees with ownCommandLine, where an empty word cuts off all the words after it.
    QTest::newRow("lone quote at the end gives the empty word that ends the list")
        << QStringLiteral("a \"") << list({ "a" });
    // The first pair is empty, and the third quote opens a word that ends empty.
    QTest::newRow("three quotes") << QStringLiteral("\"\"\"") << QStringList();
    QTest::newRow("NUL ends the text")
        << QStringLiteral("a ") + nul + QStringLiteral(" b") << list({ "a" });
    QTest::newRow("NUL inside quotes ends the text")
        << QStringLiteral("\"a") + nul + QStringLiteral("b\" c") << list({ "a" });
    // These three words reach findParameterInWords as NAME, = and v, so NAME counts as a bare
    // word.
    QTest::newRow("blanks around the equals sign")
        << QStringLiteral("NAME = v") << list({ "NAME", "=", "v" });
    // A backslash escapes nothing, so the \" before the end closes the quote and the trailing
    // backslash stays.
    QTest::newRow("backslashes are plain characters")
        << QStringLiteral("server=\\\\srv\\progs \"C:\\Program Files\\\"")
        << list({ "server=\\\\srv\\progs", "C:\\Program Files\\" });
    QTest::newRow("launcher's installer command line")
        << QStringLiteral("Install=Kelmora.exe SERVER=\"\\\\srv\\my progs\\\" LOCAL=C:\\K\\")
        << list({ "Install=Kelmora.exe", "SERVER=\\\\srv\\my progs\\", "LOCAL=C:\\K\\" });
}

void TestQorParams::splitCommandLine()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(splitcommandline(text), words);
}

// The same rules checked on very long input and on long runs of quotes.
void TestQorParams::splitCommandLineLongInput_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("words");

    const QString longWord(100000, QLatin1Char('x'));
    QTest::newRow("100,000-character word") << longWord << QStringList { longWord };
    QTest::newRow("100,000-character quoted word") << QStringLiteral("\"") + longWord
            + QStringLiteral("\" y") << (QStringList { longWord, QStringLiteral("y") });
    // An even run of quotes is 50,000 empty pairs, which all vanish.
    QTest::newRow("many empty quoted words")
        << quotes(100000) + QStringLiteral(" a") << list({ "a" });
    // With one quote more, the last one opens a quoted word that keeps " a" to the end.
    QTest::newRow("odd run of quotes opens a quoted word")
        << quotes(100001) + QStringLiteral(" a") << list({ " a" });
    // Each quote toggles quoting inside one word, so the a's join into a single 50,000-character
    // word.
    QTest::newRow("alternating quotes and letters") << QStringLiteral("a\"").repeated(
        50000) << QStringList { QString(50000, QLatin1Char('a')) };
    QTest::newRow("many short words")
        << QStringLiteral("w ").repeated(50000) << QStringList(50000, QStringLiteral("w"));
}

void TestQorParams::splitCommandLineLongInput()
{
    QFETCH(QString, text);
    QFETCH(QStringList, words);
    QCOMPARE(splitcommandline(text), words);
}

// idStr may end in '=' or not. setting is the value expected afterwards, including when nothing is
// found.
void TestQorParams::findParameterInWords_data()
{
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("idStr");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("setting");

    const QStringList installer = list({ "INSTALL=Kelmora.exe", "server=\\\\srv\\progs" });
    QTest::newRow("name without equals finds a value")
        << installer << "SERVER" << true << "\\\\srv\\progs";
    QTest::newRow("name with equals finds a value")
        << installer << "SERVER=" << true << "\\\\srv\\progs";
    QTest::newRow("lower-case name") << installer << "install" << true << "Kelmora.exe";
    QTest::newRow("value keeps its letter case")
        << list({ "Install=Kelmora.EXE" }) << "INSTALL" << true << "Kelmora.EXE";
    // A bare word matches its name in any ASCII letter case and yields an empty value.
    QTest::newRow("bare word, lower-case name") << list({ "DEBUG" }) << "debug" << true << "";
    // A trailing '=' asks for a value, so a bare word does not match it.
    QTest::newRow("bare word never matches a name with equals")
        << list({ "DEBUG" }) << "DEBUG=" << false << "";
    QTest::newRow("last value wins") << list({ "LOCAL=a", "LOCAL=b" }) << "LOCAL" << true << "b";
    // A later bare word does not clear an earlier value.
    QTest::newRow("bare name after a value keeps the value")
        << list({ "LOCAL=a", "LOCAL" }) << "LOCAL" << true << "a";
    QTest::newRow("value after a bare name")
        << list({ "LOCAL", "local=c" }) << "LOCAL" << true << "c";
    QTest::newRow("other names do not disturb the value")
        << list({ "LOCAL=a", "SERVER=b", "LOCALX=c" }) << "LOCAL" << true << "a";
    // Only the first '=' separates name from value.
    QTest::newRow("value with an equals sign")
        << list({ "Filesdircontents=x=y" }) << "FILESDIRCONTENTS" << true << "x=y";
    QTest::newRow("quoted blanks around the value are trimmed")
        << list({ "User= bob " }) << "USER" << true << "bob";
    // Characters up to 32 are trimmed from both ends of the value.
    QTest::newRow("control characters around the value are trimmed")
        << list({ "User=\t\r bob b\n" }) << "User" << true << "bob b";
    QTest::newRow("empty value") << list({ "LOCAL=" }) << "LOCAL" << true << "";
    QTest::newRow("blanks around the equals sign give three words")
        << list({ "NAME", "=", "v" }) << "NAME" << true << "";
    QTest::newRow("longer name is no match") << list({ "SERVERX=1" }) << "SERVER" << false << "";
    QTest::newRow("shorter name is no match") << list({ "SERV=1" }) << "SERVER" << false << "";
    // Only the text before the first '=' is compared with the name.
    QTest::newRow("value text is not searched")
        << list({ "X=SERVER=1" }) << "SERVER" << false << "";
    QTest::newRow("no parameters") << QStringList() << "DEBUG" << false << "";
    // Names are the programs' own words: only A-Z and a-z match across letter case.
    QTest::newRow("no letter beyond ASCII changes case")
        << list({ "stra\u00dfe=Ma\u00dF" }) << "STRASSE" << false << "";
}

void TestQorParams::findParameterInWords()
{
    QFETCH(QStringList, params);
    QFETCH(QString, idStr);
    QFETCH(bool, found);
    QFETCH(QString, setting);

    // Set beforehand to show that the value is always overwritten: rows with nothing found expect
    // it empty.
    QString value = QStringLiteral("left over");
    QCOMPARE(FindRunTimeParameterIn(params, idStr, value), found);
    QCOMPARE(value, setting);
}

// The same lookups run under the C locale and under Turkish as the default locale.
void TestQorParams::namesIgnoreTheUsersLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("idStr");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("setting");

    // Turkish upper-cases "i" to "\u0130" and has a dotless "\u0131": neither is I or i here.
    for (const QLocale &locale : { QLocale::c(), QLocale(QLocale::Turkish, QLocale::Turkey) }) {
        // Latin-1 bytes of the locale name for the %s in addRow.
        const QByteArray name = locale.name().toLatin1();
        QTest::addRow("%s: the redirection job's words", name.constData())
            << locale << list({ "Filesdircontents=/srv", "Filesdirname=/l/files/filesdir.txt" })
            << "FILESDIRCONTENTS" << true << "/srv";
        QTest::addRow("%s: a name asked for in lower case", name.constData())
            << locale << list({ "FILESDIRNAME=/l/files/filesdir.txt" }) << "filesdirname" << true
            << "/l/files/filesdir.txt";
        QTest::addRow("%s: bare word in lower case", name.constData())
            << locale << list({ "quiet" }) << "QUIET" << true << "";
        QTest::addRow("%s: install in lower case", name.constData())
            << locale << list({ "install=Kelmora.exe" }) << "INSTALL" << true << "Kelmora.exe";
        // Under either locale, U+0130 is not taken for I.
        QTest::addRow("%s: dotted capital I is another letter", name.constData())
            << locale << list({ "\u0130NSTALL=Kelmora.exe" }) << "install" << false << "";
        QTest::addRow("%s: dotless i is another letter", name.constData())
            << locale << list({ "\u0131nstall=Kelmora.exe" }) << "INSTALL" << false << "";
        // A name beyond ASCII must match code point for code point.
        QTest::addRow("%s: letters beyond ASCII compare exactly", name.constData())
            << locale << list({ "stra\u00dfe=1" }) << "STRA\u00dfE" << true << "1";
    }
}

void TestQorParams::namesIgnoreTheUsersLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, params);
    QFETCH(QString, idStr);
    QFETCH(bool, found);
    QFETCH(QString, setting);

    // If this Qt does not upper-case i to U+0130, a Turkish row tests nothing different.
    if (locale.language() == QLocale::Turkish
        && locale.toUpper(QStringLiteral("i")) != QStringLiteral("\u0130"))
        QSKIP("this Qt has no Turkish letter-case rules (built without ICU)");
    // Captures the current default. It is restored before the QCOMPAREs, so a failing comparison
    // cannot leave the Turkish default for later tests.
    const QLocale previous;
    QLocale::setDefault(locale);
    QString value;
    const bool result = FindRunTimeParameterIn(params, idStr, value);
    QLocale::setDefault(previous);
    QCOMPARE(result, found);
    QCOMPARE(value, setting);
}

// words go to the probe verbatim. params and joined are what it should report. idStr, found and
// setting describe one lookup. Each case runs with and without an application object.
void TestQorParams::ownCommandLine_data()
{
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("withApp");
    QTest::addColumn<QStringList>("params");
    QTest::addColumn<QString>("joined");
    QTest::addColumn<QString>("idStr");
    QTest::addColumn<bool>("found");
    QTest::addColumn<QString>("setting");

    const QStringList installer = list({ "INSTALL=Kelmora.exe", "server=\\\\srv\\progs" });
    for (const bool withApp : { true, false }) {
        const char *kind = withApp ? "application" : "no application";
        QTest::addRow("%s: no parameters", kind) << QStringList() << withApp << QStringList() << ""
                                                 << "DEBUG" << false << "";
        QTest::addRow("%s: named value", kind)
            << installer << withApp << installer << "INSTALL=Kelmora.exe server=\\\\srv\\progs"
            << "SERVER=" << true << "\\\\srv\\progs";
        QTest::addRow("%s: word with blanks stays one word", kind)
            << list({ "User= bob ", "DEBUG" }) << withApp << list({ "User= bob ", "DEBUG" })
            << "User= bob  DEBUG"
            << "user" << true << "bob";
        // The empty word ends the list, so LOCAL=b is never seen.
        QTest::addRow("%s: empty word ends the list", kind)
            << list({ "a", "", "LOCAL=b" }) << withApp << list({ "a" }) << "a"
            << "LOCAL" << false << "";
        QTest::addRow("%s: non-ASCII value", kind) << list({ "User=J\u00f6rg" }) << withApp
                                                   << list({ "User=J\u00f6rg" }) << "User=J\u00f6rg"
                                                   << "USER" << true << "J\u00f6rg";
    }
}

void TestQorParams::ownCommandLine()
{
    QFETCH(QStringList, words);
    QFETCH(bool, withApp);
    QFETCH(QStringList, params);
    QFETCH(QString, joined);
    QFETCH(QString, idStr);
    QFETCH(bool, found);
    QFETCH(QString, setting);

    // Only idStr is looked up, and its entry is read from find.
    const ProbeReport report = runProbe(words, { idStr }, withApp);
    QCOMPARE(report.params, params);
    QCOMPARE(report.joined, joined);
    const QJsonObject lookup = report.find.value(idStr).toObject();
    QCOMPARE(lookup.value(QStringLiteral("found")).toBool(), found);
    // In every row, the probe's bare entry has to agree with found.
    QCOMPARE(lookup.value(QStringLiteral("bare")).toBool(), found);
    QCOMPARE(lookup.value(QStringLiteral("value")).toString(), setting);

    const QFileInfo probe(qEnvironmentVariable("KELMORA_PARAMS_PROBE"));
    // Both paths are compared in canonical form, and the folder ends in '/'.
    QCOMPARE(report.exename, probe.canonicalFilePath());
    QCOMPARE(report.exepath, probe.canonicalPath() + QLatin1Char('/'));
}

// Runs in this process, so the name is the test program's own file.
void TestQorParams::ownLocation()
{
    const QString path = findexepath();
    const QString name = findexename();
    QVERIFY(path.endsWith(QLatin1Char('/')));
    QVERIFY(QFileInfo(name).isFile());
    QCOMPARE(QFileInfo(name).absolutePath() + QLatin1Char('/'), path);
    QCOMPARE(QFileInfo(name).fileName(), QStringLiteral("tst_qorparams"));
}

// An untraced run has to report ide as false. On Linux, a run traced from its start has to report
// true, unless the system refuses tracing.
void TestQorParams::debuggerIsSeen()
{
    QProcess plain;
    plain.start(qEnvironmentVariable("KELMORA_PARAMS_PROBE"), QStringList());
    QVERIFY(plain.waitForFinished(60000));
    QCOMPARE(QJsonDocument::fromJson(plain.readAllStandardOutput()).object().value(
                 QStringLiteral("ide")),
        QJsonValue(false));
#ifdef Q_OS_LINUX
    int exitCode = -1;
    const QJsonObject traced = runTracedProbe(exitCode);
    // Refusal is reported by the child through NoTracing.
    if (exitCode == NoTracing)
        QSKIP("this system lets no process be traced");
    QCOMPARE(exitCode, 0);
    QCOMPARE(traced.value(QStringLiteral("ide")), QJsonValue(true));
#endif
}

void TestQorParams::localIp()
{
    // A value already cached is returned unchanged.
    LocalIP = QStringLiteral("10.1.2.3");
    QCOMPARE(findlocalip(), QStringLiteral("10.1.2.3"));

    // The fallback is asked again; whatever comes back is a dotted IPv4 address and is cached.
    LocalIP = QStringLiteral("1.0.0.7");
    // The new result is stored back in LocalIP.
    const QString fresh = findlocalip();
    QCOMPARE(LocalIP, fresh);
    QHostAddress address;
    QVERIFY2(address.setAddress(fresh), qPrintable(fresh));
    QCOMPARE(address.protocol(), QAbstractSocket::IPv4Protocol);
    QCOMPARE(fresh.count(QLatin1Char('.')), 3);
    // Cleared so that no later test starts with a cached value.
    LocalIP.clear();
}

void TestQorParams::httpPrefix_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("folder"); // "tmp", "tmp/" or "" (the program's own folder)
    QTest::addColumn<bool>("plainOnly");
    QTest::addColumn<QString>("prefix");

    // Here Qt's TLS backend decides; the Windows library files are neither needed nor enough.
    const QStringList both = list({ "libeay32.dll", "ssleay32.dll" });
    QTest::newRow("no library files") << QStringList() << "tmp" << false << "https://";
    QTest::newRow("folder with delimiter") << QStringList() << "tmp/" << false << "https://";
    QTest::newRow("the Windows library files change nothing") << both << "tmp" << false << "https://";
    QTest::newRow("empty folder: the program's own") << QStringList() << "" << false << "https://";
    QTest::newRow("plain only") << both << "tmp" << true << "http://";
    QTest::newRow("plain only, no library files") << QStringList() << "tmp" << true << "http://";
}

void TestQorParams::httpPrefix()
{
    QFETCH(QStringList, files);
    QFETCH(QString, folder);
    QFETCH(bool, plainOnly);
    QFETCH(QString, prefix);

    if (!plainOnly && !QSslSocket::supportsSsl())
        QSKIP("Qt's TLS backend (OpenSSL 3) cannot be loaded on this machine");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    for (const QString &name : files) {
        QFile file(dir.filePath(name));
        // Empty files are enough, because only their names are present.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    QString aFolder = folder;
    // "tmp" is replaced by the real path, keeping any trailing '/'; an empty folder stays empty.
    aFolder.replace(QStringLiteral("tmp"), dir.path());
    QCOMPARE(httpprefix(aFolder, plainOnly), prefix);
}

// Runs without a GUI application object, since no widgets are used.
QTEST_GUILESS_MAIN(TestQorParams)
#include "tst_qorparams.moc"
