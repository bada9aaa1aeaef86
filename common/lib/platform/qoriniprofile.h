#pragma once
// Ini profile files with the semantics every settings file of the system relies on: section and
// key names matched ignoring letter case, values trimmed and one pair of enclosing quotes removed
// on reading, writes that keep every other line of the file as it was, 8-bit code page on disk.
// Deliberately not QSettings: its escapes and comma lists would change values such as passwords.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace QorLib {

class TQorIniFile
{
public:
    explicit TQorIniFile(const QString &fileName);
    // The file as it is now, read once: reads of the returned object never go back to the disk,
    // so several keys cost one read of a file on a network share. Writes still go to the file.
    static TQorIniFile Snapshot(const QString &fileName);

    QString FileName() const { return pFileName; }

    QString ReadString(const QString &section, const QString &key, const QString &def) const;
    // Non-numbers give the default.
    int ReadInteger(const QString &section, const QString &key, int def) const;
    // An integer read as non-zero.
    bool ReadBool(const QString &section, const QString &key, bool def) const;

    // Writes go straight to the file, as profile writes do; false when it cannot be written, with
    // the reason in LastError(). The file keeps its owner, group and access rights.
    bool WriteString(const QString &section, const QString &key, const QString &value);
    bool WriteInteger(const QString &section, const QString &key, int value);
    bool WriteBool(const QString &section, const QString &key, bool value);
    bool DeleteKey(const QString &section, const QString &key);
    bool EraseSection(const QString &section);

    bool SectionExists(const QString &section) const;
    bool ValueExists(const QString &section, const QString &key) const;
    // Names as they stand in the file, in file order.
    QStringList ReadSections() const;
    QStringList ReadSection(const QString &section) const;

    // 0, or the error code of the last write, or of the snapshot's read; LastErrorText() in words.
    int LastError() const { return pError; }
    QString LastErrorText() const;

private:
    // Keeps the code for LastError(); true when it is 0.
    bool succeeded(int error);
    const QByteArray *snapshot() const { return pIsSnapshot ? &pSnapshot : nullptr; }

    QString pFileName;
    QByteArray pSnapshot;
    bool pIsSnapshot = false;
    int pError = 0;
};

} // namespace QorLib
