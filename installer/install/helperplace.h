#pragma once
// Where the privileged helper stands and what it serves. Nothing here comes from the caller: the
// programs folder is the helper's own folder, and the machine's settings folder lies at a fixed
// place beside it (for /opt/kelmora/, /etc/kelmora/).

#include <QString>

namespace Kelmora::Helper {

struct TPlace {
    QString localFolder; // with a trailing delimiter
    QString settingsFolder;
    QString problem; // why the helper will not run from here; empty when it will
};

// From the path of the running helper.
TPlace placeof(const QString &helperPath);

} // namespace Kelmora::Helper
