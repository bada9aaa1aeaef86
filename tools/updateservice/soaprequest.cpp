/*
 * Checks that an HTTP request is a SOAP 1.1 call to a given interface, in this order. It needs
 * Content-Type text/xml with charset utf-8, then a quoted SOAPAction naming an operation of the
 * interface, then a non-empty body. The envelope must then pass readSoapCall, and its body element
 * must match the action and the interface namespace. The first broken rule ends the check with its
 * text in *error. checkArguments is a separate step that compares the call's argument names with a
 * given list, such as servedArguments returns.
 */
#include "soaprequest.h"

#include "httpmessage.h"
#include "soapinterfaces.h"

#include <QStringList>

namespace Kelmora {

namespace {

// Quotes come off only when both ends have one; a lone '"' has size 1 and stays.
QByteArray unquoted(const QByteArray &value)
{
    if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"'))
        return value.mid(1, value.size() - 2);
    return value;
}

bool checkCharset(const QList<QByteArray> &parameters, QString *error)
{
    for (const QByteArray &parameter : parameters) {
        const qsizetype equals = parameter.indexOf('=');
        // The first charset parameter decides. "text/xml; charset=\"UTF-8\"" passes once unquoted
        // and lowercased; charset=latin1, or no charset at all, fails.
        if (parameter.left(equals).trimmed().toLower() != "charset")
            continue;
        const QByteArray charset = unquoted(parameter.mid(equals + 1).trimmed());
        if (charset.toLower() == "utf-8")
            return true;
        *error = QStringLiteral("Content-Type declares charset=%1; charset=utf-8 is expected")
                     .arg(QString::fromLatin1(charset));
        return false;
    }
    *error = QStringLiteral("Content-Type declares no charset; charset=utf-8 is expected");
    return false;
}

bool checkContentType(const THttpRequest &request, QString *error)
{
    const QByteArray value = request.header("content-type");
    if (value.isEmpty()) {
        *error = QStringLiteral(
            "the Content-Type header is missing; text/xml; charset=utf-8 is expected");
        return false;
    }
    QList<QByteArray> parts = value.split(';');
    // Lowercased, so "Text/XML" passes.
    const QByteArray mediaType = parts.takeFirst().trimmed().toLower();
    if (mediaType != "text/xml") {
        *error = QStringLiteral("Content-Type is %1; SOAP 1.1 needs text/xml")
                     .arg(QString::fromLatin1(mediaType));
        return false;
    }
    return checkCharset(parts, error);
}

bool actionOperation(const THttpRequest &request, const TSoapInterface &soapInterface,
    QString *operation, QString *error)
{
    // Presence is tested apart from the value, so an empty SOAPAction is reported as unquoted, not
    // missing.
    if (!request.hasHeader("soapaction")) {
        *error = QStringLiteral("the SOAPAction header is missing");
        return false;
    }
    const QString action = QString::fromUtf8(request.header("soapaction"));
    if (action.size() < 2 || !action.startsWith(QLatin1Char('"'))
        || !action.endsWith(QLatin1Char('"'))) {
        *error = QStringLiteral("SOAPAction %1 is not enclosed in double quotes").arg(action);
        return false;
    }
    const QString inner = action.mid(1, action.size() - 2);
    const QString prefix = soapInterface.namespaceUri + QLatin1Char('#');
    *operation = inner.mid(prefix.size());
    if (inner.startsWith(prefix) && !operation->isEmpty())
        return true;
    *error = QStringLiteral("SOAPAction %1 is not %2<operation> of the interface %3")
                 .arg(action, prefix, soapInterface.name);
    return false;
}

bool checkBodyElement(const TSoapCall &call, const QString &operation,
    const TSoapInterface &soapInterface, QString *error)
{
    if (call.operation != operation) {
        *error = QStringLiteral("the body element %1 differs from the SOAPAction's operation %2")
                     .arg(call.operation, operation);
        return false;
    }
    if (call.namespaceUri != soapInterface.namespaceUri) {
        *error = QStringLiteral(
            "the body element %1 is in the namespace \"%2\", not the interface's %3")
                     .arg(call.operation, call.namespaceUri, soapInterface.namespaceUri);
        return false;
    }
    return true;
}

} // namespace

bool checkSoapRequest(const THttpRequest &request, const TSoapInterface &soapInterface,
    TSoapCall *call, QString *error)
{
    QString operation;
    // Headers come before the body is parsed, so a wrong header is reported even when the body is
    // bad too.
    if (!checkContentType(request, error)
        || !actionOperation(request, soapInterface, &operation, error))
        return false;
    if (request.body.isEmpty()) {
        *error = QStringLiteral("the request has no body");
        return false;
    }
    // *call is filled by readSoapCall even when checkBodyElement then fails.
    return readSoapCall(request.body, call, error)
        && checkBodyElement(*call, operation, soapInterface, error);
}

bool checkArguments(const TSoapCall &call, const QStringList &names, QString *error)
{
    QStringList given;
    for (const TSoapArgument &argument : call.arguments)
        given << argument.name;
    // Names must match in order and number. With names {Value} and no argument sent, the text
    // reads "doGetFileData takes the arguments (Value); the request holds ()".
    if (given != names) {
        *error = QStringLiteral("%1 takes the arguments (%2); the request holds (%3)")
                     .arg(call.operation, names.join(QStringLiteral(", ")),
                         given.join(QStringLiteral(", ")));
        return false;
    }
    for (const TSoapArgument &argument : call.arguments) {
        // rpc arguments must be unqualified, so a default namespace declared on the operation
        // element, which its arguments inherit, fails here.
        if (!argument.namespaceUri.isEmpty()) {
            *error = QStringLiteral("argument %1 must be unqualified, not in the namespace \"%2\"")
                         .arg(argument.name, argument.namespaceUri);
            return false;
        }
    }
    return true;
}

} // namespace Kelmora
