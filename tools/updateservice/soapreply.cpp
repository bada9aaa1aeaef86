/*
 * Writes reply envelopes as text: a fixed start that declares the SOAP-ENV, xsd, xsi and SOAP-ENC
 * prefixes on the Envelope, a body built from a template, and a fixed end. The body templates use
 * those prefixes without declaring them, so they are valid only between these two constants.
 * Message texts and the namespace pass through xmlText before they are placed.
 */
#include "soapreply.h"

#include "soapinterfaces.h"

namespace Kelmora {

namespace {

const char EnvelopeStart[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                             "<SOAP-ENV:Envelope"
                             " xmlns:SOAP-ENV=\"http://schemas.xmlsoap.org/soap/envelope/\""
                             " xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\""
                             " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
                             " xmlns:SOAP-ENC=\"http://schemas.xmlsoap.org/soap/encoding/\">";
const char EnvelopeEnd[] = "</SOAP-ENV:Envelope>\n";

// XML 1.0 cannot carry most control characters at all, even escaped; they become "?".
QString xmlText(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // '\r' goes out as a character reference because a raw one would become a line feed under
        // the reader's line-end handling. For example "a<b" followed by U+0001 becomes "a&lt;b?".
        if (u == u'&')
            out += QStringLiteral("&amp;");
        else if (u == u'<')
            out += QStringLiteral("&lt;");
        else if (u == u'>')
            out += QStringLiteral("&gt;");
        else if (u == u'\r')
            out += QStringLiteral("&#13;");
        else if ((u < 0x20 && u != u'\t' && u != u'\n') || u == 0xFFFE || u == 0xFFFF)
            out += QLatin1Char('?');
        else
            out += c;
    }
    return out;
}

} // namespace

QByteArray soapResponse(
    const TSoapInterface &soapInterface, const QString &operation, const QString &text)
{
    // arg with several strings replaces every %1, so the operation names both the start and the
    // end tag of <operation>Response.
    const QString body = QStringLiteral(
        "<SOAP-ENV:Body SOAP-ENV:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\">"
        "<ns1:%1Response xmlns:ns1=\"%2\"><return xsi:type=\"xsd:string\">%3</return>"
        "</ns1:%1Response></SOAP-ENV:Body>")
                             .arg(operation, xmlText(soapInterface.namespaceUri), xmlText(text));
    return EnvelopeStart + body.toUtf8() + EnvelopeEnd;
}

QByteArray soapFault(bool clientFault, const QString &text, bool typed)
{
    // The detail holds one empty element whose xsi:type names its own type, with no message inside
    // it.
    const QString detail = typed
        ? QStringLiteral("<detail><NS2:%1 xmlns:NS2=\"%2\" xsi:type=\"NS2:%1\"/></detail>")
              .arg(SimpleFaultType, SimpleFaultNs)
        : QString();
    const QString body = QStringLiteral("<SOAP-ENV:Body><SOAP-ENV:Fault>"
                                        "<faultcode>SOAP-ENV:%1</faultcode>"
                                        "<faultstring>%2</faultstring>%3"
                                        "</SOAP-ENV:Fault></SOAP-ENV:Body>")
                             .arg(clientFault ? QStringLiteral("Client") : QStringLiteral("Server"),
                                 xmlText(text), detail);
    return EnvelopeStart + body.toUtf8() + EnvelopeEnd;
}

} // namespace Kelmora
