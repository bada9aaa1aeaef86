#pragma once
// Small fixtures shared by the file tests: real files in a temporary folder.

#include "common/lib/platform/qorplatform.h"
#include "tests/support/qortestdata.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QtTest>

#include <initializer_list>

namespace FileFixtures {

inline bool writeBytes(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

inline bool setModified(const QString &path, const QDateTime &time)
{
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(time, QFileDevice::FileModificationTime);
}

// Modification time with its nanoseconds, as the file system holds it ("" when unknown).
inline QString preciseModified(const QString &path)
{
    QProcess stat;
    stat.start(QStringLiteral("stat"), { QStringLiteral("-c"), QStringLiteral("%.9Y"), path });
    if (!stat.waitForFinished() || stat.exitCode() != 0)
        return QString();
    return QString::fromLatin1(stat.readAllStandardOutput()).trimmed();
}

// Permission bits do not stop the administrator: tests of "access denied" need another user.
inline bool permissionsApply()
{
    return !QorLib::Platform::isElevated();
}

// Replaces %T in a text by the temporary folder's path.
inline QString expand(const QString &text, const QTemporaryDir &dir)
{
    QString result = text;
    return result.replace(QStringLiteral("%T"), dir.path());
}

// Names in a folder, hidden ones included, sorted.
inline QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace FileFixtures
