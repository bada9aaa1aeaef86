#pragma once
// How the stand-in service was started: its command line, checked.

#include <QString>
#include <QStringList>

namespace Kelmora {

struct TServiceSettings {
    quint16 port = 0;
    QString buildsFolder;
    QString outbox;
    QString password;
    QString webFolder;
    QStringList faultNames;
    QString logFile;
};

enum class TSettingsResult { Run, ShowHelp, Refused };

// On Refused, *message says what was wrong; on ShowHelp it holds the help text.
TSettingsResult readSettings(
    const QStringList &arguments, TServiceSettings *settings, QString *message);

} // namespace Kelmora
