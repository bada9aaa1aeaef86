// Writing a call's envelope and reading a reply's into a small element tree.
#include "soapenvelope.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <vector>

namespace {

// Deeper replies are refused: no honest SOAP reply nests that far.
constexpr size_t MaxDepth = 64;

// Follows the Char production of XML 1.0: U+0009 passes, U+0001 fails, and so do the surrogate
// range and U+FFFE and U+FFFF.
bool xmlchar(char32_t c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// Returns false as soon as either pass finds a character XML cannot carry; empty text passes both
// passes and is accepted.
bool xmlcarries(const QString &text)
{
    const auto ucs4 = text.toUcs4();
    for (const char32_t c : ucs4)
        if (!xmlchar(c))
            return false;
    // toUcs4 turns a lone surrogate into U+FFFD, which would pass: look for those too.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            return false;
    }
    return true;
}

// One element of a parsed reply. text holds only the element's own character data, concatenated,
// and not its children's. parent and children are indexes into the tree's vector, with children in
// document order.
struct TXmlNode {
    QString ns;
    QString name;
    QXmlStreamAttributes attrs;
    QXmlStreamNamespaceDeclarations nsdecls;
    QString text;
    int parent = -1;
    std::vector<int> children;
};

// Keeps the elements in one vector and links them by index, so the links stay valid as the vector
// grows. After parse succeeds, index 0 is the document element.
class TXmlTree
{
public:
    bool parse(const QByteArray &xml, QString &error);
    // The index is not range-checked: callers must turn away the -1 that child, firstchild and
    // findid return before they pass a result here.
    const TXmlNode &at(int i) const { return pNodes[size_t(i)]; }
    // Index 0 is the first StartElement that parse pushed, which is the document element.
    int root() const { return pNodes.empty() ? -1 : 0; }
    int child(int node, const QString &ns, const QString &name) const;
    int firstchild(int node) const;
    // The namespace a prefix stands for at node.
    QString namespacefor(int node, const QString &prefix) const;
    // A QName attribute value such as xsi:type, resolved.
    void resolveqname(int node, const QString &qname, QString &ns, QString &name) const;
    QString alltext(int node) const;
    int findid(int node, const QString &id) const;

private:
    std::vector<TXmlNode> pNodes;
};

// Streams the reader's tokens into pNodes. open is the stack of indexes of elements not yet
// closed, innermost last, so each new node takes open.back() as its parent. Nodes are appended, so
// parse belongs on a fresh tree.
bool TXmlTree::parse(const QByteArray &xml, QString &error)
{
    QXmlStreamReader r(xml);
    std::vector<int> open;
    while (!r.atEnd()) {
        switch (r.readNext()) {
        case QXmlStreamReader::StartElement: {
            // open.size() counts the new element's ancestors. With 64 elements open, a 65th is
            // refused, so at most 64 levels are kept.
            if (open.size() >= MaxDepth) {
                error = QStringLiteral("elements nested too deeply");
                return false;
            }
            TXmlNode node { r.namespaceUri().toString(), r.name().toString(), r.attributes(),
                r.namespaceDeclarations(), QString(), open.empty() ? -1 : open.back(), {} };
            pNodes.push_back(std::move(node));
            // The index is taken after the push, so it names the node just stored.
            const int index = int(pNodes.size()) - 1;
            if (!open.empty())
                pNodes[size_t(open.back())].children.push_back(index);
            open.push_back(index);
            break;
        }
        case QXmlStreamReader::EndElement:
            open.pop_back();
            break;
        // Text that arrives in several tokens is concatenated. In mixed content the text before
        // and after a child both land in the parent's text. Text with no open element is dropped.
        case QXmlStreamReader::Characters:
            if (!open.empty())
                pNodes[size_t(open.back())].text += r.text();
            break;
        case QXmlStreamReader::DTD:
            // A SOAP message must not carry a document type declaration.
            error = QStringLiteral("it holds a document type declaration");
            return false;
        // With DTDs refused, the reader reports here any entity that it could not expand itself.
        case QXmlStreamReader::EntityReference:
            error = QStringLiteral("it refers to an undeclared entity");
            return false;
        default:
            break;
        }
    }
    // Covers malformed input and input cut off before its end; the reader's line number is added
    // to the message.
    if (r.hasError()) {
        error = r.errorString() + QStringLiteral(" (line ") + QString::number(r.lineNumber())
            + QLatin1Char(')');
        return false;
    }
    // Guarantees that root() is 0 after a successful parse, so callers may use at(root()) at once.
    if (pNodes.empty()) {
        error = QStringLiteral("it is empty");
        return false;
    }
    return true;
}

// Looks only at direct children and returns the first one that matches both the local name and the
// namespace, or -1.
int TXmlTree::child(int node, const QString &ns, const QString &name) const
{
    for (const int c : at(node).children)
        if (at(c).name == name && at(c).ns == ns)
            return c;
    return -1;
}

// Children hold elements only, so text before the first element is not counted.
int TXmlTree::firstchild(int node) const
{
    return at(node).children.empty() ? -1 : at(node).children.front();
}

// Walks from node up through its parents, so the nearest declaration wins; the empty prefix finds
// a default namespace declaration. A prefix that nothing declares gives an empty string.
QString TXmlTree::namespacefor(int node, const QString &prefix) const
{
    for (int n = node; n >= 0; n = at(n).parent)
        for (const auto &decl : at(n).nsdecls)
            if (decl.prefix() == prefix)
                return decl.namespaceUri().toString();
    return QString();
}

// "xsd:string" gives the prefix "xsd" and the name "string". Without a colon, colon is -1: the
// prefix is empty, mid(0) keeps the whole value, and the default namespace in scope applies.
void TXmlTree::resolveqname(int node, const QString &qname, QString &ns, QString &name) const
{
    const qsizetype colon = qname.indexOf(QLatin1Char(':'));
    const QString prefix = colon < 0 ? QString() : qname.left(colon);
    name = qname.mid(colon + 1).trimmed();
    ns = namespacefor(node, prefix.trimmed());
}

// Own text first, then each child's full text in order. For <a>x<b>y</b>z</a> this gives "xzy",
// because "x" and "z" were already joined in a's text.
QString TXmlTree::alltext(int node) const
{
    QString text = at(node).text;
    for (const int c : at(node).children)
        text += alltext(c);
    return text;
}

// Searches depth first in document order from node, node included, and returns the first element
// whose unqualified id attribute equals id, or -1. The recursion is bounded by MaxDepth.
int TXmlTree::findid(int node, const QString &id) const
{
    if (at(node).attrs.value(QString(), QStringLiteral("id")) == id)
        return node;
    for (const int c : at(node).children) {
        const int found = findid(c, id);
        if (found >= 0)
            return found;
    }
    return -1;
}

// Takes the schema boolean forms "true" and "1" as nil. "false", "0" and a missing xsi:nil all
// give false.
bool nil(const TXmlNode &node)
{
    const auto value = node.attrs.value(SoapNS::Xsi, QStringLiteral("nil")).trimmed();
    return value == QLatin1String("true") || value == QLatin1String("1");
}

// Writes the fault type fields only when the xsi:type attribute is present, and returns whether it
// did. The prefix is resolved against the declarations in scope at node.
bool readxsitype(const TXmlTree &tree, int node, TSoapReply &reply)
{
    const QString type = QStringLiteral("type");
    if (!tree.at(node).attrs.hasAttribute(SoapNS::Xsi, type))
        return false;
    tree.resolveqname(node, tree.at(node).attrs.value(SoapNS::Xsi, type).toString(),
        reply.FaultTypeNamespace, reply.FaultType);
    return true;
}

// The type a fault's detail carries: its own xsi:type, or its first child's type or name.
void readfaulttype(const TXmlTree &tree, int detail, TSoapReply &reply)
{
    if (readxsitype(tree, detail, reply))
        return;
    const int first = tree.firstchild(detail);
    // A detail without element children leaves the fault type empty.
    if (first < 0 || readxsitype(tree, first, reply))
        return;
    // For <detail><p:MyErr xmlns:p="urn:x"/></detail>, the namespace becomes "urn:x" and the type
    // "MyErr".
    reply.FaultTypeNamespace = tree.at(first).ns;
    reply.FaultType = tree.at(first).name;
}

void readfault(const TXmlTree &tree, int fault, TSoapReply &reply)
{
    // Children are matched by local name only. Unknown names are ignored, and a repeated name
    // overwrites what the earlier one set.
    reply.IsFault = true;
    // Fault's children are unqualified; some services qualify them all the same.
    for (const int c : tree.at(fault).children) {
        const QString &name = tree.at(c).name;
        if (name == QLatin1String("faultcode"))
            reply.FaultCode = tree.alltext(c).trimmed();
        else if (name == QLatin1String("faultstring"))
            reply.FaultString = tree.alltext(c).trimmed();
        else if (name == QLatin1String("faultactor"))
            reply.FaultActor = tree.alltext(c).trimmed();
        else if (name == QLatin1String("detail")) {
            // Takes the text of all descendants, so a structured detail is flattened into one
            // string.
            reply.FaultDetail = tree.alltext(c).trimmed();
            readfaulttype(tree, c, reply);
        }
    }
}

// ret is the first element inside the response element, whatever its name. HasReturn is set even
// when the reference below turns out to be missing.
void readreturn(const TXmlTree &tree, int body, int ret, TSoapReply &reply)
{
    reply.HasReturn = true;
    int value = ret;
    const QString href = tree.at(ret).attrs.value(QString(), QStringLiteral("href")).toString();
    if (href.startsWith(QLatin1Char('#'))) {
        // SOAP encoding may carry the value as a multi-reference element elsewhere in the body.
        value = tree.findid(body, href.mid(1));
        if (value < 0) {
            // This clears the Valid that ParseSoapReply set before the call.
            reply.Valid = false;
            reply.Error = QStringLiteral("its result refers to a missing element ") + href;
            return;
        }
    } else if (!href.isEmpty()) {
        // Any other reference, such as "cid:…", is kept for the caller to resolve against the
        // multipart parts; the text stays empty.
        reply.ReturnHref = href;
        return;
    }
    // Only the value element's own text is taken, not its children's.
    reply.ReturnText = nil(tree.at(value)) ? QString() : tree.at(value).text;
}

// Text with its carriage returns as character references: a reader turns a literal CR into a
// line feed, and mail text would lose its CR LF line ends.
void writetext(QXmlStreamWriter &w, const QString &text)
{
    // "a\r\nb" splits into "a" and "\nb" and is written as "a&#13;\nb". Empty pieces are skipped,
    // so "\r\r" becomes two references and nothing else.
    const QStringList pieces = text.split(QLatin1Char('\r'));
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        if (i > 0)
            w.writeEntityReference(QStringLiteral("#13"));
        if (!pieces.at(i).isEmpty())
            w.writeCharacters(pieces.at(i));
    }
}

} // namespace

// Every argument is checked before anything is written, so a throw leaves no partial body. The
// body nests Envelope, Body, the operation element in the interface's namespace, and one
// unqualified element per argument.
QByteArray SoapRequestBody(
    const TSoapInterfaceInfo &intf, const TSoapOperation &op, const QStringList &args)
{
    // The argument list must match op.ArgNames one for one, because the names become the element
    // names below.
    if (args.size() != op.ArgNames.size())
        throw ESOAPError(op.Name + QStringLiteral(" takes ") + QString::number(op.ArgNames.size())
            + QStringLiteral(" arguments, not ") + QString::number(args.size()));
    for (qsizetype i = 0; i < args.size(); ++i)
        if (!xmlcarries(args.at(i)))
            throw ESOAPError(QStringLiteral("The argument ") + op.ArgNames.at(i)
                + QStringLiteral(" of ") + op.Name
                + QStringLiteral(" holds a character that XML cannot carry"));
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.writeStartDocument();
    w.writeNamespace(SoapNS::Envelope, QStringLiteral("SOAP-ENV"));
    // Each argument's type attribute holds the literal text "xsd:string", so this prefix must be
    // declared as exactly "xsd".
    w.writeNamespace(SoapNS::Xsd, QStringLiteral("xsd"));
    w.writeNamespace(SoapNS::Xsi, QStringLiteral("xsi"));
    w.writeNamespace(SoapNS::Encoding, QStringLiteral("SOAP-ENC"));
    w.writeStartElement(SoapNS::Envelope, QStringLiteral("Envelope"));
    w.writeStartElement(SoapNS::Envelope, QStringLiteral("Body"));
    w.writeNamespace(intf.Namespace, QStringLiteral("NS1"));
    w.writeStartElement(intf.Namespace, op.Name);
    w.writeAttribute(SoapNS::Envelope, QStringLiteral("encodingStyle"), SoapNS::Encoding);
    for (qsizetype i = 0; i < args.size(); ++i) {
        w.writeStartElement(op.ArgNames.at(i));
        w.writeAttribute(SoapNS::Xsi, QStringLiteral("type"), QStringLiteral("xsd:string"));
        writetext(w, args.at(i));
        w.writeEndElement();
    }
    // Closes every element still open, so no matching writeEndElement calls are needed.
    w.writeEndDocument();
    return out;
}

TSoapReply ParseSoapReply(const QByteArray &xml)
{
    TSoapReply reply;
    TXmlTree tree;
    // On a parse failure Valid stays false, and parse has already filled Error.
    if (!tree.parse(xml, reply.Error))
        return reply;
    const int envelope = tree.root();
    // A root element in any other namespace, such as the SOAP 1.2 one, fails here.
    if (tree.at(envelope).ns != SoapNS::Envelope
        || tree.at(envelope).name != QLatin1String("Envelope")) {
        reply.Error = QStringLiteral("it is not a SOAP 1.1 envelope");
        return reply;
    }
    const int body = tree.child(envelope, SoapNS::Envelope, QStringLiteral("Body"));
    // A missing Body and a Body without any element both end in the "no body" error.
    const int first = body < 0 ? -1 : tree.firstchild(body);
    if (first < 0) {
        reply.Error = QStringLiteral("its envelope has no body");
        return reply;
    }
    reply.Valid = true;
    // A fault is recognised only when it is the first element in the Body.
    if (tree.at(first).ns == SoapNS::Envelope && tree.at(first).name == QLatin1String("Fault")) {
        readfault(tree, first, reply);
        return reply;
    }
    // In <Body><m:GetResponse><return>x</return></m:GetResponse></Body>, ret is <return>. A
    // response element without children leaves HasReturn false.
    const int ret = tree.firstchild(first);
    if (ret >= 0)
        readreturn(tree, body, ret, reply);
    return reply;
}

void ThrowSoapFault(const TSoapReply &reply)
{
    // The specific exception is thrown only when both the type name and its namespace match. Any
    // other fault, including one with no detail type, is thrown as ESOAPFault.
    if (reply.FaultType == qorSimple_ProcessorException::TypeName()
        && reply.FaultTypeNamespace == qorSimple_ProcessorException::TypeNamespace())
        throw qorSimple_ProcessorException(reply.FaultString, reply.FaultCode, reply.FaultActor,
            reply.FaultDetail, reply.FaultType, reply.FaultTypeNamespace);
    throw ESOAPFault(reply.FaultString, reply.FaultCode, reply.FaultActor, reply.FaultDetail,
        reply.FaultType, reply.FaultTypeNamespace);
}
