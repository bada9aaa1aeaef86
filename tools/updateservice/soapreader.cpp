/*
 * Reads one SOAP request body in two passes. First the bytes must decode as UTF-8. Then
 * TEnvelopeReader streams the XML and checks each element by its depth: the Envelope at 1, a
 * Header or the Body at 2, the single operation element at 3 and its arguments at 4. Anything
 * deeper is refused, and everything inside the Header is skipped. For each open element the reader
 * stacks the namespace declarations it makes and the encodingStyle in force, so xsi:type prefixes
 * and inherited styles resolve as XML scoping says.
 */
#include "soapreader.h"

#include "soapinterfaces.h"

#include <QStringDecoder>
#include <QStringList>
#include <QXmlStreamReader>

namespace Kelmora {

namespace {

// Clark notation, "{namespace}name", for error texts; a name in no namespace is shown bare.
QString qualified(QStringView namespaceUri, QStringView name)
{
    if (namespaceUri.isEmpty())
        return name.toString();
    return QLatin1Char('{') + namespaceUri.toString() + QLatin1Char('}') + name.toString();
}

class TEnvelopeReader
{
public:
    TEnvelopeReader(const QByteArray &body, TSoapCall *call)
        : pXml(body)
        , pCall(call)
    {
    }
    bool read(QString *error);

private:
    bool next();
    bool fail(const QString &text);
    bool checkDeclaration();
    bool startElement();
    void endElement();
    bool characters();
    bool checkRoot();
    bool checkEnvelopeChild();
    bool checkOperation();
    bool checkArgument();
    bool checkStringType(QStringView type);
    bool resolve(QStringView prefix, QString *namespaceUri) const;

    QXmlStreamReader pXml;
    TSoapCall *pCall;
    QString pError;
    // Per open element: the namespace declarations it makes and the encodingStyle in force.
    QList<QXmlStreamNamespaceDeclarations> pScopes;
    QStringList pEncodingStyles;
    // Number of open elements; the Envelope is at 1.
    int pDepth = 0;
    // True from the start of the Header to its end, while nothing inside is checked.
    bool pInHeader = false;
    bool pSeenHeader = false;
    bool pSeenBody = false;
    bool pSeenOperation = false;
};

bool TEnvelopeReader::read(QString *error)
{
    while (!pXml.atEnd()) {
        if (!next()) {
            *error = pError;
            return false;
        }
    }
    // The stream reader reports atEnd once it has met an error, so parse errors end the loop and
    // are caught here. The structure checks come only after the whole document, because a missing
    // Body or operation is known only then.
    if (pXml.hasError()) {
        fail(QStringLiteral("the body is not well-formed XML: %1 (line %2, column %3)")
                 .arg(pXml.errorString(), QString::number(pXml.lineNumber()),
                     QString::number(pXml.columnNumber())));
    } else if (!pSeenBody) {
        fail(QStringLiteral("Envelope holds no Body"));
    } else if (!pSeenOperation) {
        fail(
            QStringLiteral("Body holds no element; rpc style needs one named after the operation"));
    }
    *error = pError;
    return pError.isEmpty();
}

bool TEnvelopeReader::next()
{
    switch (pXml.readNext()) {
    case QXmlStreamReader::StartDocument:
        return checkDeclaration();
    case QXmlStreamReader::DTD:
        return fail(QStringLiteral("a SOAP message must not hold a document type declaration"));
    case QXmlStreamReader::ProcessingInstruction:
        return fail(QStringLiteral("a SOAP message must not hold processing instructions"));
    case QXmlStreamReader::StartElement:
        return startElement();
    case QXmlStreamReader::EndElement:
        endElement();
        return true;
    case QXmlStreamReader::Characters:
        return characters();
    default:
        return true;
    }
}

// Keeps the first text, so a later failure cannot hide the rule broken first; returns false so
// callers can return its result.
bool TEnvelopeReader::fail(const QString &text)
{
    if (pError.isEmpty())
        pError = text;
    return false;
}

bool TEnvelopeReader::checkDeclaration()
{
    // An empty encoding means no declaration names one, and UTF-8 then holds.
    const QStringView encoding = pXml.documentEncoding();
    if (encoding.isEmpty() || encoding.compare(QLatin1String("utf-8"), Qt::CaseInsensitive) == 0)
        return true;
    return fail(
        QStringLiteral("the XML declaration names the encoding %1; the request must be UTF-8")
            .arg(encoding.toString()));
}

bool TEnvelopeReader::startElement()
{
    // Pushed for every element, Header content included, so the pops in endElement always pair
    // with these pushes.
    pScopes.append(pXml.namespaceDeclarations());
    const QStringView style
        = pXml.attributes().value(SoapEnvelopeNs, QLatin1String("encodingStyle"));
    const bool hasStyle
        = pXml.attributes().hasAttribute(SoapEnvelopeNs, QLatin1String("encodingStyle"));
    // An element's own encodingStyle wins, else its parent's, else none. An explicit
    // encodingStyle="" counts as given and switches the style off for that subtree.
    pEncodingStyles.append(hasStyle
            ? style.toString()
            : (pEncodingStyles.isEmpty() ? QString() : pEncodingStyles.last()));
    ++pDepth;
    if (pInHeader)
        return true;
    switch (pDepth) {
    case 1:
        return checkRoot();
    case 2:
        return checkEnvelopeChild();
    case 3:
        return checkOperation();
    case 4:
        return checkArgument();
    // Depth 5 or more can only lie inside an argument, which checkArgument has already appended,
    // so last() is there.
    default:
        return fail(
            QStringLiteral("argument %1 must hold text only, not the element %2")
                .arg(pCall->arguments.last().name, qualified(pXml.namespaceUri(), pXml.name())));
    }
}

void TEnvelopeReader::endElement()
{
    if (pDepth == 2)
        pInHeader = false;
    pScopes.removeLast();
    pEncodingStyles.removeLast();
    --pDepth;
}

bool TEnvelopeReader::characters()
{
    if (pInHeader)
        return true;
    if (pDepth == 4) {
        // The stream reader may deliver one argument's text in several pieces, so they are joined.
        pCall->arguments.last().text += pXml.text();
        return true;
    }
    if (pXml.isWhitespace())
        return true;
    // Between elements only whitespace may stand; the message shows at most the first 40
    // characters, trimmed.
    return fail(QStringLiteral("text \"%1\" stands where only elements belong")
                    .arg(pXml.text().left(40).trimmed().toString()));
}

bool TEnvelopeReader::checkRoot()
{
    // The local name is checked before the namespace so the two errors read differently; an
    // Envelope in another SOAP version's namespace fails the second check.
    if (pXml.name() != QLatin1String("Envelope"))
        return fail(QStringLiteral("the root element is %1, not a SOAP Envelope")
                        .arg(qualified(pXml.namespaceUri(), pXml.name())));
    if (pXml.namespaceUri() != SoapEnvelopeNs)
        return fail(QStringLiteral("Envelope is in the namespace \"%1\", not SOAP 1.1's %2")
                        .arg(pXml.namespaceUri().toString(), SoapEnvelopeNs));
    return true;
}

bool TEnvelopeReader::checkEnvelopeChild()
{
    const QStringView name = pXml.name();
    const bool ours = pXml.namespaceUri() == SoapEnvelopeNs;
    if (ours && name == QLatin1String("Header")) {
        if (pSeenHeader || pSeenBody)
            return fail(QStringLiteral("Header may stand once, and only before Body"));
        pSeenHeader = pInHeader = true;
        return true;
    }
    if (!ours || name != QLatin1String("Body"))
        return fail(
            QStringLiteral("Envelope holds %1; only SOAP 1.1's Header and Body belong there")
                .arg(qualified(pXml.namespaceUri(), name)));
    if (pSeenBody)
        return fail(QStringLiteral("Envelope holds more than one Body"));
    pSeenBody = true;
    return true;
}

bool TEnvelopeReader::checkOperation()
{
    if (pSeenOperation)
        return fail(QStringLiteral("Body holds more than one element"));
    pSeenOperation = true;
    // Only recorded here; checkBodyElement matches them against the SOAPAction and the interface.
    pCall->operation = pXml.name().toString();
    pCall->namespaceUri = pXml.namespaceUri().toString();
    const QString style = pEncodingStyles.last();
    if (style.isEmpty())
        return fail(QStringLiteral("no encodingStyle is in force for %1; rpc/encoded needs %2")
                        .arg(pCall->operation, SoapEncodingNs));
    // encodingStyle is a space-separated list of URIs, and SOAP encoding must be one of them, so a
    // list naming another URI first and SOAP encoding second passes.
    if (!style.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(SoapEncodingNs))
        return fail(QStringLiteral("the encodingStyle in force, \"%1\", is not SOAP encoding (%2)")
                        .arg(style, SoapEncodingNs));
    return true;
}

bool TEnvelopeReader::checkArgument()
{
    // Appended before any check so error texts and characters() can use last(); characters() fills
    // the empty text.
    pCall->arguments.append({ pXml.name().toString(), pXml.namespaceUri().toString(), QString() });
    const QXmlStreamAttributes attributes = pXml.attributes();
    if (!attributes.hasAttribute(XsiNs, QLatin1String("type")))
        return fail(
            QStringLiteral("argument %1 carries no xsi:type (%2); an xsd:string is expected")
                .arg(pCall->arguments.last().name, XsiNs));
    return checkStringType(attributes.value(XsiNs, QLatin1String("type")));
}

// The type is a qualified name: its prefix means whatever the declarations in scope bind it to.
bool TEnvelopeReader::checkStringType(QStringView type)
{
    const QString argument = pCall->arguments.last().name;
    // Without a colon the prefix is empty and mid(0) gives the whole type. Only the resolved
    // namespace counts: "s:string" passes when s is bound to XML Schema, and "xsd:string" fails
    // when xsd is unbound.
    const qsizetype colon = type.indexOf(QLatin1Char(':'));
    const QStringView prefix = colon < 0 ? QStringView() : type.left(colon);
    const QStringView local = type.mid(colon + 1);
    QString namespaceUri;
    if (!resolve(prefix, &namespaceUri))
        return fail(
            QStringLiteral("the xsi:type \"%1\" of argument %2 uses the undeclared prefix %3")
                .arg(type.toString(), argument, prefix.toString()));
    if (namespaceUri == XsdNs && local == QLatin1String("string"))
        return true;
    return fail(QStringLiteral("argument %1 has xsi:type %2, not xsd:string ({%3}string)")
                    .arg(argument, qualified(namespaceUri, local), XsdNs));
}

bool TEnvelopeReader::resolve(QStringView prefix, QString *namespaceUri) const
{
    if (prefix == QLatin1String("xml")) {
        *namespaceUri = QStringLiteral("http://www.w3.org/XML/1998/namespace");
        return true;
    }
    // Innermost scope first, so nearer declarations shadow outer ones; the argument's own are
    // already pushed. A default namespace declaration has an empty prefix, so it answers an
    // unprefixed type.
    for (auto scope = pScopes.crbegin(); scope != pScopes.crend(); ++scope) {
        for (const QXmlStreamNamespaceDeclaration &declaration : *scope) {
            if (declaration.prefix() == prefix) {
                *namespaceUri = declaration.namespaceUri().toString();
                return true;
            }
        }
    }
    // An unprefixed name with no default namespace declared is in no namespace.
    namespaceUri->clear();
    // An unbound prefix fails; an empty one with no default in scope means no namespace.
    return prefix.isEmpty();
}

} // namespace

bool readSoapCall(const QByteArray &body, TSoapCall *call, QString *error)
{
    *call = TSoapCall();
    // Stateless, a sequence cut off at the end of the body counts as an error instead of being
    // held back for more input.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8(body);
    if (utf8.hasError()) {
        *error = QStringLiteral("the body is not valid UTF-8");
        return false;
    }
    // The XML reader parses the original bytes, so checkDeclaration still sees the declared
    // encoding.
    return TEnvelopeReader(body, call).read(error);
}

} // namespace Kelmora
