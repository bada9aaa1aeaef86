// The login against the shared users file: one section per user, the password scrambled.

#include "kelmorastartu.h"

#include "common/crypto/qorscramble.h"
#include "common/dialogs/qoraccess.h"
#include "common/dialogs/qormessages.h"
#include "common/lib/qoranswering.h"
#include "common/lib/platform/qoriniprofile.h"
#include "ui_kelmorastartu.h"

void TKelmoraStartfm::LoginbtnClick()
{
    // One login per run: the check lets window messages run, and a second login would start
    // the main program a second time.
    if (pChecking || pLoggedIn)
        return;
    // One read of the users file for the whole check: it usually lies on a file server, so the
    // window keeps answering while it is read, and a second Return meanwhile is not taken.
    pChecking = true;
    const QorLib::TQorIniFile users
        = QorLib::answered([this] { return QorLib::TQorIniFile::Snapshot(Usersininame); });
    pChecking = false;
    // Closed while the file was read: nothing more is done for this run.
    if (!isVisible())
        return;
    // A file that cannot be read is no wrong password: say which file and why. The message line
    // is short; the whole text goes to a warning.
    if (!Usersininame.isEmpty() && users.LastError() != 0) {
        refuselogin(QStringLiteral("Cannot read the users file"),
                    QStringLiteral("Cannot read the users file ") + Usersininame
                        + QStringLiteral(" (") + users.LastErrorText() + QLatin1Char(')'));
        return;
    }
    const QString user = ui->Userlabed->text();
    // A section without a single key counts as no user, as profile reads see it: it sets no
    // password, and taking it as a user would let anyone in under that name with an empty one.
    if (user.isEmpty() || Usersininame.isEmpty() || !users.SectionExists(user)) {
        if (!user.isEmpty() && users.ReadSections().contains(user, Qt::CaseInsensitive))
            log(QStringLiteral("User section without keys, not logged in: ") + user);
        refusecredentials();
        return;
    }
    const QString stored = users.ReadString(user, QStringLiteral("Password"), QString());
    // A scramble key that cannot key the cipher unscrambles everything to the empty text: that
    // must not let an empty password in.
    bool keyUsable = false;
    const QString expected = QorLib::decrypt(stored, &keyUsable);
    if (!keyUsable || expected != ui->Passworded->text()) {
        refusecredentials();
        return;
    }
    // The main program's command line cannot carry a double quote: the words after it would
    // reach the program wrongly.
    if (user.contains(QLatin1Char('"')) || expected.contains(QLatin1Char('"'))) {
        refuselogin(QStringLiteral("This password cannot be used"),
                    QStringLiteral("Your user name or password holds a double quote (\"), which "
                                   "Kelmora cannot receive. An administrator must change it."));
        return;
    }
    Showtestversion = users.ReadBool(user, QStringLiteral("UseTestVersion"), false);
    pLoggedIn = true;
    ui->Loginpnl->hide();
    ShowLaunchpnl();
    focuslaunchpnl();
}

// Both boxes keep what was typed; the password is focused and selected whole, so the next attempt
// replaces it rather than being typed after it, and a screen reader hears why.
void TKelmoraStartfm::refusecredentials()
{
    ui->Startlab->setText(QStringLiteral("Incorrect User/Password"));
    ui->Passworded->setFocus(Qt::OtherFocusReason);
    ui->Passworded->selectAll();
    QorLib::announce(ui->Startlab);
}

void TKelmoraStartfm::focuslaunchpnl()
{
    for (QWidget *button : { ui->Startbtn, ui->Newbtn, ui->Closebtn }) {
        if (button->isVisibleTo(this) && button->isEnabled()) {
            button->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TKelmoraStartfm::refuselogin(const QString &line, const QString &warning)
{
    ui->Startlab->setText(line);
    QorLib::announce(ui->Startlab);
    log(warning);
    QorLib::ShowWarning(warning, QString());
}
