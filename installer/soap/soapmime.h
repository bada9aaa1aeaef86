#pragma once
// The multipart/related replies that carry attachments: the header parameters and the parts.

#include <QByteArray>
#include <QList>
#include <QString>

struct TMimePart {
    QByteArray ContentType;
    QString ContentId; // without the angle brackets
    QByteArray Content;
};

// "type/subtype" of a Content-Type value, in lower case.
QByteArray MimeType(const QByteArray &headerValue);
// A parameter of a header value (name matched ignoring case), its quotes removed; empty when
// it is not there.
QByteArray MimeParameter(const QByteArray &headerValue, const QByteArray &name);

// The parts of a multipart body with this boundary. False with the reason when the boundary is
// missing, a part is malformed or the closing delimiter never comes (a cut-off reply).
bool SplitMultipart(
    const QByteArray &body, const QByteArray &boundary, QList<TMimePart> &parts, QString &error);

// The root part of a multipart/related body: the one the "start" parameter names, else the
// first. False with the reason when there is none.
bool MultipartRelated(const QByteArray &contentType, const QByteArray &body,
    QList<TMimePart> &parts, int &root, QString &error);
