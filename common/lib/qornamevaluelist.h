#pragma once
// A keyed table of texts with update rules, counters, value lists per name, and name=value and
// CSV import and export. Not thread-safe; main thread only.

#include <QChar>
#include <QHash>
#include <QString>
#include <QStringList>

namespace QorLib {

// Outcome of the last update operation (tnamevaluelist::updstatus).
inline constexpr quint8 nvupdatenone = 0;
inline constexpr quint8 nvupdateadd = 1;
inline constexpr quint8 nvupdateamend = 2;

class tnamevaluelist
{
public:
    // An empty table; when `alist` is given, filled from its name=value lines.
    explicit tnamevaluelist(const QStringList *alist = nullptr);

    // Looked-up value, Notpresentcode when the name is absent.
    QString getvalue(const QString &aname) const;
    // The value split at ";" (quotes honoured) into `alist`; the number of entries.
    int getvaluelist(const QString &aname, QStringList &alist) const;
    QStringList getvaluelist(const QString &aname) const;

    // True only when the name was added; updstatus tells what happened.
    bool setnamevalue(const QString &aname, const QString &avalue);
    bool updatenamevalue(const QString &aname, const QString &avalue);
    // Counter per name; true when the name was added.
    bool addnamevalue(const QString &aname, int toadd);
    bool removename(const QString &aname);
    bool namepresent(const QString &aname) const;

    // Exports clear `alist` first and sort when sortexport; nothing happens for a null list.
    void exportlist(QStringList *alist) const;
    // Replaces the table by the name=value lines; the first occurrence of a name wins.
    void importlist(const QStringList *alist);
    // As importlist, with the delimiter (tab, comma or semicolon) guessed from the first line.
    void importcsvlist(const QStringList *alist);
    void exportnames(QStringList *alist) const;
    void exportvalues(QStringList *alist) const;

    void savetofile(const QString &aname) const;
    void savetocsv(const QString &aname) const;
    // Reads the file unless it is the one read last.
    void loadfromfile(const QString &aname);
    void clear();
    int count() const;

    QHash<QString, QString> dict;
    bool allowupdate = false;
    bool allowlater = false;
    bool sortexport = true;
    bool saveaslist = false;
    quint8 updstatus = nvupdatenone;
    bool upcasename = false;
    bool upcasevalues = false;
    QString fileloaded;
    QChar listdelim = QLatin1Char(';');
    QString Notpresentcode;

private:
    QString normalisedName(const QString &aname) const;
    bool storeValue(const QString &aname, const QString &avalue, bool mayUpdate);
    QList<QPair<QString, QString>> exportedPairs() const;
};

} // namespace QorLib
