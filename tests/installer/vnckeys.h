#pragma once
// Pressing keys in a program started with Qt's VNC platform (QT_QPA_PLATFORM=vnc:port=N): the
// test connects as a VNC viewer and sends key events, so a modal message in a child process is
// answered the way a user answers it.

#include <QByteArray>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QtEndian>

namespace VncKeys {

constexpr quint32 KeyReturn = 0xff0d;

// A port that was free a moment ago.
inline quint16 freeport()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        return 0;
    return probe.serverPort();
}

class TViewer
{
public:
    // Connects and completes the handshake (protocol 3.3 or later, no authentication).
    bool connectto(quint16 port, int timeoutMs)
    {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < timeoutMs) {
            pSocket.connectToHost(QHostAddress::LocalHost, port);
            if (pSocket.waitForConnected(500))
                return handshake();
            pSocket.abort();
            QThread::msleep(100);
        }
        return false;
    }

    bool presskey(quint32 keysym) { return sendkey(keysym, true) && sendkey(keysym, false); }

private:
    QByteArray readexactly(qint64 count)
    {
        QByteArray data;
        while (data.size() < count) {
            if (pSocket.bytesAvailable() == 0 && !pSocket.waitForReadyRead(5000))
                return QByteArray();
            data += pSocket.read(count - data.size());
        }
        return data;
    }

    bool handshake()
    {
        const QByteArray version = readexactly(12);
        if (!version.startsWith("RFB "))
            return false;
        pSocket.write(version);
        if (version.startsWith("RFB 003.003")) {
            if (qFromBigEndian<quint32>(readexactly(4).constData()) != 1)
                return false;
        } else {
            const QByteArray count = readexactly(1);
            if (count.isEmpty() || readexactly(quint8(count.at(0))).isEmpty())
                return false;
            pSocket.write(QByteArray(1, '\x01'));
            if (readexactly(4) != QByteArray(4, '\0'))
                return false;
        }
        pSocket.write(QByteArray(1, '\x01')); // share the desktop
        const QByteArray init = readexactly(24);
        if (init.size() != 24)
            return false;
        readexactly(qFromBigEndian<quint32>(init.constData() + 20));
        return pSocket.waitForBytesWritten(1000) || pSocket.bytesToWrite() == 0;
    }

    bool sendkey(quint32 keysym, bool down)
    {
        QByteArray message(8, '\0');
        message[0] = 4;
        message[1] = down ? 1 : 0;
        qToBigEndian<quint32>(keysym, message.data() + 4);
        pSocket.write(message);
        return pSocket.waitForBytesWritten(1000) || pSocket.bytesToWrite() == 0;
    }

    QTcpSocket pSocket;
};

} // namespace VncKeys
