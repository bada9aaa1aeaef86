// TQorPost's file hashes.
#include "qorpost.h"

#include "common/lib/qorfiles.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

QString TQorPost::HashFile(const QString &aFileName) const
{
    QFile file(aFileName);
    QCryptographicHash hash(QCryptographicHash::Md5);
    // addData reads the whole file through the open device and fails on a read error, which also
    // gives "No File".
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return QStringLiteral("No File");
    return QString::fromLatin1(hash.result().toHex().toUpper());
}

void TQorPost::md5File(const QString &aFilename) const
{
    const QFileInfo info(aFilename);
    const QString suffix = info.suffix();
    // The last suffix gives way to .md5: "data.csv" and "data." both become "data.md5", "a.tar.gz"
    // becomes "a.tar.md5" and "README" becomes "README.md5".
    const QString base = suffix.isEmpty() && !aFilename.endsWith(QLatin1Char('.'))
        ? aFilename
        : aFilename.left(aFilename.size() - suffix.size() - 1);
    QorLib::TextFile md5;
    if (QorLib::opentextfileforwrite(md5, base + QStringLiteral(".md5"), false)) {
        md5.writeLine(HashFile(aFilename));
        QorLib::closetextfile(md5);
    }
}

bool TQorPost::CompareFiles(const QString &aSource, const QString &aTarget) const
{
    // Two files that both cannot be read hash to "No File" and so compare as equal.
    return HashFile(aSource) == HashFile(aTarget);
}
