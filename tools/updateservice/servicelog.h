#pragma once
// The request log: one line a request with its request line, its SOAPAction and the verdict.
// Callers never hand it a password or a request code.

#include <QFile>
#include <QString>

namespace Kelmora {

struct THttpRequest;

class TServiceLog
{
public:
    // An empty name keeps no log.
    bool open(const QString &fileName, QString *error);
    void request(const THttpRequest &request, int status, const QString &verdict);
    // A request that could not be read as far as its request line.
    void unreadable(
        const QString &peer, const QByteArray &start, int status, const QString &verdict);

private:
    void write(const QString &line);

    QFile pFile;
};

} // namespace Kelmora
