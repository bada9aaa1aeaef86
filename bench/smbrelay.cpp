// A TCP relay in front of smbd that holds every byte for half a round-trip time in each
// direction, so that a mount through it meets a slow share (the machines here have no netem), and
// counts what passes: the SMB2 requests by command, the files they open, and the bytes the share
// served.
//
// Usage: smbrelay LISTEN_ADDRESS SERVER_ADDRESS ROUND_TRIP_MS   (both on port 445)
// Prints "ready" once it listens. Commands on standard input, one a line:
//   stats   one JSON line: connections, requests, commands, toClient, toServer, readData
//   trace   the requests since the last reset, one a line: milliseconds, command, file
//   reset   counters and trace back to zero
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QSocketNotifier>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// Both the listener and the outgoing connection use this port; the command line gives addresses
// only.
constexpr quint16 SmbPort = 445;
// Enough of each message to read its header, a compound's next header and a file name.
constexpr int HeadBytes = 4096;
// Past this much data on its way, a direction stops reading and lets TCP push back.
constexpr qint64 InFlightLimit = 8 << 20;
// Length of the fixed SMB2 header; command bodies are read at offsets past it, and a message
// shorter than this is not parsed at all.
constexpr int SmbHeader = 64;

// Indexed by the command code in the header; code 5 is CREATE and code 8 is READ, the two codes
// the parsing below tests directly.
const char *const CommandNames[] = {
    "NEGOTIATE", "SESSION_SETUP", "LOGOFF", "TREE_CONNECT", "TREE_DISCONNECT", "CREATE", "CLOSE",
    "FLUSH", "READ", "WRITE", "LOCK", "IOCTL", "CANCEL", "ECHO", "QUERY_DIRECTORY",
    "CHANGE_NOTIFY", "QUERY_INFO", "SET_INFO", "OPLOCK_BREAK"};

QString commandname(quint16 command)
{
    // Codes past the table print in hex, e.g. 19 gives "0x13".
    return command < std::size(CommandNames) ? QString::fromLatin1(CommandNames[command])
                                             : QStringLiteral("0x%1").arg(command, 0, 16);
}

quint16 le16(const QByteArray &b, int at)
{
    // Little-endian: bytes 0x34 then 0x12 give 0x1234.
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}

quint32 le32(const QByteArray &b, int at)
{
    // Built from two 16-bit reads, low half first, so it is little-endian as well; le64 joins two
    // 32-bit halves the same way.
    return quint32(le16(b, at)) | quint32(le16(b, at + 2)) << 16;
}

quint64 le64(const QByteArray &b, int at)
{
    return quint64(le32(b, at)) | quint64(le32(b, at + 4)) << 32;
}

// Totals across all connections since the last reset; reset replaces the whole object, including
// the trace.
struct Counters {
    qint64 connections = 0;
    qint64 requests = 0;
    // Bytes are counted when the relay reads them from a socket, not when they are passed on after
    // the delay.
    qint64 toClient = 0;
    qint64 toServer = 0;
    // Sum of the data lengths stated in successful READ replies, not the bytes on the wire.
    qint64 readData = 0;
    QMap<QString, qint64> commands;
    // One line per request, added until the next reset.
    QStringList trace;
};

Counters counters;
// Origin of the trace times; reset restarts it.
QElapsedTimer sinceReset;

// Splits one direction's stream into NetBIOS-framed SMB2 messages and reads the head of each.
class Framer
{
public:
    // Called with the head of each whole or partial message (at most HeadBytes).
    std::function<void(const QByteArray &)> onMessage;

    // Reads the 4-byte length prefix one byte at a time and then skips the body in bulk, so a
    // prefix or a message may be split across any number of calls.
    void feed(const char *data, qint64 size)
    {
        while (size > 0) {
            if (pLengthBytes < 4) {
                // The prefix is big-endian, and the top byte is masked off below to leave a 24-bit
                // length: 00 00 01 00 gives a 256-byte message.
                pLength = pLength << 8 | quint8(*data);
                ++pLengthBytes;
                ++data;
                --size;
                if (pLengthBytes == 4) {
                    pLength &= 0xffffff;
                    pRemaining = pLength;
                    pHead.clear();
                    // A zero-length frame has no message, so nothing is reported and the next
                    // prefix is read at once.
                    if (pRemaining == 0)
                        restart();
                }
                continue;
            }
            // Never takes past the end of this message, so the rest of data starts the next
            // prefix.
            const qint64 take = std::min<qint64>(size, pRemaining);
            // Only the first HeadBytes of a message are copied; the rest is counted off without a
            // copy.
            if (pHead.size() < HeadBytes)
                pHead.append(data, int(std::min<qint64>(take, HeadBytes - pHead.size())));
            data += take;
            size -= take;
            pRemaining -= take;
            // Fires once per message, as soon as its head is complete: a 100-byte message after
            // 100 bytes, a 1 MiB one after its first 4096 bytes, long before the body has arrived.
            if (pHead.size() == std::min<qint64>(pLength, HeadBytes) && !pHeadDone) {
                pHeadDone = true;
                if (onMessage)
                    onMessage(pHead);
            }
            if (pRemaining == 0)
                restart();
        }
    }

private:
    // pHead is not touched here; it is emptied only once the next length has been read.
    void restart()
    {
        pLengthBytes = 0;
        pLength = 0;
        pHeadDone = false;
    }

    int pLengthBytes = 0;
    quint32 pLength = 0;
    qint64 pRemaining = 0;
    bool pHeadDone = false;
    QByteArray pHead;
};

// One direction of one connection: bytes wait until their time, then go on.
class Pipe : public QObject
{
public:
    // bytes points at the shared counter that this direction adds to; delayNs is how long each
    // chunk is held.
    Pipe(QTcpSocket *from, QTcpSocket *to, qint64 delayNs, qint64 *bytes)
        : pFrom(from), pTo(to), pDelayNs(delayNs), pBytes(bytes)
    {
        pTimer.setSingleShot(true);
        // A precise timer keeps the added delay close to the requested half round trip.
        pTimer.setTimerType(Qt::PreciseTimer);
        connect(&pTimer, &QTimer::timeout, this, &Pipe::send);
        connect(from, &QTcpSocket::readyRead, this, &Pipe::take);
        // Once written bytes free room under InFlightLimit, reading resumes where take stopped at
        // the limit.
        connect(to, &QTcpSocket::bytesWritten, this, [this] { take(); });
        // This caps Qt's own read buffer, so when take stops reading, the socket stops pulling
        // from the kernel and TCP flow control slows the sender.
        from->setReadBufferSize(1 << 20);
    }

    Framer framer;

    void take()
    {
        // In flight counts both the chunks still held here and the bytes handed to the outgoing
        // socket but not yet sent; with 7 MiB held and 1.5 MiB unwritten, the loop stops.
        while (pFrom->bytesAvailable() > 0 && pQueued + pTo->bytesToWrite() < InFlightLimit) {
            const QByteArray data = pFrom->read(256 * 1024);
            if (data.isEmpty())
                break;
            // The framer sees bytes when they arrive, not when they are released, so the counts
            // and trace times reflect arrival at the relay.
            framer.feed(data.constData(), data.size());
            *pBytes += data.size();
            pQueued += data.size();
            // Each chunk is stamped with its own release time, which keeps both the order and the
            // spacing between chunks.
            pQueue.push_back({clock.nsecsElapsed() + pDelayNs, data});
        }
        schedule();
    }

    bool idle() const { return pQueue.empty(); }
    std::function<void()> onDrained;

    static QElapsedTimer clock;

private:
    // Runs after every take and send: with an empty queue it reports the drain; otherwise it sends
    // what is due, or arms the timer for the front chunk only.
    void schedule()
    {
        if (pQueue.empty()) {
            if (onDrained)
                onDrained();
            return;
        }
        const qint64 wait = pQueue.front().due - clock.nsecsElapsed();
        if (wait <= 0) {
            send();
            return;
        }
        // The wait rounds up to whole milliseconds so the timer never fires early (1.2 ms waits 2
        // ms). An active timer is left alone, since it already targets the front chunk, which is
        // due no later than any newer one.
        if (!pTimer.isActive())
            pTimer.start(int((wait + 999999) / 1000000));
    }

    void send()
    {
        const qint64 now = clock.nsecsElapsed();
        // Releases every chunk that is due, in queue order; a later chunk never goes ahead of an
        // earlier one.
        while (!pQueue.empty() && pQueue.front().due <= now) {
            pTo->write(pQueue.front().data);
            pQueued -= pQueue.front().data.size();
            pQueue.pop_front();
        }
        schedule();
    }

    struct Chunk {
        qint64 due;
        QByteArray data;
    };
    QPointer<QTcpSocket> pFrom;
    QPointer<QTcpSocket> pTo;
    qint64 pDelayNs;
    qint64 *pBytes;
    // Bytes held in pQueue; this is one part of the in-flight total tested in take.
    qint64 pQueued = 0;
    std::deque<Chunk> pQueue;
    QTimer pTimer;
};

// A single clock shared by all pipes; main starts it before any connection exists.
QElapsedTimer Pipe::clock;

// Names the files that requests work on: a create names its file, its reply gives the handle,
// and later requests carry the handle.
class FileNames
{
public:
    // at is the offset of this message's header inside the head m, which may hold a compound.
    void request(const QByteArray &m, int at, quint16 command)
    {
        // The value at header offset 24 is stored here and read again from the reply, which is how
        // reply finds the name of its create.
        const quint64 id = le64(m, at + 24);
        QString name;
        // For CREATE, body bytes 44 and 46 give the name's offset, measured from the header start,
        // and its length in bytes; UTF-16 halves that length, so 18 gives 9 characters.
        if (command == 5 && m.size() >= at + SmbHeader + 48) {
            const int offset = le16(m, at + SmbHeader + 44);
            const int length = le16(m, at + SmbHeader + 46);
            // A name that runs past the kept head stays empty and is recorded as "\".
            if (at + offset + length <= m.size())
                name = QString::fromUtf16(
                    reinterpret_cast<const char16_t *>(m.constData() + at + offset), length / 2);
            pPending.insert(id, name.isEmpty() ? QStringLiteral("\\") : name);
        } else {
            // Other commands carry a 16-byte handle at a body offset that depends on the command;
            // a command without one, or an unknown handle, leaves the name empty.
            const int handleAt = handleOffset(command);
            if (handleAt > 0 && m.size() >= at + SmbHeader + handleAt + 16)
                name = pHandles.value(m.mid(at + SmbHeader + handleAt, 16));
        }
        // Gives trace lines such as "12.5 CLOSE report.txt": milliseconds since reset, the
        // command, then the file name or nothing.
        counters.trace.append(QStringLiteral("%1 %2 %3")
                                  .arg(double(sinceReset.nsecsElapsed()) / 1e6, 0, 'f', 1)
                                  .arg(commandname(command), name));
    }

    // Only CREATE replies are used here: each one turns a pending name into a handle mapping.
    void reply(const QByteArray &m, int at, quint16 command)
    {
        if (command != 5)
            return;
        // take removes the pending entry even when the create failed, so failures leave nothing
        // behind.
        const QString name = pPending.take(le64(m, at + 24));
        // A zero status counts as success; the 16-byte handle at body offset 64 is then mapped to
        // the name.
        if (le32(m, at + 8) == 0 && m.size() >= at + SmbHeader + 80)
            pHandles.insert(m.mid(at + SmbHeader + 64, 16), name);
    }

private:
    // Returns the handle's offset in bytes past the 64-byte header; 0 means the command gets no
    // file name in the trace.
    static int handleOffset(quint16 command)
    {
        switch (command) {
        case 6: // CLOSE
        case 14: // QUERY_DIRECTORY
            return 8;
        case 8: // READ
        case 9: // WRITE
            return 16;
        case 16: // QUERY_INFO
            return 24;
        case 17: // SET_INFO
            return 16;
        default:
            return 0;
        }
    }

    // Names of creates still awaiting their reply, keyed by the request's id.
    QHash<quint64, QString> pPending;
    // Maps handle bytes to file names for this connection.
    QHash<QByteArray, QString> pHandles;
};

// Calls act for each header of a compound within head, passing its offset and command; offset 20
// of a header gives the distance to the next one (120 puts it at 120 past this one), and 0 ends
// the chain. A header past the kept head, or without the signature, ends the walk.
void eachmessage(const QByteArray &head, const std::function<void(int, quint16)> &act)
{
    int at = 0;
    while (at + SmbHeader <= head.size() && head.mid(at, 4) == QByteArray("\xfeSMB", 4)) {
        act(at, le16(head, at + 12));
        const quint32 next = le32(head, at + 20);
        if (next == 0)
            break;
        at += int(next);
    }
}

class Relay : public QObject
{
public:
    // Half the round trip in nanoseconds, ms × 1,000,000 / 2: 20 ms holds each direction for
    // 10,000,000 ns.
    Relay(const QString &server, qint64 roundTripMs) : pServer(server), pHalfNs(roundTripMs * 500000)
    {
        connect(&pListener, &QTcpServer::newConnection, this, &Relay::accept);
    }

    bool listen(const QString &address)
    {
        // Up to 1024 connections may wait in a burst before accept takes them.
        pListener.setMaxPendingConnections(1024);
        return pListener.listen(QHostAddress(address), SmbPort);
    }

private:
    void accept()
    {
        // Takes every pending connection on each signal, since one signal can stand for several
        // connections.
        while (QTcpSocket *client = pListener.nextPendingConnection()) {
            ++counters.connections;
            // The server socket and both pipes are children of the client socket, so deleting the
            // client frees them all.
            auto *server = new QTcpSocket(client);
            // One FileNames per connection, shared by both directions: requests store names and
            // replies supply handles.
            auto names = std::make_shared<FileNames>();
            auto *up = new Pipe(client, server, pHalfNs, &counters.toServer);
            auto *down = new Pipe(server, client, pHalfNs, &counters.toClient);
            up->setParent(client);
            down->setParent(client);
            up->framer.onMessage = [names](const QByteArray &head) {
                eachmessage(head, [&](int at, quint16 command) {
                    ++counters.requests;
                    ++counters.commands[commandname(command)];
                    names->request(head, at, command);
                });
            };
            down->framer.onMessage = [names](const QByteArray &head) {
                eachmessage(head, [&](int at, quint16 command) {
                    // A successful READ reply has its data length at body offset 4; at + 72 makes
                    // sure all four bytes are inside the head.
                    if (command == 8 && le32(head, at + 8) == 0 && head.size() >= at + 72)
                        counters.readData += le32(head, at + SmbHeader + 4);
                    names->reply(head, at, command);
                });
            };
            // A side that closes is closed on the other side once what it sent has gone on.
            const auto closeWhenDrained = [](QTcpSocket *closed, QTcpSocket *other, Pipe *pipe) {
                // The handler is bound to other, so it goes away along with that socket; it first
                // takes whatever is still unread on the closed socket.
                QObject::connect(closed, &QTcpSocket::disconnected, other, [closed, other, pipe] {
                    pipe->take();
                    if (pipe->idle())
                        other->disconnectFromHost();
                    else
                        pipe->onDrained = [other, closed] {
                            // This also waits for bytes still unread on the closed socket, which
                            // take leaves there while the in-flight limit is reached.
                            if (closed->bytesAvailable() == 0)
                                other->disconnectFromHost();
                        };
                });
            };
            closeWhenDrained(client, server, up);
            closeWhenDrained(server, client, down);
            // deleteLater defers the deletion to the event loop, so the other disconnected
            // handlers still run on a live socket.
            connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
            // A failed connect or a server error closes the client, and the client's disconnected
            // handler then closes the server.
            connect(server, &QTcpSocket::errorOccurred, client, [client](auto) {
                client->disconnectFromHost();
            });
            // The connect starts only after every handler above is in place.
            server->connectToHost(QHostAddress(pServer), SmbPort);
        }
    }

    QTcpServer pListener;
    QString pServer;
    qint64 pHalfNs;
};

// Unknown lines print nothing but still flush. Each known command ends with a line of its own
// ("ok", the JSON line, or "end"), so a reader knows when the reply is complete.
void answer(const QByteArray &line)
{
    const QByteArray command = line.trimmed();
    if (command == "reset") {
        // Replaces the whole struct, so the command counts and the trace restart as well; open
        // connections keep running and count into the new totals.
        counters = Counters();
        sinceReset.restart();
        std::printf("ok\n");
    } else if (command == "stats") {
        QJsonObject commands;
        for (auto it = counters.commands.cbegin(); it != counters.commands.cend(); ++it)
            commands.insert(it.key(), it.value());
        const QJsonObject stats{{QStringLiteral("connections"), counters.connections},
                                {QStringLiteral("requests"), counters.requests},
                                {QStringLiteral("toClient"), counters.toClient},
                                {QStringLiteral("toServer"), counters.toServer},
                                {QStringLiteral("readData"), counters.readData},
                                {QStringLiteral("commands"), commands}};
        // Compact output keeps the object on one line, as the one-reply-line protocol needs.
        std::printf("%s\n", QJsonDocument(stats).toJson(QJsonDocument::Compact).constData());
    } else if (command == "trace") {
        for (const QString &entry : counters.trace)
            std::printf("%s\n", entry.toUtf8().constData());
        std::printf("end\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Four arguments, counting the program name.
    if (args.size() != 4) {
        std::fprintf(stderr, "usage: smbrelay LISTEN_ADDRESS SERVER_ADDRESS ROUND_TRIP_MS\n");
        return 2;
    }
    // Two sockets for every workstation of a busy morning.
    rlimit files {};
    // Raises the soft open-file limit to the hard one; if this fails, the relay keeps running
    // under the old limit.
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
    }
    // Both clocks start before listening, so no chunk or trace entry is stamped against an
    // unstarted timer.
    Pipe::clock.start();
    sinceReset.start();
    Relay relay(args.at(2), args.at(3).toLongLong());
    if (!relay.listen(args.at(1))) {
        std::fprintf(stderr, "smbrelay: cannot listen on %s:445\n", qPrintable(args.at(1)));
        return 1;
    }
    // Standard input is read inside the Qt event loop, so commands are answered between socket
    // events, on the same thread that updates the counters.
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[256];
        const ssize_t got = ::read(STDIN_FILENO, buffer, sizeof buffer);
        // End of input or a read error ends the relay.
        if (got <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, int(got));
        // Answers each complete line; a partial line waits in pending for the next read.
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            answer(pending.left(end));
            pending.remove(0, end + 1);
        }
    });
    // Printed only after listen succeeds, so a caller may connect as soon as it sees this line.
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
