#pragma once
// Test data written briefly: lists of literal texts (the project builds without implicit casts from
// char strings) and random bytes that are the same on every run, so a failure can be repeated.
#include <QByteArray>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

#include <initializer_list>

inline QStringList textList(std::initializer_list<const char *> texts)
{
    QStringList list;
    for (const char *text : texts)
        list.append(QString::fromUtf8(text));
    return list;
}

inline QByteArray randomBytes(qsizetype size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator generator(seed);
    generator.fillRange(reinterpret_cast<quint32 *>(bytes.data()), size / 4);
    for (qsizetype i = size - size % 4; i < size; ++i)
        bytes[i] = char(generator.bounded(256));
    return bytes;
}
