// The e-mail reports of downloads and installations, their local logs, and the request and reply
// texts as the service reads and writes them.
#include "newsoftware.h"

#include "common/crypto/qorscramble.h"
#include "common/lib/qorfiles.h"
#include "common/lib/qorparams.h"
#include "common/lib/qortext.h"

#include <QDateTime>

namespace Kelmora {

QString requestcode()
{
    // Each request begins with "KRV=" and today's date in the form nowddmmyy gives.
    return QStringLiteral("KRV=") + QorLib::nowddmmyy();
}

QString encoderequest(const QString &aText)
{
    return QorLib::urlencode(aText, false, false);
}

QString decodereply(const QString &aText)
{
    return QorLib::urldecode(aText, false);
}

QString base64body(const QString &aText)
{
    // The text becomes ANSI bytes, then base64 without trailing padding: "ab" gives "YWI" rather
    // than "YWI=".
    const QByteArray bytes = QorLib::StringtoAnsistring(aText);
    return QorLib::AnsiStringtoString(bytes.toBase64(QByteArray::OmitTrailingEquals));
}

// The credentials travel only to the service: the log keeps the lines after them.
void tnewsoftware::sendreport(const QString &aLogHead, const QString &aEmail,
    const QString &aSubject, const QStringList &aBody)
{
    const QStringList request { requestcode(), QStringLiteral("user=QorInstaller"),
        QStringLiteral("password=") + QorLib::decrypt(pSettings.ServicePassword),
        QStringLiteral("Email=") + aEmail, QStringLiteral("Subject=") + aSubject,
        QStringLiteral("From=") + pSettings.Sender };
    // The body lines are joined at '|', and each '|' then becomes "<br>", so the lines arrive as
    // HTML line breaks.
    const QString body = QorLib::joincsv(aBody, QLatin1Char('|'))
                             .replace(QLatin1Char('|'), QStringLiteral("<br>"));
    const QString text = QorLib::joincsv(request, QLatin1Char('&')) + QStringLiteral("&body64=")
        + base64body(body);
    const QString reply = decodereply(callservice(TServiceCall::SendEmail, encoderequest(text)));

    const QString now = QorLib::DateTimeToStr(QDateTime::currentDateTime());
    // With no aLogHead the head is the time, a space and the local IP address; otherwise the time
    // is followed directly by aLogHead.
    QStringList log { aLogHead.isEmpty() ? now + QLatin1Char(' ') + QorLib::findlocalip()
                                         : now + aLogHead };
    // mid(3) drops the request code, user and password, so the log keeps only Email, Subject and
    // From.
    log += request.mid(3);
    log += aBody;
    // The empty last line separates one entry from the next in the log.
    log << QStringLiteral("Result=") + reply << QString();
    logtoboth(log);
}

void tnewsoftware::logtoboth(const QStringList &aLines)
{
    // The same lines go to both logs, the one in the documents folder and the one in logfolder().
    QorLib::AppendLinesToFile(aLines, QorLib::MyDocumentsPath() + QStringLiteral("QorInstaller.log"));
    QorLib::AppendLinesToFile(aLines, logfolder() + QStringLiteral("QorInstaller.log"));
}

} // namespace Kelmora
