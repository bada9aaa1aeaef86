// Starting programs: the test helper runs as a real child process, with and without a wait.
#include "common/lib/platform/qorplatform.h"
#include "common/lib/qoranswering.h"
#include "common/lib/qorparams.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

using namespace QorLib;

namespace {

const int kLongWaitMs = 60000;

// Path of the helper program, read from the KELMORA_TEST_HELPER environment variable. If the
// variable is unset, this gives an empty string, and init() then fails every test because
// QFileInfo does not report an empty path as executable.
QString helper()
{
    return qEnvironmentVariable("KELMORA_TEST_HELPER");
}

QStringList list(std::initializer_list<const char *> items)
{
    QStringList result;
    for (const char *item : items)
        result.append(QString::fromUtf8(item));
    return result;
}

// The lines a helper wrote; empty until the file is complete.
QStringList readWords(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QString text = QString::fromUtf8(file.readAll());
    // A partly written file has no final newline yet, so returning empty here makes the QTRY_
    // polls keep waiting instead of comparing half a list.
    if (!text.endsWith(QLatin1Char('\n')))
        return {};
    // Drops the final newline before splitting so the list has no trailing empty word; for example
    // "a\nb c\n" becomes {"a", "b c"}.
    return text.chopped(1).split(QLatin1Char('\n'));
}

// Returns false if the file cannot be opened or fewer bytes were written than given. The execute
// bits are set only after close().
bool writeFile(const QString &path, const QByteArray &content, bool executable)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return false;
    file.close();
    if (!executable)
        return true;
    // The execute bits are added to the current permissions rather than replacing them, so the
    // file stays readable and writable for later appends.
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
}

// A script that records its words in `log` and then runs them, standing in for pkexec and
// xdg-open.
bool writeRecordingTool(const QString &path, const QString &log, bool runWords)
{
    // printf '%s\n' "$@" puts each received word on its own line, which is the format readWords
    // expects. A single > truncates the log on each run, and the log path sits inside single
    // quotes.
    QByteArray script = "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + QFile::encodeName(log) + "'\n";
    // Without runWords the script ends after recording, unless the caller appends more lines to
    // it, as startElevated does.
    if (runWords)
        script += "exec \"$@\"\n";
    return writeFile(path, script, true);
}

// Replaces an environment variable for one test.
class EnvOverride
{
public:
    // pWasSet is needed because qgetenv gives an empty array both for an unset variable and for
    // one set to empty, and the destructor must restore whichever of the two held before.
    EnvOverride(const char *name, const QByteArray &value)
        : pName(name)
        , pOld(qgetenv(name))
        , pWasSet(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~EnvOverride()
    {
        // Runs at scope end, so a test that fails halfway through still restores PATH for the
        // tests that follow.
        if (pWasSet)
            qputenv(pName, pOld);
        else
            qunsetenv(pName);
    }
    // Copying is deleted so that exactly one object restores the variable.
    EnvOverride(const EnvOverride &) = delete;
    EnvOverride &operator=(const EnvOverride &) = delete;

private:
    // Only the pointer is kept; every caller in this file passes a string literal, which outlives
    // the object.
    const char *pName;
    QByteArray pOld;
    bool pWasSet;
};

// Sets the process working folder for one scope and restores the previous path on destruction.
// This matters for relative OUT files and for bare names in planStart.
class CurrentDirOverride
{
public:
    explicit CurrentDirOverride(const QString &dir)
        : pOld(QDir::currentPath())
    {
        QDir::setCurrent(dir);
    }
    ~CurrentDirOverride() { QDir::setCurrent(pOld); }
    CurrentDirOverride(const CurrentDirOverride &) = delete;
    CurrentDirOverride &operator=(const CurrentDirOverride &) = delete;

private:
    QString pOld;
};

} // namespace

// Qt Test runs each private slot as a test. Each `_data` slot supplies rows that the slot of the
// same name reads with QFETCH, and init() runs before each row. pDir is one temporary folder kept
// for the whole run, so files from earlier tests stay there; tests remove or overwrite the files
// they check.
class TestQorProcesses : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void waitForExitCode_data();
    void waitForExitCode();
    void waitRefused_data();
    void waitRefused();
    void waitKeepsEventsFlowing();
    void workOffThreadKeepsEventsFlowing();
    void staleStopFlagIsCleared();
    void stopFlagEndsWait();
    void quitEndsWait_data();
    void quitEndsWait();
    void startWithoutWaiting();
    void startRefused_data();
    void startRefused();
    void startElevated_data();
    void startElevated();
    void startDocument();
    void simpleStarts_data();
    void simpleStarts();
    void planStart_data();
    void planStart();
    void programOnlyRequests_data();
    void programOnlyRequests();

private:
    bool makeStartFolder();
    QTemporaryDir pDir;
};

void TestQorProcesses::init()
{
    QVERIFY(pDir.isValid());
    QVERIFY(QFileInfo(helper()).isExecutable());
    // Clears the global stop flag so that a flag set by stopFlagEndsWait or staleStopFlagIsCleared
    // cannot end the next test's wait.
    ForceAppWaittoStop = false;
}

void TestQorProcesses::waitForExitCode_data()
{
    // The helper is always given OUT=out.txt first, so each row lists only the words recorded
    // after it, and the exit code it should end with.
    QTest::addColumn<QString>("params");
    QTest::addColumn<bool>("inheritDir");
    QTest::addColumn<int>("visibility");
    QTest::addColumn<quint32>("exitCode");
    QTest::addColumn<QStringList>("words"); // after the OUT word

    // The visibility column varies (5, 1, -1) to show that the show code does not change the exit
    // code or the words.
    QTest::newRow("exit code comes back") << "EXIT=3" << false << 5 << 3u << list({ "EXIT=3" });
    QTest::newRow("exit code 0") << "EXIT=0" << false << 1 << 0u << list({ "EXIT=0" });
    QTest::newRow("exit code 255") << "EXIT=255" << false << 5 << 255u << list({ "EXIT=255" });
    QTest::newRow("quoted blanks arrive as one word")
        << "\"Password=a b\" EXIT=4" << false << 5 << 4u << list({ "Password=a b", "EXIT=4" });
    QTest::newRow("unquoted blanks split the word")
        << "Password=a b" << false << 5 << 0u << list({ "Password=a", "b" });
    QTest::newRow("empty quoted word vanishes")
        << "a \"\" b" << false << 5 << 0u << list({ "a", "b" });
    // Only blanks split words: $(), backticks, | and & arrive as literal words. The test also
    // checks that no PWNED file appears in the temp folder.
    QTest::newRow("shell characters are plain text")
        << ";touch${IFS}PWNED $(touch PWNED) `touch PWNED` | &" << false << 5 << 0u
        << list({ ";touch${IFS}PWNED", "$(touch", "PWNED)", "`touch", "PWNED`", "|", "&" });
    QTest::newRow("non-ASCII words")
        << "User=J\u00f6rg" << false << 5 << 0u << list({ "User=J\u00f6rg" });
    QTest::newRow("negative show code") << "EXIT=6" << false << -1 << 6u << list({ "EXIT=6" });
    // In this row the program gets no explicit folder and must inherit the current one, which the
    // test sets to pDir.
    QTest::newRow("working folder inherited") << "EXIT=5" << true << 5 << 5u << list({ "EXIT=5" });
    // The shell's convention for a program ended by a signal.
    QTest::newRow("ended by a signal")
        << "SIGNAL=15" << false << 5 << 143u << list({ "SIGNAL=15" });
}

void TestQorProcesses::waitForExitCode()
{
    QFETCH(QString, params);
    QFETCH(bool, inheritDir);
    QFETCH(int, visibility);
    QFETCH(quint32, exitCode);
    QFETCH(QStringList, words);

    // The relative OUT file lands in the working folder the program got.
    const CurrentDirOverride current(inheritDir ? pDir.path() : QDir::currentPath());
    // An empty startDir makes the child inherit the current folder, which the line above set to
    // pDir; otherwise pDir is passed explicitly. Either way the relative out.txt lands in pDir. In
    // the non-inherit case the override only reapplies the current path.
    const QString startDir = inheritDir ? QString() : pDir.path();
    // Removes the previous row's output so a stale file cannot satisfy the comparison.
    QFile::remove(pDir.filePath(QStringLiteral("out.txt")));

    // 77 matches no row's expected code (0, 3, 4, 5, 6, 143, 255), so a call that leaves the code
    // untouched fails the comparison.
    quint32 code = 77;
    QVERIFY(StartAppAndWait(
        helper(), QStringLiteral("OUT=out.txt ") + params, startDir, visibility, code));
    // For the signal row, the helper is ended by signal 15, and the code becomes 128 + 15 = 143.
    QCOMPARE(code, exitCode);
    QCOMPARE(readWords(pDir.filePath(QStringLiteral("out.txt"))),
        QStringList { QStringLiteral("OUT=out.txt") } + words);
    QVERIFY(!QFile::exists(pDir.filePath(QStringLiteral("PWNED"))));
}

void TestQorProcesses::waitRefused_data()
{
    QTest::addColumn<QString>("app");

    QTest::newRow("missing program") << "missing";
    QTest::newRow("empty program name") << "";
    QTest::newRow("file that is not executable") << "readme.txt";
}

void TestQorProcesses::waitRefused()
{
    QFETCH(QString, app);

    // readme.txt has no execute bit, which drives the "not executable" row.
    QVERIFY(writeFile(pDir.filePath(QStringLiteral("readme.txt")), "text\n", false));
    // An opener would accept the document; without one the start is refused.
    const EnvOverride path("PATH", QFile::encodeName(pDir.path()));
    // Each refusal must overwrite the 77 with 1.
    quint32 code = 77;
    // An empty name is passed on as empty; joining it to pDir would instead name the temp folder
    // itself.
    QVERIFY(!StartAppAndWait(
        app.isEmpty() ? app : pDir.filePath(app), QStringLiteral("EXIT=0"), QString(), 5, code));
    QCOMPARE(code, 1u);
}

void TestQorProcesses::waitKeepsEventsFlowing()
{
    // No other event loop runs here, so the timers below can fire only if StartAppAndWait
    // processes events while it waits.
    bool waiting = false;
    bool firedWhileWaiting = false;
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ticks += waiting ? 1 : 0; });
    ticker.start(10);
    // The zero-delay shot copies `waiting`, which is true only between the two assignments around
    // the call. It therefore records true only if it ran during the wait.
    QTimer::singleShot(0, this, [&] { firedWhileWaiting = waiting; });

    waiting = true;
    quint32 code = 77;
    // The helper sleeps 400 ms, which leaves room for many 10 ms ticks while the wait is in
    // progress.
    const bool started
        = StartAppAndWait(helper(), QStringLiteral("SLEEP=400 EXIT=2"), QString(), 5, code);
    waiting = false;
    QVERIFY(started);
    QCOMPARE(code, 2u);
    QVERIFY(firedWhileWaiting);
    QVERIFY(ticks > 0);
}

// A look at a slow file server runs on a thread of its own while the window's timers fire; the
// caller sees everything the work wrote once it returns.
void TestQorProcesses::workOffThreadKeepsEventsFlowing()
{
    bool waiting = false;
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ticks += waiting ? 1 : 0; });
    ticker.start(10);

    waiting = true;
    // Both threads are recorded to prove that the work ran on a thread other than the caller's.
    QThread *caller = QThread::currentThread();
    QThread *worker = nullptr;
    QStringList written;
    // The lambda captures locals by reference. That is sound here because, as this test checks,
    // waitanswering returns only after the work has finished, and the ticker keeps firing on the
    // calling thread in the meantime.
    waitanswering([&] {
        worker = QThread::currentThread();
        // A 300 ms sleep at 10 ms ticks leaves room for about 30 ticks; the check asks for only 5
        // to allow for slow scheduling.
        QThread::msleep(300);
        written << QStringLiteral("done");
    });
    waiting = false;
    QVERIFY(worker && worker != caller);
    QCOMPARE(written, QStringList { QStringLiteral("done") });
    // On failure, QVERIFY2 prints the tick count that was actually reached.
    QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));

    // Work that is over at once still returns.
    int runs = 0;
    waitanswering([&] { ++runs; });
    QCOMPARE(runs, 1);
}

void TestQorProcesses::staleStopFlagIsCleared()
{
    // The flag is set before the call, yet exit code 3 is expected. So StartAppAndWait must clear
    // a flag left over from earlier rather than end its wait at once.
    ForceAppWaittoStop = true;
    quint32 code = 77;
    QVERIFY(StartAppAndWait(helper(), QStringLiteral("SLEEP=100 EXIT=3"), QString(), 5, code));
    QCOMPARE(code, 3u);
}

void TestQorProcesses::stopFlagEndsWait()
{
    const QString done = pDir.filePath(QStringLiteral("stop.done"));
    // The flag is set from the event loop, so it can only take effect once the wait is running and
    // processing events.
    QTimer::singleShot(0, this, [] { ForceAppWaittoStop = true; });
    quint32 code = 77;
    // The helper sleeps 1500 ms and then creates the DONE file, so it is still running when the
    // flag ends the wait.
    QVERIFY(StartAppAndWait(
        helper(), QStringLiteral("SLEEP=1500 EXIT=3 DONE=") + done, QString(), 5, code));
    // A wait ended this way reports ErrStillActive instead of the program's exit code.
    QCOMPARE(code, quint32(Platform::ErrStillActive));
    // The program is left to run to its end, and is collected afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), kLongWaitMs);
    // The function is polled until it returns 0, after the helper has finished.
    QTRY_COMPARE_WITH_TIMEOUT(Platform::reapAbandonedPrograms(), 0, kLongWaitMs);
}

void TestQorProcesses::quitEndsWait_data()
{
    // appExitCode is the value QCoreApplication::exec() must return; quit() counts as exit code 0.
    QTest::addColumn<bool>("useQuit");
    QTest::addColumn<int>("appExitCode");

    QTest::newRow("exit with a code") << false << 7;
    QTest::newRow("quit") << true << 0;
}

void TestQorProcesses::quitEndsWait()
{
    QFETCH(bool, useQuit);
    QFETCH(int, appExitCode);

    const QString done = pDir.filePath(QStringLiteral("quit.done"));
    QFile::remove(done);
    bool started = false;
    bool returned = false;
    quint32 code = 77;
    // The outer shot runs the wait from inside QCoreApplication::exec(), so a quit request issued
    // during the wait reaches the application's own loop.
    QTimer::singleShot(0, this, [&] {
        // This shot is queued before the wait starts, so it can run only from the wait's event
        // processing; it asks the application to end while the wait is active.
        QTimer::singleShot(0, this, [&] {
            if (useQuit)
                QCoreApplication::quit();
            else
                QCoreApplication::exit(appExitCode);
        });
        started = StartAppAndWait(
            helper(), QStringLiteral("SLEEP=1500 DONE=") + done, QString(), 5, code);
        returned = true;
    });
    // exec() cannot return before the outer lambda does. It must return the exit code that was
    // asked for, so the request has to survive the inner wait and end this loop.
    QCOMPARE(QCoreApplication::exec(), appExitCode);
    QVERIFY(returned);
    QVERIFY(started);
    QCOMPARE(code, quint32(Platform::ErrStillActive));
    // The helper outlives the ended wait; polling for its DONE file keeps the test running until
    // the helper has finished.
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), kLongWaitMs);
}

void TestQorProcesses::startWithoutWaiting()
{
    const QString done = pDir.filePath(QStringLiteral("detached.done"));
    // 12345 must come back unchanged, since a start without a wait reports no exit code.
    quint32 code = 12345;
    // The arguments are StartApp(program, words, working folder, verb, show code, code).
    // SLEEP=3000 means that a call which waited would find the DONE file present on return.
    QVERIFY(StartApp(helper(), QStringLiteral("OUT=out.txt \"a b\" c SLEEP=3000 DONE=") + done,
        pDir.path(), QString(), -1, code));
    QCOMPARE(code, 12345u);
    QVERIFY2(!QFile::exists(done), "StartApp waited for the program");
    // The quoted "a b" must arrive as a single word; the relative out.txt resolves against pDir,
    // the folder passed in.
    QTRY_COMPARE_WITH_TIMEOUT(readWords(pDir.filePath(QStringLiteral("out.txt"))),
        QStringList({ QStringLiteral("OUT=out.txt"), QStringLiteral("a b"), QStringLiteral("c"),
            QStringLiteral("SLEEP=3000"), QStringLiteral("DONE=") + done }),
        kLongWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(done), kLongWaitMs);
}

void TestQorProcesses::startRefused_data()
{
    // Each row must make StartApp fail with the given code. "helper" selects the real helper, so
    // the refusal must come from the verb or the folder.
    QTest::addColumn<QString>("app"); // "helper" or a name in the temp folder
    QTest::addColumn<QString>("verb");
    QTest::addColumn<QString>("startDir"); // relative to the temp folder, "" inherited
    QTest::addColumn<quint32>("errorCode");

    QTest::newRow("missing program") << "missing"
                                     << ""
                                     << "" << 2u;
    QTest::newRow("missing program, runas") << "missing"
                                            << "runas"
                                            << "" << 2u;
    QTest::newRow("document, runas") << "readme.txt"
                                     << "runas"
                                     << "" << 5u;
    QTest::newRow("document without an opener") << "readme.txt"
                                                << ""
                                                << "" << 5u;
    QTest::newRow("folder without an opener") << "folder"
                                              << "open"
                                              << "" << 5u;
    QTest::newRow("unknown verb") << "helper"
                                  << "print"
                                  << "" << 1155u;
    // The program exists, so code 2 comes from the missing working folder.
    QTest::newRow("missing working folder") << "helper"
                                            << ""
                                            << "nowhere" << 2u;
    // The working folder is a file that exists, and it is refused with a code (3) different from
    // the missing-folder rows.
    QTest::newRow("working folder is a file") << "helper"
                                              << ""
                                              << "readme.txt" << 3u;
}

void TestQorProcesses::startRefused()
{
    QFETCH(QString, app);
    QFETCH(QString, verb);
    QFETCH(QString, startDir);
    QFETCH(quint32, errorCode);

    QVERIFY(writeFile(pDir.filePath(QStringLiteral("readme.txt")), "text\n", false));
    // mkdir may fail because an earlier row already made the folder; the folder exists either way.
    QDir(pDir.path()).mkdir(QStringLiteral("folder"));
    // PATH holds only the temp folder, which has no opener or elevation tool, so the document,
    // folder and runas rows find none.
    const EnvOverride path("PATH", QFile::encodeName(pDir.path()));
    const QString program = app == QLatin1String("helper") ? helper() : pDir.filePath(app);
    const QString dir = startDir.isEmpty() ? QString() : pDir.filePath(startDir);

    // Every row expects a non-zero code, so starting from 0 proves the call wrote one.
    quint32 code = 0;
    QVERIFY(!StartApp(program, QStringLiteral("EXIT=0"), dir, verb, 5, code));
    QCOMPARE(code, errorCode);
}

void TestQorProcesses::startElevated_data()
{
    // These lines are appended after the recording lines, so they decide what the script does
    // after logging its words.
    QTest::addColumn<QByteArray>("helperEnd"); // what the stand-in helper does after noting its words
    QTest::addColumn<bool>("started");
    QTest::addColumn<int>("errorCode");
    QTest::newRow("rights granted") << QByteArray("exec \"$@\"\n") << true << 12345;
    // The 0.2 s sleep means the result must come from waiting for the script, not from an early
    // check.
    QTest::newRow("user declines") << QByteArray("/bin/sleep 0.2; exit 126\n") << false << 1223;
    QTest::newRow("authorisation fails") << QByteArray("exit 127\n") << false << 5;
}

// The stand-in helper notes its words and then grants, or refuses as pkexec does. The start waits
// for the answer; a refusal is a failed start with its code.
void TestQorProcesses::startElevated()
{
    QFETCH(QByteArray, helperEnd);
    QFETCH(bool, started);
    QFETCH(int, errorCode);
    QDir(pDir.path()).mkdir(QStringLiteral("bin"));
    // runWords is false, so the script only records; the appended helperEnd decides whether it
    // then runs the words.
    QVERIFY(writeRecordingTool(pDir.filePath(QStringLiteral("bin/pkexec")),
        pDir.filePath(QStringLiteral("pkexec.log")), false));
    // Opening in Append mode keeps the recording lines that were just written.
    QFile helperScript(pDir.filePath(QStringLiteral("bin/pkexec")));
    QVERIFY(helperScript.open(QIODevice::Append));
    helperScript.write(helperEnd);
    helperScript.close();
    // PATH holds only bin/, so the planner's lookup finds the recording pkexec script.
    const EnvOverride path("PATH", QFile::encodeName(pDir.filePath(QStringLiteral("bin"))));
    // As a process without the rights plans it, whoever runs the test.
    Platform::StartRequest request;
    request.app = helper();
    request.arguments = list({ "OUT=out.txt", "x y" });
    request.startDir = pDir.path();
    request.verb = QStringLiteral("runas");
    // Passing false means the process is treated as lacking the rights, so "runas" must route
    // through the elevation tool.
    const Platform::StartPlan plan = Platform::planStart(request, false);
    QVERIFY(plan.throughElevator);
    int code = 12345;
    int asked = 0;
    // The call returns whether the start succeeded and writes code only on failure; the granting
    // row expects the 12345 to remain.
    QCOMPARE(Platform::startPlanDetached(plan, request.startDir, code, [&asked] {
        ++asked;
        return true;
    }),
        started);
    QCOMPARE(code, errorCode);
    // The log shows that the plan gives pkexec the program path first and then the arguments, with
    // "x y" kept as one word.
    QCOMPARE(readWords(pDir.filePath(QStringLiteral("pkexec.log"))),
        QStringList({ helper(), QStringLiteral("OUT=out.txt"), QStringLiteral("x y") }));
    // Only the granting row execs the helper, which then writes out.txt in the requested folder.
    if (started) {
        QTRY_COMPARE_WITH_TIMEOUT(readWords(pDir.filePath(QStringLiteral("out.txt"))),
            QStringList({ QStringLiteral("OUT=out.txt"), QStringLiteral("x y") }), kLongWaitMs);
    }
}

void TestQorProcesses::startDocument()
{
    const QString document = pDir.filePath(QStringLiteral("readme.txt"));
    QVERIFY(writeFile(document, "text\n", false));
    QDir(pDir.path()).mkdir(QStringLiteral("bin"));
    QVERIFY(writeRecordingTool(pDir.filePath(QStringLiteral("bin/xdg-open")),
        pDir.filePath(QStringLiteral("opened.log")), false));
    const EnvOverride path("PATH", QFile::encodeName(pDir.filePath(QStringLiteral("bin"))));
    quint32 code = 12345;
    // A non-executable file is opened through xdg-open. The log expects only the document path, so
    // "ignored words" are dropped.
    QVERIFY(StartApp(document, QStringLiteral("ignored words"), QString(), QString(), 5, code));
    QTRY_COMPARE_WITH_TIMEOUT(readWords(pDir.filePath(QStringLiteral("opened.log"))),
        QStringList { document }, kLongWaitMs);
}

void TestQorProcesses::simpleStarts_data()
{
    QTest::addColumn<bool>("wait");
    QTest::addColumn<bool>("missing");

    QTest::newRow("start and wait") << true << false;
    QTest::newRow("start and wait, missing program") << true << true;
    QTest::newRow("start") << false << false;
    QTest::newRow("start, missing program") << false << true;
}

void TestQorProcesses::simpleStarts()
{
    QFETCH(bool, wait);
    QFETCH(bool, missing);

    const QString out = pDir.filePath(QStringLiteral("simple.txt"));
    // Removes any earlier output so the comparison sees this row's run only.
    QFile::remove(out);
    const QString app = missing ? pDir.filePath(QStringLiteral("missing")) : helper();
    // The exit code is dropped: only whether the program started counts.
    const QString params = QStringLiteral("OUT=") + out + QStringLiteral(" \"p q\" EXIT=3");
    // The waiting variant returns after the program ends, so its output is read once. The other
    // variant returns at start, so its output is polled.
    const bool started = wait ? SimpleStartAppandWait(app, params) : SimpleStartApp2(app, params);
    QCOMPARE(started, !missing);
    if (missing)
        return;
    const QStringList words { QStringLiteral("OUT=") + out, QStringLiteral("p q"),
        QStringLiteral("EXIT=3") };
    if (wait)
        QCOMPARE(readWords(out), words);
    else
        QTRY_COMPARE_WITH_TIMEOUT(readWords(out), words, kLongWaitMs);
}

void TestQorProcesses::planStart_data()
{
    // The program column is relative to pDir and "" means refused. Arguments that name prog,
    // readme.txt or folder are expanded to full paths in planStart.
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("verb");
    QTest::addColumn<bool>("elevated");
    QTest::addColumn<bool>("tools");
    QTest::addColumn<QString>("program"); // "" when refused
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("errorCode");

    const QStringList words = list({ "a", "b c" });
    // When the plan goes through pkexec, the program path comes first, followed by the arguments.
    const QStringList elevatedWords = list({ "prog", "a", "b c" });
    QTest::newRow("program, default verb") << "prog"
                                           << "" << false << true << "prog" << words << 0;
    QTest::newRow("program, OPEN") << "prog"
                                   << "OPEN" << false << true << "prog" << words << 0;
    QTest::newRow("program, runas, not elevated")
        << "prog"
        << "runas" << false << true << "bin/pkexec" << elevatedWords << 0;
    QTest::newRow("program, RunAs, elevated") << "prog"
                                              << "RunAs" << true << true << "prog" << words << 0;
    // tools is false, so PATH is nobin/, which has no pkexec; the plan is refused with 5.
    QTest::newRow("program, runas, no elevation helper")
        << "prog"
        << "runas" << false << false << "" << QStringList() << 5;
    QTest::newRow("document, default verb")
        << "readme.txt"
        << "" << false << true << "bin/xdg-open" << list({ "readme.txt" }) << 0;
    QTest::newRow("document, open")
        << "readme.txt"
        << "open" << false << true << "bin/xdg-open" << list({ "readme.txt" }) << 0;
    QTest::newRow("document, no opener") << "readme.txt"
                                         << "" << false << false << "" << QStringList() << 5;
    // A document cannot be run with runas; this is refused with 5 even when the process is already
    // elevated.
    QTest::newRow("document, runas, elevated")
        << "readme.txt"
        << "runas" << true << true << "" << QStringList() << 5;
    QTest::newRow("folder, default verb")
        << "folder"
        << "" << false << true << "bin/xdg-open" << list({ "folder" }) << 0;
    QTest::newRow("missing file") << "missing"
                                  << "" << false << true << "" << QStringList() << 2;
    QTest::newRow("missing file, runas") << "missing"
                                         << "runas" << false << true << "" << QStringList() << 2;
    QTest::newRow("unknown verb") << "prog"
                                  << "print" << false << true << "" << QStringList() << 1155;
    // "./prog" resolves against the current folder, which planStart sets to pDir, and becomes a
    // full path.
    QTest::newRow("relative path") << "./prog"
                                   << "" << false << true << "prog" << words << 0;
    // readme.txt is not on PATH but sits in the current folder, so it is found there and opened
    // through xdg-open.
    QTest::newRow("bare name in the current folder")
        << "readme.txt"
        << "" << false << true << "bin/xdg-open" << list({ "readme.txt" }) << 0;
    // A bare name that is not in the current folder is looked up on PATH, here in bin/.
    QTest::newRow("bare name on PATH") << "qortool"
                                       << "" << false << true << "bin/qortool" << words << 0;
    QTest::newRow("bare name nowhere") << "qornotool"
                                       << "" << false << true << "" << QStringList() << 2;
    QTest::newRow("empty name") << ""
                                << "" << false << true << "" << QStringList() << 2;
}

void TestQorProcesses::planStart()
{
    QFETCH(QString, app);
    QFETCH(QString, verb);
    QFETCH(bool, elevated);
    QFETCH(bool, tools);
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    QFETCH(int, errorCode);

    const QDir dir(pDir.path());
    QVERIFY(makeStartFolder());
    const CurrentDirOverride current(pDir.path());
    // tools chooses bin/ or nobin/. Only bin/ has pkexec and xdg-open, while both have qortool.
    const EnvOverride path("PATH",
        QFile::encodeName(dir.filePath(tools ? QStringLiteral("bin") : QStringLiteral("nobin"))));

    Platform::StartRequest request;
    request.app = app;
    request.arguments = list({ "a", "b c" });
    request.verb = verb;
    // elevated tells the planner whether the process already has the rights, which decides whether
    // runas needs pkexec.
    const Platform::StartPlan plan = Platform::planStart(request, elevated);
    QCOMPARE(plan.errorCode, errorCode);
    QCOMPARE(plan.program, program.isEmpty() ? QString() : dir.filePath(program));
    // The expected words are copied, and file names become full paths; for example "prog" becomes
    // pDir + "/prog", while "a" and "b c" stay as they are.
    QStringList expected = arguments;
    // The file names the plan passes on are full paths.
    for (QString &word : expected) {
        if (word == QLatin1String("prog") || word == QLatin1String("readme.txt")
            || word == QLatin1String("folder"))
            word = dir.filePath(word);
    }
    QCOMPARE(plan.arguments, expected);
}

// A program, a document and a folder beside each other, and helpers in bin/ (nobin/ lacks them).
bool TestQorProcesses::makeStartFolder()
{
    QDir dir(pDir.path());
    // && stops at the first failure. The repeated mkpath calls also succeed when an earlier test
    // already made the folders.
    bool made = writeFile(dir.filePath(QStringLiteral("prog")), "#!/bin/sh\n", true)
        && writeFile(dir.filePath(QStringLiteral("readme.txt")), "text\n", false)
        && dir.mkpath(QStringLiteral("folder")) && dir.mkpath(QStringLiteral("bin"))
        && dir.mkpath(QStringLiteral("nobin"));
    // Each tool is a minimal script with the execute bit. nobin/ gets only qortool, so PATH
    // lookups work there but no opener or elevation tool is found.
    for (const char *tool : { "bin/pkexec", "bin/xdg-open", "bin/qortool", "nobin/qortool" })
        made = made && writeFile(dir.filePath(QString::fromLatin1(tool)), "#!/bin/sh\n", true);
    return made;
}

void TestQorProcesses::programOnlyRequests_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<int>("errorCode");
    // Only an executable file is accepted when programOnly is set; the other rows give the codes
    // listed.
    QTest::newRow("program") << "prog" << 0;
    // Opened as a document it would start without its words, and count as started.
    QTest::newRow("file without the execute bit") << "readme.txt" << 193;
    QTest::newRow("folder") << "folder" << 5;
    QTest::newRow("missing file") << "missing" << 2;
}

void TestQorProcesses::programOnlyRequests()
{
    QFETCH(QString, app);
    QFETCH(int, errorCode);
    const QDir dir(pDir.path());
    QVERIFY(makeStartFolder());
    const CurrentDirOverride current(pDir.path());
    const EnvOverride path("PATH", QFile::encodeName(dir.filePath(QStringLiteral("bin"))));
    Platform::StartRequest request;
    request.app = app;
    request.arguments = list({ "User=anna" });
    // programOnly makes the planner refuse anything that is not a program, rather than open it as
    // a document.
    request.programOnly = true;
    const Platform::StartPlan plan = Platform::planStart(request, false);
    QCOMPARE(plan.errorCode, errorCode);
    // On success the plan names the full path of the program; on refusal the program is empty.
    QCOMPARE(plan.program, errorCode == 0 ? dir.filePath(app) : QString());
}

// Builds main() on a QCoreApplication, which quitEndsWait needs for its exec() call.
QTEST_GUILESS_MAIN(TestQorProcesses)
#include "tst_qorprocesses.moc"
