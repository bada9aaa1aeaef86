// Brings the launcher window into one of its arrangements on a throw-away machine and
// photographs the screen with ImageMagick's import, for the documentation. Run under Xvfb by
// docs/make-launcher-screenshots.sh:
//     launcher_screenshots login|location|launch|firstrun <file.png>
// firstrun is the first start on a machine, with its message still open.

#include "launcherfixture.h"

#include "common/dialogs/qorapplication.h"
#include "common/dialogs/qorwidgets.h"
#include "tests/support/qortestmodal.h"

#include <QApplication>
#include <QLineEdit>
#include <QProcess>
#include <QTest>

using namespace LauncherTest;

namespace {

const QDateTime BuildTime(QDate(2026, 3, 2), QTime(9, 30));

void prepareFolders(const Machine &machine)
{
    machine.writeUsers({{QStringLiteral("anna"), QStringLiteral("s3cret")},
                        {QStringLiteral("tess"), QStringLiteral("t"), QStringLiteral("1")}});
    for (const char *name : {"Kelmora.exe", "Kelmora-new.exe", "Kelmora-test.exe"}) {
        const QString file = QString::fromLatin1(name);
        Machine::writeFile(machine.programs() + file, "build", BuildTime);
        Machine::writeFile(machine.local() + file, "build", BuildTime);
    }
    QString programs = machine.programs();
    programs.chop(1);
    machine.writeSettings(programs, QString());
}

void type(TKelmoraStartfm &window, const char *box, const QString &text)
{
    window.findChild<QLineEdit *>(QString::fromLatin1(box))->setText(text);
}

bool arrange(TKelmoraStartfm &window, const QString &state)
{
    if (state == QStringLiteral("login")) {
        type(window, "Userlabed", QStringLiteral("anna"));
        type(window, "Passworded", QStringLiteral("s3cret"));
        return true;
    }
    if (state == QStringLiteral("location")) {
        type(window, "Foldered", QStringLiteral("/srv/kelmora/progs"));
        type(window, "Datafoldered", QStringLiteral("/srv/kelmora/files"));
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
int photographFirstRun(const Machine &machine, const QString &file)
{
    TKelmoraStartfm window{machine.local(), QStringList()};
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
    if (args.size() != 3) {
        qWarning("usage: launcher_screenshots login|location|launch|firstrun <file.png>");
        return 2;
    }
    const QString state = args.at(1);
    Machine machine;
    if (state == QStringLiteral("firstrun"))
        return photographFirstRun(machine, args.at(2));
    prepareFolders(machine);
    // The location picture is the first start on a machine: no settings yet.
    if (state == QStringLiteral("location"))
        QFile::remove(machine.settingsFile());
    MessageCatcher catcher;
    auto window = openLauncher(machine, {QStringLiteral("Site=Head office")});
    QorLib::setMainForm(window.get());
    window->move(0, 0);
    if (!arrange(*window, state))
        return 2;
    QTest::qWait(500);
    const int result = photograph(window->frameGeometry(), args.at(2));
    QorLib::setMainForm(nullptr);
    return result;
}
