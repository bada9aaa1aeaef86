// Brings the launcher window into one of its arrangements and photographs the screen with
// ImageMagick's import, for the documentation. Run under Xvfb by docs/make-launcher-screenshots.sh:
//     launcher_screenshots login|location|launch|firstrun <file.png> [PROGRAMS LOCAL]
// PROGRAMS and LOCAL are the programs folder and the local folder, as a deployed machine has them
// (/srv/kelmora/programs/, /opt/kelmora/); without them a throw-away machine's folders are used.
// firstrun is the first start on a machine, with its message still open.

#include "launcherfixture.h"

#include "common/dialogs/qorapplication.h"
#include "common/dialogs/qorwidgets.h"
#include "common/lib/qorfiles.h"
#include "tests/support/qortestmodal.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace LauncherTest;

namespace {

const QDateTime BuildTime(QDate(2026, 3, 2), QTime(9, 30));

// The folders the pictures show, each with a trailing delimiter.
struct Setup {
    QString programs;
    QString local;
};

void prepareFolders(const Machine &machine, const Setup &setup)
{
    QDir().mkpath(setup.programs + QStringLiteral("files"));
    QDir().mkpath(setup.local);
    machine.writeUsers({{QStringLiteral("anna"), QStringLiteral("s3cret")},
                        {QStringLiteral("tess"), QStringLiteral("t"), QStringLiteral("1")}},
                       setup.programs + QStringLiteral("files/Users.data"));
    for (const char *name : {"Kelmora.exe", "Kelmora-new.exe", "Kelmora-test.exe"}) {
        const QString file = QString::fromLatin1(name);
        Machine::writeFile(setup.programs + file, "build", BuildTime);
        Machine::writeFile(setup.local + file, "build", BuildTime);
    }
    machine.writeSettings(withoutDelimiter(setup.programs), QString());
}

void type(TKelmoraStartfm &window, const char *box, const QString &text)
{
    window.findChild<QLineEdit *>(QString::fromLatin1(box))->setText(text);
}

bool arrange(TKelmoraStartfm &window, const QString &state, const Setup &setup)
{
    if (state == QStringLiteral("login")) {
        type(window, "Userlabed", QStringLiteral("anna"));
        type(window, "Passworded", QStringLiteral("s3cret"));
        return true;
    }
    if (state == QStringLiteral("location")) {
        // As a person types them, without the trailing delimiter.
        type(window, "Foldered", withoutDelimiter(setup.programs));
        type(window, "Datafoldered", setup.programs + QStringLiteral("files"));
        return true;
    }
    if (state == QStringLiteral("launch")) {
        type(window, "Userlabed", QStringLiteral("tess"));
        type(window, "Passworded", QStringLiteral("t"));
        window.LoginbtnClick();
        return true;
    }
    return false;
}

int photograph(const QRect &frame, const QString &file)
{
    const QString crop = QStringLiteral("%1x%2+%3+%4")
                             .arg(frame.width())
                             .arg(frame.height())
                             .arg(frame.x())
                             .arg(frame.y());
    return QProcess::execute(QStringLiteral("import"),
                             {QStringLiteral("-window"), QStringLiteral("root"),
                              QStringLiteral("-crop"), crop, QStringLiteral("+repage"), file});
}

// The message is photographed over the window before it is answered.
int photographFirstRun(const Setup &setup, const QString &file)
{
    TKelmoraStartfm window{setup.local, QStringList()};
    QorLib::setMainForm(&window);
    window.move(0, 0);
    int result = 1;
    auto answer = QorTest::whenModal(
        [](QWidget *modal) { return QorTest::modalButton(modal, QStringLiteral("OK")); },
        [&](QWidget *modal) {
            QTest::qWait(500);
            result = photograph(window.frameGeometry(), file);
            QTest::mouseClick(QorTest::modalButton(modal, QStringLiteral("OK")), Qt::LeftButton);
        });
    window.show();
    // A start-up that never finishes shows as the missing answer below.
    (void)QTest::qWaitFor([&] { return startupFinished(window); });
    QorLib::setMainForm(nullptr);
    return answer->done ? result : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QorLib::QorApplicationScope library;
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 3 && args.size() != 5) {
        qWarning("usage: launcher_screenshots login|location|launch|firstrun <file.png> "
                 "[PROGRAMS LOCAL]");
        return 2;
    }
    const QString state = args.at(1);
    Machine machine;
    const Setup setup = args.size() == 5
        ? Setup{QorLib::addtrailing(args.at(3)), QorLib::addtrailing(args.at(4))}
        : Setup{machine.programs(), machine.local()};
    if (state == QStringLiteral("firstrun"))
        return photographFirstRun(setup, args.at(2));
    prepareFolders(machine, setup);
    // The location picture is the first start on a machine: no settings yet.
    if (state == QStringLiteral("location"))
        QFile::remove(machine.settingsFile());
    MessageCatcher catcher;
    auto window = openLauncher(machine, {QStringLiteral("Site=Head office")}, setup.local);
    QorLib::setMainForm(window.get());
    window->move(0, 0);
    if (!arrange(*window, state, setup))
        return 2;
    QTest::qWait(500);
    const int result = photograph(window->frameGeometry(), args.at(2));
    QorLib::setMainForm(nullptr);
    return result;
}
