// A small MIME multipart reader: only what attachment replies need, every index checked.
#include "soapmime.h"

namespace {

// RFC 2046 limits a boundary to 70 characters.
constexpr qsizetype MaxBoundary = 70;

bool blank(char c)
{
    // Only space and tab count, the characters that fold a header line and may follow a delimiter.
    return c == ' ' || c == '\t';
}

QByteArray unangled(QByteArray id)
{
    // "<a@b>" gives "a@b" and "< x >" gives "x". An unbracketed id comes back trimmed.
    id = id.trimmed();
    if (id.size() >= 2 && id.startsWith('<') && id.endsWith('>'))
        id = id.mid(1, id.size() - 2).trimmed();
    return id;
}

// The end of the line that starts at pos (after its CRLF or LF), or -1.
qsizetype nextline(const QByteArray &body, qsizetype pos)
{
    // Only LF is searched for, so a CR before it stays in the line. A last line without LF gives
    // -1.
    const qsizetype lf = body.indexOf('\n', pos);
    return lf < 0 ? -1 : lf + 1;
}

// The next delimiter at or after from that starts a line (or stands at from itself) and is not
// the start of a longer word.
qsizetype finddelimiter(const QByteArray &body, const QByteArray &delim, qsizetype from)
{
    // Every occurrence is tested in turn. With delim "--b", "--bx" fails the word-end test, while
    // "--b--" and "--b\r\n" pass it.
    for (qsizetype at = body.indexOf(delim, from); at >= 0; at = body.indexOf(delim, at + 1)) {
        const bool linestart = at == from || (at > 0 && body.at(at - 1) == '\n');
        const qsizetype after = at + delim.size();
        const bool wordend = after >= body.size() || body.at(after) == '-' || body.at(after) == '\r'
            || body.at(after) == '\n' || blank(body.at(after));
        if (linestart && wordend)
            return at;
    }
    return -1;
}

// The line break before a delimiter belongs to the delimiter, not to the part.
qsizetype contentend(const QByteArray &body, qsizetype start, qsizetype delimiter)
{
    qsizetype end = delimiter;
    // One LF and then one CR are taken off, so both CRLF and a bare LF are removed. The end >
    // start tests keep an empty part from ending before it starts.
    if (end > start && body.at(end - 1) == '\n')
        --end;
    if (end > start && body.at(end - 1) == '\r')
        --end;
    return end;
}

// Header lines, folded lines joined; names in lower case.
QList<QPair<QByteArray, QByteArray>> headerlines(const QByteArray &block)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    for (QByteArray line : block.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            continue;
        // A line that starts with a space or tab is joined to the previous header's value with one
        // space. Such a line before any header is dropped.
        if (blank(line.at(0)) && !headers.isEmpty()) {
            headers.last().second += ' ' + line.trimmed();
            continue;
        }
        const qsizetype colon = line.indexOf(':');
        // Lines without a colon, or with nothing before it, are skipped.
        if (colon > 0)
            headers.append({ line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed() });
    }
    return headers;
}

bool readpart(const QByteArray &head, const QByteArray &content, TMimePart &part, QString &error)
{
    QByteArray encoding;
    // A header that appears twice keeps its last value.
    for (const auto &[name, value] : headerlines(head)) {
        if (name == "content-type")
            part.ContentType = value;
        else if (name == "content-id")
            part.ContentId = QString::fromUtf8(unangled(value));
        else if (name == "content-transfer-encoding")
            encoding = value.toLower();
    }
    // Encodings are compared in lower case, so "Base64" and "BINARY" are recognised;
    // "quoted-printable" is not, and fails below.
    if (encoding.isEmpty() || encoding == "binary" || encoding == "8bit" || encoding == "7bit") {
        part.Content = content;
        return true;
    }
    if (encoding == "base64") {
        part.Content = QByteArray::fromBase64(content);
        return true;
    }
    error
        = QStringLiteral("a part has the unknown transfer encoding ") + QString::fromUtf8(encoding);
    return false;
}

// Splits off the part that begins after the delimiter line ending at pos; pos moves to the
// next delimiter.
bool splitpart(const QByteArray &body, const QByteArray &delim, qsizetype &pos, TMimePart &part,
    QString &error)
{
    // Either the part has no headers (its first line is empty), or they end at an empty line.
    qsizetype headend = pos;
    // Steps from pos one line at a time until a line starts with CR or LF, the empty line that
    // ends the headers. When pos is already on that line, headend equals pos and the head is
    // empty.
    while (headend >= 0 && headend < body.size() && body.at(headend) != '\r'
        && body.at(headend) != '\n')
        headend = nextline(body, headend);
    // -1 means the last header line had no LF. A value at or past the end means the body stops
    // right after the headers.
    if (headend < 0 || headend >= body.size()) {
        error = QStringLiteral("a part's headers never end");
        return false;
    }
    const qsizetype start = nextline(body, headend);
    const qsizetype next = start < 0 ? -1 : finddelimiter(body, delim, start);
    if (next < 0) {
        error = QStringLiteral("it ends before its closing boundary");
        return false;
    }
    const QByteArray head = body.mid(pos, headend - pos);
    const QByteArray content = body.mid(start, contentend(body, start, next) - start);
    // pos is left on the next delimiter, which SplitMultipart's loop then steps past.
    pos = next;
    return readpart(head, content, part, error);
}

} // namespace

QByteArray MimeType(const QByteArray &headerValue)
{
    const qsizetype semicolon = headerValue.indexOf(';');
    // "Multipart/Related; boundary=x" gives "multipart/related".
    return (semicolon < 0 ? headerValue : headerValue.left(semicolon)).trimmed().toLower();
}

// The scan starts after the first ';', so the type itself is never read as a parameter. In a
// quoted value a backslash keeps the next character, so boundary="a\"b" gives a"b. The first key
// that matches is returned, and a segment without '=' ends the search with an empty result.
QByteArray MimeParameter(const QByteArray &headerValue, const QByteArray &name)
{
    qsizetype pos = headerValue.indexOf(';');
    while (pos >= 0 && pos < headerValue.size()) {
        ++pos;
        while (pos < headerValue.size() && blank(headerValue.at(pos)))
            ++pos;
        const qsizetype eq = headerValue.indexOf('=', pos);
        if (eq < 0)
            return QByteArray();
        const QByteArray key = headerValue.mid(pos, eq - pos).trimmed().toLower();
        QByteArray value;
        pos = eq + 1;
        if (pos < headerValue.size() && headerValue.at(pos) == '"') {
            for (++pos; pos < headerValue.size() && headerValue.at(pos) != '"'; ++pos) {
                if (headerValue.at(pos) == '\\' && pos + 1 < headerValue.size())
                    ++pos;
                value += headerValue.at(pos);
            }
            // When the quote was never closed, pos is at the end and indexOf gives -1, which ends
            // the loop.
            pos = headerValue.indexOf(';', pos);
        } else {
            const qsizetype end = headerValue.indexOf(';', pos);
            value = headerValue.mid(pos, end < 0 ? -1 : end - pos).trimmed();
            pos = end;
        }
        if (key == name.toLower())
            return value;
    }
    return QByteArray();
}

bool SplitMultipart(
    const QByteArray &body, const QByteArray &boundary, QList<TMimePart> &parts, QString &error)
{
    // parts is cleared first, so a failure never leaves parts from an earlier call in it.
    parts.clear();
    if (boundary.isEmpty() || boundary.size() > MaxBoundary) {
        error = QStringLiteral("its boundary is missing or too long");
        return false;
    }
    const QByteArray delim = "--" + boundary;
    // Text before the first delimiter that starts a line is skipped as preamble.
    // "--b\r\nContent-ID: <x>\r\n\r\ndata\r\n--b--" gives one part with ContentId "x" and Content
    // "data".
    qsizetype pos = finddelimiter(body, delim, 0);
    if (pos < 0) {
        error = QStringLiteral("its boundary never occurs");
        return false;
    }
    for (;;) {
        pos += delim.size();
        // "--" right after a delimiter marks the closing one; whatever follows it is ignored.
        if (body.mid(pos, 2) == "--")
            break;
        while (pos < body.size() && blank(body.at(pos)))
            ++pos;
        // After a delimiter only blanks may come before the line break; anything else is refused.
        if (pos >= body.size() || (body.at(pos) != '\r' && body.at(pos) != '\n')) {
            error = QStringLiteral("it ends before its closing boundary");
            return false;
        }
        pos = nextline(body, pos);
        if (pos < 0) {
            error = QStringLiteral("it ends before its closing boundary");
            return false;
        }
        TMimePart part;
        if (!splitpart(body, delim, pos, part, error))
            return false;
        parts.append(part);
    }
    // Reached when the first delimiter is already the closing one.
    if (parts.isEmpty()) {
        error = QStringLiteral("it has no parts");
        return false;
    }
    return true;
}

bool MultipartRelated(const QByteArray &contentType, const QByteArray &body,
    QList<TMimePart> &parts, int &root, QString &error)
{
    // Fails when the boundary parameter is missing, because SplitMultipart refuses an empty
    // boundary.
    if (!SplitMultipart(body, MimeParameter(contentType, "boundary"), parts, error))
        return false;
    const QString start = QString::fromUtf8(unangled(MimeParameter(contentType, "start")));
    root = 0;
    if (start.isEmpty())
        return true;
    // The id is compared with each part's ContentId exactly, case included. When nothing matches,
    // root ends at parts.size() and false is returned with parts still filled.
    for (root = 0; root < parts.size(); ++root)
        if (parts.at(root).ContentId == start)
            return true;
    error = QStringLiteral("its root part <") + start + QStringLiteral("> is missing");
    return false;
}
