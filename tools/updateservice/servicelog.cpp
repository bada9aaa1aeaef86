#include "servicelog.h"

#include "httpmessage.h"

#include <QDateTime>

namespace Kelmora {

namespace {

// Garbage from the wire must not be able to start a line of its own or grow the log unbounded.
QString printable(const QString &whole)
{
    constexpr int kMaxShown = 2000;
    QString text = whole.left(kMaxShown);
    for (QChar &c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char('?');
    }
    return whole.size() > kMaxShown ? text + QStringLiteral("...") : text;
}

QString printable(const QByteArray &bytes)
{
    return printable(QString::fromLatin1(bytes));
}

} // namespace

bool TServiceLog::open(const QString &fileName, QString *error)
{
    if (fileName.isEmpty())
        return true;
    pFile.setFileName(fileName);
    if (pFile.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    *error = QStringLiteral("cannot open the log %1: %2").arg(fileName, pFile.errorString());
    return false;
}

void TServiceLog::request(const THttpRequest &request, int status, const QString &verdict)
{
    const QString action = request.hasHeader("soapaction") ? printable(request.header("soapaction"))
                                                           : QStringLiteral("-");
    // One arg() call: text from the wire may hold "%3" of its own.
    write(QStringLiteral("%1 \"%2\" SOAPAction=%3 %4 %5")
              .arg(request.peer, printable(request.requestLine()), action, QString::number(status),
                  printable(verdict)));
}

void TServiceLog::unreadable(
    const QString &peer, const QByteArray &start, int status, const QString &verdict)
{
    write(QStringLiteral("%1 \"%2\" %3 %4")
              .arg(peer, printable(start), QString::number(status), printable(verdict)));
}

void TServiceLog::write(const QString &line)
{
    if (!pFile.isOpen())
        return;
    const QString stamp
        = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Flushed at once: the program is usually ended by a signal.
    pFile.write((stamp + QLatin1Char(' ') + line + QLatin1Char('\n')).toUtf8());
    pFile.flush();
}

} // namespace Kelmora
