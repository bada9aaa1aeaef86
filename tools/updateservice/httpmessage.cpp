/*
 * Header lookups scan the request's list in received order and compare names byte for byte, so
 * callers must pass lower-case names, as the connection stores them. text() builds the plain-text
 * answers used for refusals and faults, and reasonPhrase() supplies the words after the number in
 * each status line.
 */
#include "httpmessage.h"

namespace Kelmora {

bool THttpRequest::hasHeader(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first == name)
            return true;
    }
    return false;
}

QByteArray THttpRequest::header(const QByteArray &name) const
{
    for (const auto &header : headers) {
        if (header.first == name)
            return header.second;
    }
    return QByteArray();
}

THttpResponse THttpResponse::text(int status, const QByteArray &message)
{
    THttpResponse response;
    response.status = status;
    response.contentType = "text/plain; charset=utf-8";
    // One line feed is appended, so a 16-character message goes out as a 17-byte body.
    response.body = message + '\n';
    return response;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 413:
        return "Content Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 505:
        return "HTTP Version Not Supported";
    default:
        // A status missing from this list still yields a well-formed status line.
        return "Unknown";
    }
}

} // namespace Kelmora
