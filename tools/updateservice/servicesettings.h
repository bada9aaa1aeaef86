#pragma once
// How the stand-in service was started: its command line, checked.

#include <QHash>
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
    // What a hostile site does: a check of the key also answers for the value; a check of a
    // bloated name answers more than a client may read.
    QHash<QString, QString> smuggled;
    QStringList bloatNames;
    QString logFile;
};

enum class TSettingsResult { Run, ShowHelp, Refused };

// On Refused, *message says what was wrong; on ShowHelp it holds the help text.
TSettingsResult readSettings(
    const QStringList &arguments, TServiceSettings *settings, QString *message);

} // namespace Kelmora
