#pragma once
// Lists of texts written as plain literals (the project builds without implicit casts from char
// strings).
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
