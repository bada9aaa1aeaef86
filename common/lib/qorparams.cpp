// Run-time parameters and the program's own location.
#include "qorparams.h"

#include "common/lib/platform/qorplatform.h"
#include "qorfiles.h"
#include "qortext.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace QorLib {

namespace {

const QChar kQuote = QLatin1Char('"');
const QChar kEquals = QLatin1Char('=');

// Codes 1..32; code 0 ends the text, as it ends the operating system's command-line string.
bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Position of the first blank-free character at or after `from`, skipping pairs of quotes that
// stand for an empty word.
qsizetype skipToWord(const QString &text, qsizetype from)
{
    qsizetype i = from;
    for (;;) {
        while (i < text.size() && isBlank(text.at(i)))
            ++i;
        if (i + 1 >= text.size() || text.at(i) != kQuote || text.at(i + 1) != kQuote)
            return i;
        i += 2;
    }
}

// Collects one word from `i`; quotes switch quoting and are dropped. Leaves `i` after the word.
QString collectWord(const QString &text, qsizetype &i)
{
    QString word;
    bool quoted = false;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (!quoted && isBlank(c))
            break;
        if (c == kQuote)
            quoted = !quoted;
        else
            word.append(c);
    }
    return word;
}

// Parameter names are the programs' own words, not the user's language: a locale's rules would
// make "filesdircontents" something else under Turkish ("FİLESDİRCONTENTS"). Only a-z change, so
// the length stays and positions hold for the word as given.
QString asciiupper(const QString &text)
{
    QString upper = text;
    for (QChar &c : upper) {
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 'a' + 'A');
    }
    return upper;
}

} // namespace

QStringList splitcommandline(const QString &text)
{
    const qsizetype end = text.indexOf(QChar(0));
    const QString line = end < 0 ? text : text.left(end);
    QStringList words;
    qsizetype i = 0;
    for (;;) {
        i = skipToWord(line, i);
        const QString word = collectWord(line, i);
        if (word.isEmpty())
            return words;
        words.append(word);
    }
}

QStringList runtimeparameters()
{
    const QStringList words = Platform::commandLineWords();
    const qsizetype firstEmpty = words.indexOf(QString());
    return firstEmpty < 0 ? words : words.mid(0, firstEmpty);
}

bool FindRunTimeParameterIn(const QStringList &params, const QString &idStr, QString &Setting)
{
    const QString id = asciiupper(idStr);
    Setting.clear();
    bool found = false;
    // Every word is looked at: the last one with a value wins, a later bare name keeps it.
    for (const QString &param : params) {
        const QString s = asciiupper(param);
        if (s == id) {
            found = true;
            continue;
        }
        const qsizetype p = s.indexOf(kEquals);
        if (p < 0)
            continue;
        if (s.left(p + 1) != id && s.left(p) != id)
            continue;
        found = true;
        Setting = trimmed(param.mid(p + 1));
    }
    return found;
}

bool FindRunTimeParameter(const QString &idStr, QString &Setting)
{
    return FindRunTimeParameterIn(runtimeparameters(), idStr, Setting);
}

bool FindRunTimeParameter(const QString &idStr)
{
    QString ignored;
    return FindRunTimeParameter(idStr, ignored);
}

QString findTrueruntimeparameters()
{
    return runtimeparameters().join(QLatin1Char(' '));
}

QString findexepath()
{
    const QString folder = QCoreApplication::instance()
        ? QCoreApplication::applicationDirPath()
        : QFileInfo(Platform::executablePath()).absolutePath();
    return addtrailing(QDir::toNativeSeparators(folder));
}

QString findexename()
{
    const QString path = QCoreApplication::instance() ? QCoreApplication::applicationFilePath()
                                                      : Platform::executablePath();
    return QDir::toNativeSeparators(path);
}

bool RunninginIDE()
{
    return Platform::debuggerAttached();
}

} // namespace QorLib
