#pragma once
// For the tests' scripted web servers: whether the bytes received so far hold a whole request.

#include <QByteArray>

namespace QorTest {

// The head has ended and the body has reached its announced length.
inline bool requestcomplete(const QByteArray &request)
{
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QByteArray head = request.left(end).toLower();
    const qsizetype at = head.indexOf("content-length:");
    const qint64 length
        = at < 0 ? 0 : head.mid(at + 15).split('\r').first().trimmed().toLongLong();
    return request.size() - end - 4 >= length;
}

} // namespace QorTest
