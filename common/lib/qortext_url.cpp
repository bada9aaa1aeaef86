// URL text: the system's own percent-encoding, one byte per character below 256 and two bytes
// (high, low) above, never UTF-8, so that the maker's web service reads what it always read.
#include "qortext.h"

#include <QUrl>

#include "common/lib/platform/qorplatform.h"

namespace QorLib {

namespace {

const QLatin1String kReserved("!#$&'()*+,/:;=?@[]");
const char kHexDigits[] = "0123456789ABCDEF";

bool isUnreservedAlnum(char16_t u)
{
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

void appendEscapedByte(QString &out, unsigned byte)
{
    out += QLatin1Char('%');
    out += QLatin1Char(kHexDigits[(byte >> 4) & 0xF]);
    out += QLatin1Char(kHexDigits[byte & 0xF]);
}

// The 8-bit code page stands between the text and the result: what it cannot hold becomes a
// question mark. Bytes are not read back through it, so a character it can hold stays itself
// instead of turning into one character per byte of a multi-byte code page.
void appendThroughCodePage(QString &out, QStringView run)
{
    if (run.isEmpty())
        return;
    const QString text = run.toString();
    if (Platform::fromSystem8Bit(Platform::toSystem8Bit(text)) == text) {
        out += text;
        return;
    }
    for (qsizetype i = 0; i < run.size(); ++i) {
        const bool pair
            = run.at(i).isHighSurrogate() && i + 1 < run.size() && run.at(i + 1).isLowSurrogate();
        const QString one = run.mid(i, pair ? 2 : 1).toString();
        const bool holds = !run.at(i).isSurrogate() || pair;
        const bool kept = holds && Platform::fromSystem8Bit(Platform::toSystem8Bit(one)) == one;
        out += kept ? one : QStringLiteral("?");
        if (pair)
            ++i;
    }
}

} // namespace

QString urlencode(const QString &s, bool plusforspace, bool keepreserved)
{
    QString out;
    out.reserve(s.size() * 3);
    for (const QChar c : s) {
        const char16_t u = c.unicode();
        if (u == u' ') {
            out += plusforspace ? QStringLiteral("+") : QStringLiteral("%20");
        } else if (isUnreservedAlnum(u)) {
            out += c;
        } else if (keepreserved && u < 128 && kReserved.contains(QLatin1Char(char(u)))) {
            out += c;
        } else if (u < 256) {
            appendEscapedByte(out, u);
        } else {
            appendEscapedByte(out, u >> 8);
            appendEscapedByte(out, u & 0xFF);
        }
    }
    return out;
}

QString urldecode(const QString &s, bool plusisspace)
{
    if (s.contains(QLatin1Char('\n')) || s.contains(QLatin1Char('"')))
        return s;
    QString out;
    out.reserve(s.size());
    const QStringView text(s);
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('%') && i + 2 < text.size()) {
            out += QChar(char16_t(hextoint64(text.mid(i + 1, 2).toString()) & 0xFF));
            i += 3;
        } else if (c == QLatin1Char('+') && plusisspace) {
            out += QLatin1Char(' ');
            ++i;
        } else if (c.unicode() < 0x80) {
            // A "%" without two characters after it, a "+" kept as such, any ASCII text.
            out += c;
            ++i;
        } else {
            qsizetype end = i + 1;
            while (end < text.size() && text.at(end).unicode() >= 0x80)
                ++end;
            appendThroughCodePage(out, text.mid(i, end - i));
            i = end;
        }
    }
    return out;
}

QString urldecode(const QString &s)
{
    return urldecode(s, false);
}

QString shownaddress(const QString &address)
{
    const QUrl url(address);
    if (!url.isValid() || url.scheme().isEmpty() || url.userInfo().isEmpty())
        return address;
    return url.toDisplayString(QUrl::RemoveUserInfo);
}

} // namespace QorLib
