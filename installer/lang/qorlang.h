#pragma once
// Language files: each window has one plain-text file per language in the "lang_files" folder,
// named language + "_" + window + ".lang", holding one "kind_name=text" record a line for the
// window's controls and messages. langfiledefn holds one file and moves texts between it and a
// window; langmessdefn is one collect (write mode) or apply (read mode) run for one window.

#include <QHash>
#include <QString>
#include <QStringList>

class QObject;

// The process's language; empty (the "Default" language) at every start.
extern QString currentlangcode;

// name=value pairs, sorted: a component's name = the window name under which it first opened a
// run. Shared by all runs of the process.
QStringList &langaliases();

// The key of a message: trimmed, "&" removed, blanks and = : " ' \ / made "_".
QString langmessagekey(const QString &s);
// A message with run-time parts ("Backups of Kelmora.exe") in the words of the "message" record
// whose key holds %1, %2 ... where the parts go ("message_Backups_of_%1=Sicherungen von %1");
// the record with the most fixed text wins, and a part that has a record of its own, or fits
// one with parts, takes its text. `s` unchanged when no record fits.
QString langfilltemplate(const QStringList &records, const QString &s);
// base folder/lang_files/<code or Default>_<window>.lang; an existing file whose code differs only
// in letter case (one made on Windows, "DE_Installfm.lang" for "de") is that language's file.
QString langfilenamein(
    const QString &langfoldername, const QString &screenname, const QString &langcode);

// The records of one file: lines in order, looked up by key without regard to letter case.
class langrecordlist
{
public:
    const QStringList &lines() const { return pLines; }
    int count() const { return int(pLines.size()); }
    bool isEmpty() const { return pLines.isEmpty(); }
    void clear();
    // Replaces the records; identical lines count once, and the first of equal keys is found.
    void setlines(const QStringList &lines);
    // The row of a key, -1 when missing.
    int indexofkey(const QString &key) const;
    // The text after the first "=" of a row, trimmed.
    QString textat(int row) const;
    // Replaces the line of that key or adds it.
    void put(const QString &key, const QString &line);
    void remove(int row);
    void sort();

private:
    void reindex();

    QStringList pLines;
    QHash<QString, int> pIndex; // case-folded key -> row
};

class langfiledefn
{
public:
    langrecordlist langrecords;
    QString langfilename;
    QString langfoldername;
    // 0, or the error code that kept the current file from being read; a missing file is no
    // error. Nothing is saved over a file that could not be read.
    int langreaderror = 0;

    void init(const QString &foldername);
    void done();
    // False when the file exists but could not be read (no records then).
    bool readlangfile(const QString &pscreenname, const QString &plangcode);
    bool readrecord(const QString &componenttype, const QString &name, QString &textstr) const;
    void writerecord(const QString &componenttype, const QString &name, const QString &textstr);
    // Sorts and writes the file through a temporary file, so a failed write keeps the old one.
    // The system ignores the result; false says the file was not written. A file that could not
    // be read is not written, and the user is told so.
    bool savefile();
    void makelangrecords(const QString &pscreenname, const QString &plangcode, QObject *c);
    void loadlangrecords(const QString &pscreenname, const QString &plangcode, QObject *c);
    // Fills t (when given) with the ".lang" files of foldername.
    static void findlangfiles(QStringList *t, const QString &foldername);

    // The parsing of file contents, apart from the disk: lines of a file's bytes, and whether
    // they were valid UTF-8.
    static QStringList langlinesfrom(const QByteArray &bytes, bool *validutf8 = nullptr);
    static QByteArray langbytesfrom(const QStringList &lines);
    // The lines of a language file in file order; a file that is not UTF-8 is read line by line in
    // the 8-bit code page and converted once. 0 (no lines for a missing file) or the error code
    // that kept it from being read.
    static int readlanglines(const QString &filename, QStringList &lines);

private:
    void collect(QObject *component);
    void apply(QObject *component);

    bool pReadErrorShown = false;
};

class langmessdefn
{
public:
    langfiledefn langrec;
    QString aformname;
    QString alangcode;
    bool areadmode = true;

    void init(QObject *c, const QString &foldername, const QString &formname,
        const QString &langcode, bool writemode);
    void doscreenparse(QObject *c);
    void findmessage(QString &s);
    void readmessage(QString &s, const QString &defmess);
    void writemessage(const QString &s, const QString &newmessage);
    // Write mode: saves the file. Releasing a run without done() saves nothing.
    void done();

private:
    void ensureloaded();

    bool pLoaded = false;
};

class QWidget;

// The window name of a window's language file: its object name, where a name that is its class
// name ("TInstallfm") drops the class prefix ("Installfm").
QString langwindowname(const QWidget *window);
// The run-time choice of language: when files of `langcode` exist in the language folder of
// `foldername`, makes it the process's language and gives each window its texts when it is first
// shown, a message box the message texts of its window. False (and nothing changed) otherwise.
bool startinlanguage(const QString &langcode, const QString &foldername);
// A text a window makes after it was shown (a status line) in the process's language, as its
// message dialogs take it: the message record of the window's file, else of the main window's,
// or a record whose key holds %1 where the text has run-time parts. `s` itself in the default
// language and where no record fits.
QString langmessage(const QWidget *window, const QString &s);
