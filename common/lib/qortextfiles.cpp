// Text and log files: the text-file handle and the open, close and log routines with their
// retries and the library-wide I/O status.
#include "qorfiles.h"

#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"

#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

namespace QorLib {

namespace {

// Both open paths try four times: openWithQuickRetry with no pause between tries,
// opentextfileforwrite with a random pause before each try after the first.
constexpr int kAttempts = 4;
// Reads fetch up to this many bytes at once, and writeLine hands its buffer to the system only
// once it holds at least this many.
constexpr qint64 kBufferSize = 64 * 1024;
// The run time's codes for a handle that is not open, or not open for writing.
constexpr int kFileNotOpen = 103;
constexpr int kNotOpenForOutput = 105;

// Every written line ends in CR LF; readLine accepts LF alone as well and drops one CR before it.
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
// keepinutf8 puts this UTF-8 byte order mark before the converted text.
const QByteArray kUtf8Mark = QByteArrayLiteral("\xEF\xBB\xBF");

bool isRetriedOpenError(int error)
{
    return error == Platform::ErrAccessDenied || error == Platform::ErrSharingViolation;
}

// Opens for reading or appending, trying again at once after access-denied or sharing errors,
// which another program holding the file usually causes only for a moment.
int openWithQuickRetry(TextFile &f, const QString &filename, bool forRead)
{
    int error = 0;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        // Log files are always opened for appending; each open call closes the handle first, so
        // every retry reuses the same TextFile.
        error = forRead ? f.openForRead(filename) : f.openForWrite(filename, true);
        if (!isRetriedOpenError(error))
            break;
    }
    return error;
}

void randomPause()
{
    // A pause of 0 to 999 milliseconds, different on each call.
    QThread::msleep(QRandomGenerator::global()->bounded(1000));
}

} // namespace

// One buffer serves both directions: when reading, position is the next unread byte in it; when
// writing, it holds encoded lines not yet written; writing tells which use is current.
struct TextFile::Data {
    Platform::NativeFile file;
    QByteArray buffer; // bytes read ahead, or written and not yet handed to the system
    qsizetype position = 0;
    bool writing = false;
    bool writeUtf8 = false;
    bool endReached = false;
    int pendingError = 0;

    // Reads more bytes when the buffer is used up; false at the end or on an error.
    bool fill()
    {
        if (position < buffer.size())
            return true;
        // After the read the buffer holds exactly the bytes got, none on an error, so an empty
        // buffer stands for both the end and a failure; pendingError tells them apart for
        // readLine.
        buffer.resize(kBufferSize);
        position = 0;
        qint64 count = 0;
        pendingError = file.read(buffer.data(), kBufferSize, count);
        buffer.resize(pendingError ? 0 : count);
        endReached = buffer.isEmpty();
        return !endReached;
    }

    int flush()
    {
        if (buffer.isEmpty())
            return 0;
        // The buffer is emptied whatever write returns, so a later flush never hands the same
        // bytes over twice.
        const int error = file.write(buffer.constData(), buffer.size());
        buffer.clear();
        return error;
    }
};

TextFile::TextFile()
    : pData(std::make_unique<Data>())
{
}

TextFile::~TextFile()
{
    close();
}

bool TextFile::isOpen() const
{
    return pData->file.isOpen();
}

bool TextFile::atEnd() const
{
    if (!isOpen() || pData->writing)
        return true;
    // atEnd reads ahead through fill, so even this const check may wait on the file.
    return !pData->fill();
}

bool TextFile::readLine(QString &line)
{
    line.clear();
    // A handle open for writing counts as at its end, so readLine returns false on it.
    if (atEnd())
        return false;
    QByteArray bytes;
    for (;;) {
        const QByteArray &buffer = pData->buffer;
        const qsizetype newline = buffer.indexOf('\n', pData->position);
        if (newline >= 0) {
            // A line can span several refills; the last line of a file needs no line break, e.g.
            // bytes "ab\r\ncd" give "ab", then "cd".
            bytes += buffer.mid(pData->position, newline - pData->position);
            pData->position = newline + 1;
            break;
        }
        bytes += buffer.mid(pData->position);
        pData->position = buffer.size();
        if (!pData->fill())
            break;
    }
    if (bytes.endsWith('\r'))
        bytes.chop(1);
    // The encoding is detected for each line on its own.
    line = Platform::decodeText(bytes, Platform::detectTextEncoding(bytes));
    // After a read error the line read so far is still returned in line, but the result is false.
    return pData->pendingError == 0;
}

void TextFile::setWriteUtf8(bool utf8)
{
    pData->writeUtf8 = utf8;
}

int TextFile::writeLine(const QString &line)
{
    if (!isOpen())
        return kFileNotOpen;
    if (!pData->writing)
        return kNotOpenForOutput;
    pData->buffer += Platform::encodeText(line,
        pData->writeUtf8 ? Platform::TextEncoding::Utf8 : Platform::TextEncoding::CodePage);
    pData->buffer += kLineEnd;
    // Below 64 KiB nothing is written yet, so write errors show only at a later writeLine or at
    // close.
    if (pData->buffer.size() < kBufferSize)
        return 0;
    return pData->flush();
}

int TextFile::openForRead(const QString &filename)
{
    close();
    pData->writing = false;
    return pData->file.open(filename, Platform::OpenFor::Read);
}

int TextFile::openForWrite(const QString &filename, bool append)
{
    close();
    pData->writing = true;
    return pData->file.open(
        filename, append ? Platform::OpenFor::Append : Platform::OpenFor::Write);
}

int TextFile::close()
{
    if (!isOpen())
        return kFileNotOpen;
    // Buffered lines are written before the handle closes; a flush error wins over a close error.
    // The destructor calls close too, but its result is lost there.
    const int flushError = pData->writing ? pData->flush() : 0;
    const int closeError = pData->file.close();
    pData->buffer.clear();
    pData->position = 0;
    pData->endReached = false;
    pData->pendingError = 0;
    return flushError ? flushError : closeError;
}

// Only QorLibIOError is reset; QorLibiostatus keeps the last failure.
int clearioresult()
{
    const int pending = QorLibIOError;
    QorLibIOError = 0;
    return pending;
}

bool opentextfileforread(TextFile &f, const QString &filename)
{
    // QorLibIOError is set by every call, QorLibiostatus only by a failing one.
    QorLibIOError = openWithQuickRetry(f, filename, true);
    if (QorLibIOError != 0)
        QorLibiostatus = QorLibIOError;
    return QorLibIOError == 0;
}

bool opentextfileforwrite(TextFile &f, const QString &filename, bool flag)
{
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (attempt > 0)
            randomPause();
        QorLibIOError = f.openForWrite(filename, flag);
        if (QorLibIOError == 0)
            return true;
    }
    QorLibiostatus = QorLibIOError;
    return false;
}

bool openlogfile(TextFile &f, const QString &filename)
{
    // Unlike the text-file routines, a failed log open leaves QorLibiostatus unchanged.
    QorLibIOError = openWithQuickRetry(f, filename, false);
    return QorLibIOError == 0;
}

bool closetextfile(TextFile &f)
{
    QorLibIOError = f.close();
    if (QorLibIOError != 0)
        QorLibiostatus = QorLibIOError;
    return QorLibIOError == 0;
}

bool closelogfile(TextFile &f)
{
    return closetextfile(f);
}

bool writetologfile(const QString &filename, const QStringList &loglist)
{
    TextFile f;
    if (!openlogfile(f, filename))
        return false;
    int writeError = 0;
    for (const QString &line : loglist) {
        // Writing goes on after an error; the first error code is kept.
        if (const int error = f.writeLine(line); error && !writeError)
            writeError = error;
    }
    // A log that could not be written completely is reported, not passed off as written.
    const bool closed = closetextfile(f);
    return closed && writeError == 0;
}

bool codepagecarries(const QString &text)
{
    for (const QChar c : text) {
        // The whole text is checked at its first non-ASCII character; pure ASCII always counts as
        // carried.
        if (c.unicode() >= 0x80)
            return Platform::fromSystem8Bit(Platform::toSystem8Bit(text)) == text;
    }
    return true;
}

bool codepagecarries(const QStringList &lines)
{
    return std::all_of(lines.cbegin(), lines.cend(),
        [](const QString &line) { return codepagecarries(line); });
}

int keepinutf8(const QString &fileName, bool &converted)
{
    converted = false;
    QByteArray bytes;
    const int error = Platform::readWholeFile(fileName, bytes);
    // A file that is not found is not an error here: its bytes go on to detection and rewriting
    // like any other.
    if (error != Platform::ErrSuccess && error != Platform::ErrFileNotFound)
        return error;
    const Platform::TextEncoding encoding = Platform::detectTextEncoding(bytes);
    if (encoding == Platform::TextEncoding::Utf8)
        return 0;
    // Text in plain ASCII reads as the code page unless the mark says otherwise.
    const int written = Platform::rewriteFile(
        fileName, kUtf8Mark + Platform::decodeText(bytes, encoding).toUtf8());
    // converted is true only when the rewrite succeeded; text already in UTF-8 returns 0 with
    // converted false.
    converted = written == Platform::ErrSuccess;
    return written;
}

} // namespace QorLib
