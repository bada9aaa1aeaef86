// Ini profile files. Every line is kept as the bytes it was read as, so that a write changes
// only the line of the key it writes; the file is replaced as a whole through a temporary file.
#include "qoriniprofile.h"

#include "qorplatform.h"
#include "qorplatformfiles.h"

#include <climits>

namespace QorLib {

namespace {

const QByteArray kLineEnd = QByteArrayLiteral("\r\n");

struct IniLine {
    enum Kind { Other, Section, Key };

    QByteArray raw; // as on disk, without the line end
    QByteArray ending; // the line end as read; empty for a last line without one
    Kind kind = Other;
    QString name; // section or key name, trimmed
    QString value; // the text after the first "=", as it stands
};

IniLine parseLine(const QByteArray &raw, const QByteArray &ending, Platform::TextEncoding encoding)
{
    IniLine line { raw, ending, IniLine::Other, QString(), QString() };
    QString text = Platform::decodeText(raw, encoding);
    // Editors put a byte-order mark before the first section; it must not hide that section.
    if (text.startsWith(QChar(QChar::ByteOrderMark)))
        text.remove(0, 1);
    const QString trimmedText = text.trimmed();
    if (trimmedText.startsWith(QLatin1Char(';')))
        return line;
    // Without its "]" a line is no section header, as the Windows programs read it: the keys
    // below it stay in the section before.
    if (trimmedText.startsWith(QLatin1Char('['))) {
        const qsizetype close = trimmedText.indexOf(QLatin1Char(']'));
        if (close < 0)
            return line;
        line.kind = IniLine::Section;
        line.name = trimmedText.mid(1, close - 1).trimmed();
        return line;
    }
    const qsizetype equals = text.indexOf(QLatin1Char('='));
    if (equals <= 0 || text.left(equals).trimmed().isEmpty())
        return line;
    line.kind = IniLine::Key;
    line.name = text.left(equals).trimmed();
    line.value = text.mid(equals + 1);
    return line;
}

IniLine makeLine(const QString &text, Platform::TextEncoding encoding)
{
    return parseLine(Platform::encodeText(text, encoding), kLineEnd, encoding);
}

// One pair of enclosing double or single quotes goes, as profile reads do.
QString unquoted(const QString &value)
{
    const QString v = value.trimmed();
    if (v.size() >= 2 && v.front() == v.back()
        && (v.front() == QLatin1Char('"') || v.front() == QLatin1Char('\'')))
        return v.mid(1, v.size() - 2);
    return v;
}

// Quotes a value that reading would otherwise change (outer blanks, enclosing quotes), so
// that every value, passwords included, reads back as it was written.
QString quotedForWriting(const QString &value)
{
    if (unquoted(value) == value)
        return value;
    return QLatin1Char('"') + value + QLatin1Char('"');
}

bool hasLineBreak(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

bool isWritableName(const QString &section, const QString &key)
{
    const QString k = key.trimmed();
    return !section.trimmed().isEmpty() && !k.isEmpty() && !hasLineBreak(section)
        && !hasLineBreak(key) && !section.contains(QLatin1Char(']'))
        && !k.contains(QLatin1Char('=')) && !k.startsWith(QLatin1Char(';'))
        && !k.startsWith(QLatin1Char('['));
}

bool sameName(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

class IniDocument
{
public:
    // A missing file is an empty document; 0 or the error that kept an existing file from being
    // read.
    int load(const QString &fileName)
    {
        QByteArray bytes;
        const int error = Platform::readWholeFile(fileName, bytes);
        if (error == Platform::ErrFileNotFound || error == Platform::ErrPathNotFound)
            return Platform::ErrSuccess;
        if (error == Platform::ErrSuccess)
            parse(bytes);
        return error;
    }

    // A rewrite keeps the file's encoding; a new file is written in the code page.
    void parse(const QByteArray &bytes)
    {
        pEncoding = Platform::detectTextEncoding(bytes);
        split(bytes);
    }

    int save(const QString &fileName) const
    {
        QByteArray bytes;
        for (qsizetype i = 0; i < pLines.size(); ++i) {
            const IniLine &line = pLines.at(i);
            bytes += line.raw;
            const bool last = i + 1 == pLines.size();
            bytes += line.ending.isEmpty() && !last ? kLineEnd : line.ending;
        }
        return Platform::rewriteFile(fileName, bytes);
    }

    qsizetype findSection(const QString &section) const
    {
        for (qsizetype i = 0; i < pLines.size(); ++i) {
            if (pLines.at(i).kind == IniLine::Section && sameName(pLines.at(i).name, section))
                return i;
        }
        return -1;
    }

    // The line after the last line of the section whose header is at `header`.
    qsizetype sectionEnd(qsizetype header) const
    {
        qsizetype i = header + 1;
        while (i < pLines.size() && pLines.at(i).kind != IniLine::Section)
            ++i;
        return i;
    }

    qsizetype findKey(const QString &section, const QString &key) const
    {
        const qsizetype header = findSection(section);
        if (header < 0)
            return -1;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            if (pLines.at(i).kind == IniLine::Key && sameName(pLines.at(i).name, key))
                return i;
        }
        return -1;
    }

    QStringList namesIn(qsizetype from, qsizetype to, IniLine::Kind kind) const
    {
        QStringList names;
        for (qsizetype i = from; i < to; ++i) {
            const IniLine &line = pLines.at(i);
            if (line.kind == kind && !names.contains(line.name, Qt::CaseInsensitive))
                names.append(line.name);
        }
        return names;
    }

    QStringList sectionNames() const { return namesIn(0, pLines.size(), IniLine::Section); }

    QStringList keyNames(const QString &section) const
    {
        const qsizetype header = findSection(section);
        return header < 0 ? QStringList() : namesIn(header + 1, sectionEnd(header), IniLine::Key);
    }

    QString valueAt(qsizetype index) const { return pLines.at(index).value; }

    void setValue(const QString &section, const QString &key, const QString &value)
    {
        const QString text = QLatin1Char('=') + quotedForWriting(value);
        if (const qsizetype at = findKey(section, key); at >= 0) {
            pLines[at] = makeLine(pLines.at(at).name + text, pEncoding);
            return;
        }
        const qsizetype header = findSection(section);
        if (header >= 0) {
            pLines.insert(lastKeyLine(header) + 1, makeLine(key.trimmed() + text, pEncoding));
            return;
        }
        if (!pLines.isEmpty() && !pLines.last().raw.trimmed().isEmpty())
            pLines.append(makeLine(QString(), pEncoding));
        pLines.append(makeLine(QLatin1Char('[') + section.trimmed() + QLatin1Char(']'), pEncoding));
        pLines.append(makeLine(key.trimmed() + text, pEncoding));
    }

    void removeLine(qsizetype index) { pLines.removeAt(index); }

    // Removes every section of that name with all its lines; false when there was none.
    bool removeSection(const QString &section)
    {
        bool removed = false;
        for (qsizetype header = findSection(section); header >= 0; header = findSection(section)) {
            pLines.remove(header, sectionEnd(header) - header);
            removed = true;
        }
        return removed;
    }

private:
    // Lines end at CR LF, LF or a lone CR, as the Windows programs read them; each keeps its end.
    void split(const QByteArray &bytes)
    {
        qsizetype start = 0;
        while (start < bytes.size()) {
            qsizetype end = start;
            while (end < bytes.size() && bytes.at(end) != '\n' && bytes.at(end) != '\r')
                ++end;
            if (end == bytes.size()) {
                pLines.append(parseLine(bytes.mid(start), QByteArray(), pEncoding));
                break;
            }
            const bool crlf = bytes.at(end) == '\r' && end + 1 < bytes.size() && bytes.at(end + 1) == '\n';
            const qsizetype endLength = crlf ? 2 : 1;
            pLines.append(parseLine(bytes.mid(start, end - start), bytes.mid(end, endLength), pEncoding));
            start = end + endLength;
        }
    }

    qsizetype lastKeyLine(qsizetype header) const
    {
        qsizetype last = header;
        const qsizetype end = sectionEnd(header);
        for (qsizetype i = header + 1; i < end; ++i) {
            if (pLines.at(i).kind == IniLine::Key)
                last = i;
        }
        return last;
    }

    QList<IniLine> pLines;
    Platform::TextEncoding pEncoding = Platform::TextEncoding::CodePage;
};

// The file now, or the copy a snapshot holds.
IniDocument loaded(const QString &fileName, const QByteArray *snapshot = nullptr)
{
    IniDocument document;
    if (snapshot)
        document.parse(*snapshot);
    else
        document.load(fileName);
    return document;
}

// Strict integer text: optional sign, then decimal digits, or hexadecimal after "0x" or "$".
bool parseInteger(const QString &text, int &result)
{
    QString digits = text.trimmed();
    const bool negative = digits.startsWith(QLatin1Char('-'));
    if (negative || digits.startsWith(QLatin1Char('+')))
        digits.remove(0, 1);
    int base = 10;
    if (digits.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        digits.remove(0, 2);
        base = 16;
    } else if (digits.startsWith(QLatin1Char('$'))) {
        digits.remove(0, 1);
        base = 16;
    }
    if (digits.isEmpty() || !digits.at(0).isLetterOrNumber())
        return false;
    bool ok = false;
    const qint64 magnitude = digits.toLongLong(&ok, base);
    const qint64 value = negative ? -magnitude : magnitude;
    // Hexadecimal up to 32 bits reads as the bit pattern, as colour values are written.
    const bool fits = base == 16 ? magnitude <= 0xFFFFFFFFLL : value >= INT_MIN && value <= INT_MAX;
    if (!ok || !fits)
        return false;
    result = int(quint32(value));
    return true;
}

} // namespace

TQorIniFile TQorIniFile::Snapshot(const QString &fileName)
{
    TQorIniFile ini(fileName);
    // A missing or unreadable file reads as an empty one, as it does without the snapshot; the
    // reason stays in LastError() for a caller that must tell the two apart.
    ini.pError = Platform::readWholeFile(fileName, ini.pSnapshot);
    ini.pIsSnapshot = true;
    return ini;
}

TQorIniFile::TQorIniFile(const QString &fileName)
    : pFileName(fileName)
{
}

QString TQorIniFile::ReadString(
    const QString &section, const QString &key, const QString &def) const
{
    const IniDocument document = loaded(pFileName, snapshot());
    const qsizetype at = document.findKey(section, key);
    return at < 0 ? def : unquoted(document.valueAt(at));
}

int TQorIniFile::ReadInteger(const QString &section, const QString &key, int def) const
{
    int value = 0;
    return parseInteger(ReadString(section, key, QString()), value) ? value : def;
}

bool TQorIniFile::ReadBool(const QString &section, const QString &key, bool def) const
{
    return ReadInteger(section, key, def ? 1 : 0) != 0;
}

bool TQorIniFile::WriteString(const QString &section, const QString &key, const QString &value)
{
    // A line break would end the line early and plant the rest as lines of their own.
    if (!isWritableName(section, key) || hasLineBreak(value))
        return succeeded(Platform::ErrInvalidParameter);
    IniDocument document;
    if (const int error = document.load(pFileName))
        return succeeded(error);
    document.setValue(section, key, value);
    return succeeded(document.save(pFileName));
}

bool TQorIniFile::WriteInteger(const QString &section, const QString &key, int value)
{
    return WriteString(section, key, QString::number(value));
}

bool TQorIniFile::WriteBool(const QString &section, const QString &key, bool value)
{
    return WriteString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TQorIniFile::DeleteKey(const QString &section, const QString &key)
{
    IniDocument document;
    if (const int error = document.load(pFileName))
        return succeeded(error);
    const qsizetype at = document.findKey(section, key);
    if (at < 0)
        return succeeded(Platform::ErrSuccess);
    document.removeLine(at);
    return succeeded(document.save(pFileName));
}

bool TQorIniFile::EraseSection(const QString &section)
{
    IniDocument document;
    if (const int error = document.load(pFileName))
        return succeeded(error);
    if (!document.removeSection(section))
        return succeeded(Platform::ErrSuccess);
    return succeeded(document.save(pFileName));
}

QString TQorIniFile::LastErrorText() const
{
    return Platform::errorDescription(pError);
}

bool TQorIniFile::succeeded(int error)
{
    pError = error;
    return error == Platform::ErrSuccess;
}

bool TQorIniFile::SectionExists(const QString &section) const
{
    // As profile reads see it: a section counts once it holds a key.
    return !ReadSection(section).isEmpty();
}

bool TQorIniFile::ValueExists(const QString &section, const QString &key) const
{
    return loaded(pFileName, snapshot()).findKey(section, key) >= 0;
}

QStringList TQorIniFile::ReadSections() const
{
    return loaded(pFileName, snapshot()).sectionNames();
}

QStringList TQorIniFile::ReadSection(const QString &section) const
{
    return loaded(pFileName, snapshot()).keyNames(section);
}

} // namespace QorLib
