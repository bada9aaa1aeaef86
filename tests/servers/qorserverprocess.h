#pragma once
// What the test servers share: running a tool to its end, waiting for a started server to answer,
// stopping it, and reading and writing their small files.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <functional>

namespace QorTest::Servers {

// Runs a tool to its end; false with its output when it fails or does not end in time.
bool runtool(const QString &program, const QStringList &arguments, QString &error);

// Waits until `port` of 127.0.0.1 answers and `ready` holds while the process still runs. False
// with the reason when the process ends first or nothing answers in time.
bool waitforserver(
    QProcess &process, quint16 port, const std::function<bool()> &ready, QString &error);

// Terminates the process and waits for it; kills it when it does not end.
void stopprocess(QProcess &process);

QString readtext(const QString &path);
bool writetext(const QString &path, const QString &text, QString &error);

// A path as a double-quoted word of nginx's and tinyproxy's configuration.
QString quoted(const QString &path);

bool runningasroot();

} // namespace QorTest::Servers
