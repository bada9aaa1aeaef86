// doSendEmail: the request fields, the password check and the outbox.
#include "updateoperations.h"

#include "requestcode.h"

#include "common/lib/qortext.h"

#include <QFile>
#include <QHash>

namespace Kelmora {

namespace {

// The four fields every mail request must carry, built once and shared by later calls.
const QStringList &mailFields()
{
    static const QStringList names { QStringLiteral("Email"), QStringLiteral("Subject"),
        QStringLiteral("From"), QStringLiteral("body64") };
    return names;
}

// Field names only ever reach a message: a malformed field may hold the password.
bool readFields(const QString &request, QHash<QString, QString> *fields, QString *error)
{
    QStringList parts;
    QorLib::splitcsv(request, &parts, QLatin1Char('&'));
    for (int i = 0; i < parts.size(); ++i) {
        const qsizetype equals = parts.at(i).indexOf(QLatin1Char('='));
        // A result of 0 catches a part that starts with "=" and would have an empty name; a value
        // may be empty, as in "From=".
        if (equals <= 0) {
            *error = QStringLiteral("field %1 of the request is not name=value").arg(i + 1);
            return false;
        }
        const QString name = parts.at(i).left(equals);
        // A repeated name is refused outright, so every field read below has exactly one value.
        if (fields->contains(name)) {
            *error = QStringLiteral("the field %1= stands twice").arg(name);
            return false;
        }
        fields->insert(name, parts.at(i).mid(equals + 1));
    }
    return true;
}

// Base64 of the standard alphabet without "=" fill, as the client writes it; anything else would
// decode to some other body than the one sent.
bool decodeBody(const QString &body64, QStringList *lines)
{
    // The Latin-1 round trip refuses any character outside Latin-1, which toLatin1 would otherwise
    // turn into some other byte.
    const QByteArray encoded = body64.toLatin1();
    if (QString::fromLatin1(encoded) != body64)
        return false;
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    // Re-encoding must give back the input exactly: "SGk" decodes to "Hi" and re-encodes as "SGk",
    // so it passes, while "SGk=" re-encodes without its fill and is refused.
    if (!decoded || decoded.decoded.toBase64(QByteArray::OmitTrailingEquals) != encoded)
        return false;
    *lines = QString::fromLatin1(decoded.decoded).split(QStringLiteral("<br>"));
    return true;
}

} // namespace

TOperationResult TUpdateOperations::sendEmail(const QString &value) const
{
    QHash<QString, QString> fields;
    QString error;
    // The whole value is URL-decoded once before it is split at "&"; each check below returns at
    // its first failure.
    if (!readFields(QorLib::urldecode(value), &fields, &error))
        return TOperationResult::fault(error);
    if (!isTodaysCode(fields.value(QStringLiteral("KRV"))))
        return TOperationResult::fault(QStringLiteral("bad request code"));
    const bool user = fields.value(QStringLiteral("user")) == QLatin1String("QorInstaller");
    const auto password = fields.constFind(QStringLiteral("password"));
    // A wrong user, an absent password and a wrong password all give the same fault. The password
    // is checked before the mail fields, so a request lacking both gets "access denied".
    if (!user || password == fields.constEnd() || *password != pSettings.password)
        return TOperationResult::fault(QStringLiteral("access denied"));
    for (const QString &name : mailFields()) {
        if (!fields.contains(name))
            return TOperationResult::fault(QStringLiteral("the request lacks %1=").arg(name));
    }
    // A line break in a header field would start a header or a message of its own.
    for (const QString &name :
        { QStringLiteral("Email"), QStringLiteral("Subject"), QStringLiteral("From") }) {
        // Only the three header fields are checked here; the body's line breaks come from "<br>"
        // in its decoded text.
        const QString field = fields.value(name);
        if (field.contains(QLatin1Char('\n')) || field.contains(QLatin1Char('\r')))
            return TOperationResult::fault(
                QStringLiteral("the field %1= holds a line break").arg(name));
    }
    QStringList bodyLines;
    if (!decodeBody(fields.value(QStringLiteral("body64")), &bodyLines))
        return TOperationResult::fault(QStringLiteral("body64 is not Base64 without \"=\" fill"));
    return keepMail(fields, bodyLines);
}

TOperationResult TUpdateOperations::keepMail(
    const QHash<QString, QString> &fields, const QStringList &bodyLines) const
{
    // Without an outbox the request ends as a fault instead of reporting a mail as kept.
    if (pSettings.outbox.isEmpty())
        return TOperationResult::fault(
            QStringLiteral("this stand-in was started without --outbox; the mail was not kept"));
    // Each record starts with a "---" line, then To, Subject and From lines, then the body lines
    // joined by line feeds, so records appended in a row stay apart.
    const QString record
        = QStringLiteral("---\nTo=%1\nSubject=%2\nFrom=%3\n%4\n")
              .arg(fields.value(QStringLiteral("Email")), fields.value(QStringLiteral("Subject")),
                  fields.value(QStringLiteral("From")), bodyLines.join(QLatin1Char('\n')));
    const QByteArray bytes = record.toUtf8();
    QFile outbox(pSettings.outbox);
    // The outbox is opened for appending on each call; a short write or a failed flush becomes a
    // fault carrying the file's error text.
    if (!outbox.open(QIODevice::WriteOnly | QIODevice::Append)
        || outbox.write(bytes) != bytes.size() || !outbox.flush())
        return TOperationResult::fault(
            QStringLiteral("the outbox cannot be written: %1").arg(outbox.errorString()));
    TOperationResult result;
    // "OK" holds no double quote, so it goes out through the percent-encoding branch.
    result.text = encodeReply(QStringLiteral("OK"));
    // The verdict names only the recipient and subject, never the password or the body.
    result.verdict
        = QStringLiteral("OK: mail to %1, subject %2")
              .arg(fields.value(QStringLiteral("Email")), fields.value(QStringLiteral("Subject")));
    return result;
}

} // namespace Kelmora
