// The login against the shared users file: one section per user, the password scrambled.

#include "kelmorastartu.h"

#include "platform/qoriniprofile.h"
#include "qorscramble.h"
#include "ui_kelmorastartu.h"

void TKelmoraStartfm::LoginbtnClick()
{
    // The check lets window messages run; a login meanwhile would start a second one.
    if (pChecking)
        return;
    // One read of the users file for the whole check: it usually lies on a file server.
    const QorLib::TQorIniFile users = QorLib::TQorIniFile::Snapshot(Usersininame);
    const QString user = ui->Userlabed->text();
    if (user.isEmpty() || Usersininame.isEmpty() || !users.SectionExists(user)) {
        ui->Startlab->setText(QStringLiteral("Incorrect User/Password"));
        return;
    }
    const QString stored = users.ReadString(user, QStringLiteral("Password"), QString());
    // A scramble key that cannot key the cipher unscrambles everything to the empty text: that
    // must not let an empty password in.
    bool keyUsable = false;
    const QString expected = QorLib::decrypt(stored, &keyUsable);
    if (!keyUsable || expected != ui->Passworded->text()) {
        ui->Startlab->setText(QStringLiteral("Incorrect User/Password"));
        return;
    }
    Showtestversion = users.ReadBool(user, QStringLiteral("UseTestVersion"), false);
    ui->Loginpnl->hide();
    ShowLaunchpnl();
}
