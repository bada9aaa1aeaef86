/*
 * Answers a client's questions about a folder of builds. getFileData returns a one-line record of
 * a file's size, time and MD5, and download returns the file's bytes. Both accept a request only
 * when it names the configured web folder and a plain file name, and only then does buildPath join
 * the name to the builds folder. Settings can turn a name into a typed fault or an oversized blank
 * reply, or append a second record to it. Each result carries a verdict string for the log.
 */
#include "updateoperations.h"

#include "requestcode.h"

#include "common/lib/qortext.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

namespace Kelmora {

namespace {

// Past what any client should read of a reply.
constexpr qsizetype BloatedReplyChars = 9 << 20;

// Gives a successful result whose text has already been through encodeReply, with neither fault
// flag set.
TOperationResult reply(const QString &text, const QString &verdict)
{
    return { true, encodeReply(text), false, false, verdict };
}

// Splits on '&' and then on the first '=' of each pair. Pairs with no '=' or an empty key are
// dropped, a repeated key keeps its last value, and only values are percent-decoded. For example,
// "sub=a%2Fb&x" gives {sub: "a/b"}.
QHash<QByteArray, QString> queryFields(const QByteArray &query)
{
    QHash<QByteArray, QString> fields;
    for (const QByteArray &pair : query.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        if (equals > 0)
            fields.insert(pair.left(equals), QUrl::fromPercentEncoding(pair.mid(equals + 1)));
    }
    return fields;
}

THttpResponse notFound(const QString &verdict)
{
    THttpResponse response = THttpResponse::text(404, "no such file");
    response.verdict = verdict;
    return response;
}

} // namespace

// After URL decoding, the request must read "KRV=<code>&Folder=<path>", and the text between the
// four-character prefix and "&Folder=" must pass isTodaysCode. Configured fault names are answered
// before the folder and name checks, so such a fault fires even for a path outside the web folder.
TOperationResult TUpdateOperations::getFileData(const QString &value) const
{
    const QString request = QorLib::urldecode(value);
    const QLatin1String folderKey("&Folder=");
    const qsizetype at = request.indexOf(folderKey);
    if (!request.startsWith(QLatin1String("KRV=")) || at < 0)
        return TOperationResult::fault(
            QStringLiteral("the request lacks its request code or Folder="));
    if (!isTodaysCode(request.mid(4, at - 4)))
        return TOperationResult::fault(QStringLiteral("bad request code"));
    const QString path = request.mid(at + folderKey.size());
    // cut is the later of the last '/' and the last '\'. For "C:\web/a.exe" the folder is
    // "C:\web/" and the name is "a.exe". With no separator, cut is -1, the folder is empty and the
    // name is the whole path.
    const qsizetype cut
        = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const QString name = path.mid(cut + 1);
    if (pSettings.faultNames.contains(name))
        return TOperationResult::fault(
            QStringLiteral("the check of %1 failed on the server").arg(name), true);
    if (!sameFolder(path.left(cut + 1), pSettings.webFolder))
        return reply(QString(),
            QStringLiteral("empty reply: %1 is not the web folder").arg(path.left(cut + 1)));
    if (!isPlainName(name))
        return reply(QString(), QStringLiteral("empty reply: refused the name %1").arg(name));
    // Only an accepted name can be bloated; its reply is 9 << 20 = 9,437,184 spaces.
    if (pSettings.bloatNames.contains(name))
        return reply(QString(BloatedReplyChars, QLatin1Char(' ')),
            QStringLiteral("a reply of %1 blanks to the check of %2")
                .arg(QString::number(BloatedReplyChars), name));
    return fileRecord(name);
}

// name=<size>|<dd/mm/yyyy hh:nn:ss>|<md5>, the time the file's own in local time. A program
// given to --smuggle brings a second record along, '"' between them, as a hostile site would.
TOperationResult TUpdateOperations::fileRecord(const QString &name) const
{
    QString record;
    QString problem;
    if (!readRecord(name, &record, &problem))
        return TOperationResult::fault(problem);
    // An empty record means readRecord found no such file; it is not a read failure.
    if (record.isEmpty())
        return reply(QString(), QStringLiteral("empty reply: no file %1").arg(name));
    QString smuggled;
    // The second record is appended only when its own file exists and reads. If that read fails,
    // the main record is still sent on its own.
    if (pSettings.smuggled.contains(name)
        && readRecord(pSettings.smuggled.value(name), &smuggled, &problem) && !smuggled.isEmpty())
        record += QLatin1Char('"') + smuggled;
    return reply(record, QStringLiteral("record ") + record);
}

// False when the file is there but cannot be read; an empty record when there is no such file.
bool TUpdateOperations::readRecord(const QString &name, QString *record, QString *problem) const
{
    // A missing path or a directory returns true with the record left untouched, which callers
    // take to mean there is no file.
    const QFileInfo info(buildPath(name));
    if (!info.isFile())
        return true;
    QFile file(info.filePath());
    QCryptographicHash md5(QCryptographicHash::Md5);
    // addData reads the whole file through the device, so a read error part way through also ends
    // up here.
    if (!file.open(QIODevice::ReadOnly) || !md5.addData(&file)) {
        *problem = QStringLiteral("the server cannot read %1: %2").arg(name, file.errorString());
        return false;
    }
    *record = QStringLiteral("%1=%2|%3|%4")
                  .arg(name, QString::number(info.size()),
                      info.lastModified().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")),
                      QString::fromLatin1(md5.result().toHex()));
    return true;
}

THttpResponse TUpdateOperations::download(const QByteArray &query) const
{
    const QHash<QByteArray, QString> fields = queryFields(query);
    // A missing sub or one naming another folder, a refused name, and a missing or unopenable file
    // all end as a 404 with the reason in the verdict.
    if (!fields.contains("sub") || !sameFolder(fields.value("sub"), pSettings.webFolder))
        return notFound(QStringLiteral("sub %1 is not the web folder").arg(fields.value("sub")));
    const QString name = fields.value("filename");
    if (!isPlainName(name))
        return notFound(QStringLiteral("refused the name %1").arg(name));
    // The open file is shared with the response, which reads the body from the device after this
    // function returns.
    auto file = std::make_shared<QFile>(buildPath(name));
    if (!QFileInfo(file->fileName()).isFile() || !file->open(QIODevice::ReadOnly))
        return notFound(QStringLiteral("no file %1").arg(name));
    THttpResponse response;
    response.contentType = "application/octet-stream";
    response.bodyDevice = file;
    response.bodySize = file->size();
    response.verdict
        = QStringLiteral("sent %1, %2 bytes").arg(name, QString::number(response.bodySize));
    return response;
}

QString TUpdateOperations::buildPath(const QString &name) const
{
    return QDir(pSettings.buildsFolder).filePath(name);
}

} // namespace Kelmora
