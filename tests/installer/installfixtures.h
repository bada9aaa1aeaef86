#pragma once
// Fixtures of the installer tests: a server folder and a local folder with real program files,
// and a look at what an install left behind.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>

namespace InstallFixtures {

inline bool writefile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readfile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// A program file with a given age, so that copies can be told apart by their time too. Ages count
// from one moment of the run: two files of the same age have the same time to the millisecond, as a
// build and its copy do, however slowly the machine writes them.
inline bool writeprogram(const QString &path, const QByteArray &bytes, int ageSeconds = 3600)
{
    static const QDateTime now = QDateTime::currentDateTime();
    if (!writefile(path, bytes))
        return false;
    QFile file(path);
    return file.open(QIODevice::ReadWrite)
        && file.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime);
}

// Every name in the folder, hidden ones too, sorted.
inline QStringList allnames(const QString &folder)
{
    return QDir(folder).entryList(
        QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The contents of name.X01 .. name.X10 that exist, in number order, as "01=...".
inline QStringList backups(const QString &folder, const QString &name)
{
    QStringList found;
    for (int k = 1; k <= 12; ++k) {
        const QString number = QString::number(k).rightJustified(2, QLatin1Char('0'));
        const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".X") + number;
        if (QFileInfo::exists(path))
            found.append(number + QLatin1Char('=') + QString::fromLatin1(readfile(path)));
    }
    return found;
}

inline QString slash(const QString &folder)
{
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace InstallFixtures
