#pragma once
// The steps installs and restores share: one installer at a time per folder, a copy that counts
// only when whole, and the swap that never leaves the folder without its live build.

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

namespace Kelmora {

// Null, with the message, when the folder cannot be locked or stays locked too long.
std::unique_ptr<QLockFile> lockinstallfolder(const QString &localFolder, QString &message,
    const std::function<QString(int, const QString &)> &failure = {});

// A fixed hidden name beside the live build; only restores use it, under the folder's lock.
QString stagedcopyname(const QString &localFolder, const QString &name);
bool copyiswhole(const QString &source, const QString &copy);
bool swapincopy(const QString &localFolder, const QString &name, const QString &copy);

} // namespace Kelmora
