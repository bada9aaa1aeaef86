/*
 * Sends a text to a translation web endpoint and reads the translation back. translatetext builds
 * the request URL from the host that translatehost reads, the two language codes and the text as
 * encodetranslatetext encodes it. It then waits on a local event loop and passes the reply body to
 * translationfromreply, which decodes the first JSON string of the reply's nested array with
 * readjsonstring. Every path that finds no translation returns the text it was given, so a caller
 * can compare the result with its input to tell whether anything changed.
 */
#include "translateu.h"

#include "common/dialogs/qormessages.h"
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/platform/qormachine.h"
#include "common/lib/qorfiles.h"
#include "common/net/qornettls.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace Kelmora {

namespace {

// Limit in milliseconds passed to the secure request for the whole transfer.
constexpr int TransferTimeoutMs = 30000;

// Bytes at or below the space, all bytes of multi-byte UTF-8 characters, and the listed characters
// must be sent as %XX; '%' is in the list, so a '%' that starts no valid escape becomes "%25".
bool mustencode(uchar c)
{
    static const QByteArray unsafe("*<>#%{}|\\^[]\"`");
    return c <= 32 || c > 127 || unsafe.contains(char(c));
}

bool ishex(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool validescape(const QByteArray &bytes, qsizetype at)
{
    // A valid escape needs two hex digits after the '%' within the array; "50%" at the end fails
    // this and is encoded.
    return bytes.at(at) == '%' && at + 2 < bytes.size() && ishex(bytes.at(at + 1))
        && ishex(bytes.at(at + 2));
}

// The body's first JSON string from offset 'at' up to its closing quote, escapes decoded; false
// when the string is not closed. Reading only up to the next quote would cut a translation that
// holds an escaped quote.
bool readjsonstring(const QString &body, qsizetype at, QString &result)
{
    QString out;
    // Scans from the character after the opening quote; an unescaped quote ends the string, and a
    // backslash that is the body's last character is kept as it is.
    for (qsizetype i = at; i < body.size(); ++i) {
        const QChar c = body.at(i);
        if (c == QLatin1Char('"')) {
            result = out;
            return true;
        }
        if (c != QLatin1Char('\\') || i + 1 >= body.size()) {
            out += c;
            continue;
        }
        const QChar e = body.at(++i);
        switch (e.unicode()) {
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'b':
            out += QLatin1Char('\b');
            break;
        case 'f':
            out += QLatin1Char('\f');
            break;
        case 'u': {
            bool ok = false;
            const ushort code = body.mid(i + 1, 4).toUShort(&ok, 16);
            if (!ok || i + 4 >= body.size()) {
                out += e;
                break;
            }
            out += QChar(code);
            i += 4;
            break;
        }
        default:
            out += e; // \" \\ \/
        }
    }
    return false;
}

} // namespace

QString translatehost()
{
    return translatehost(QorLib::Machine::file(QorLib::Machine::TranslateHost));
}

QString translatehost(const QString &aIniFile)
{
    return QorLib::Machine::read(QorLib::TQorIniFile(aIniFile), QorLib::Machine::TranslateHost);
}

QByteArray encodetranslatetext(const QString &aText)
{
    // Works on UTF-8 bytes, so "a bé" becomes "a%20b%C3%A9", while an escape already present such
    // as "%41" is copied unchanged.
    const QByteArray bytes = aText.toUtf8();
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const uchar c = uchar(bytes.at(i));
        if (c == '%' && validescape(bytes, i)) {
            out += bytes.mid(i, 3);
            i += 2;
        } else if (mustencode(c)) {
            out += '%';
            out += QByteArray::number(c, 16).rightJustified(2, '0').toUpper();
        } else {
            out += char(c);
        }
    }
    return out;
}

QString translationfromreply(const QByteArray &aBody, const QString &aText)
{
    const QString body = QString::fromUtf8(aBody);
    // The endpoint's reply starts with three nested arrays whose first element is the translated
    // string, as in [[["Hallo","Hello",..., so the string is read from offset 4, just past the
    // opening quote.
    if (!body.startsWith(QStringLiteral("[[[\"")))
        return aText;
    QString result;
    return readjsonstring(body, 4, result) ? result : aText;
}

QString translatetext(const QString &fromcode, const QString &tocode, const QString &text)
{
    return translatetext(fromcode, tocode, text, translatehost());
}

QString translatetext(
    const QString &fromcode, const QString &tocode, const QString &text, const QString &aHost)
{
    const QByteArray url = QByteArrayLiteral("https://") + aHost.toUtf8()
        + QByteArrayLiteral("/translate_a/single?client=gtx&sl=") + fromcode.toUtf8()
        + QByteArrayLiteral("&tl=") + tocode.toUtf8() + QByteArrayLiteral("&dt=t&q=")
        + encodetranslatetext(text);
    // A manager on the stack is enough because the call waits here until the reply has finished.
    QNetworkAccessManager manager;
    // The text is encoded already, by the translation service's own rule.
    QNetworkReply *reply
        = manager.get(QorNet::securerequest(QUrl::fromEncoded(url), TransferTimeoutMs));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // The windows keep painting, but a click, a key or a close waits for the reply: acted on now,
    // it would change what the caller is about to put the translation into.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    // The body, error code and error text are all read before the reply is scheduled for deletion.
    const QByteArray body = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString message = reply->errorString();
    reply->deleteLater();
    if (error != QNetworkReply::NoError) {
        // A network failure shows its warning here and gives back the untranslated text, as every
        // other failure does.
        QorLib::ShowWarning(message, QString());
        return text;
    }
    return translationfromreply(body, text);
}

} // namespace Kelmora
