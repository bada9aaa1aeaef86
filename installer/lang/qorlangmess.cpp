// One collect or apply run for one window in one language, and its messages.
#include "qorlang.h"

#include "common/lib/qortext.h"

#include <QObject>
#include <QRegularExpression>

#include <vector>

namespace {

const QString kMessage = QStringLiteral("message");

// The window name under which `formname` runs: its alias when a component opened a run under
// another name before; a new component is remembered under this one.
QString windowname(QObject *c, const QString &formname)
{
    QStringList &aliases = langaliases();
    const int row = QorLib::fastindexofname(aliases, formname, true);
    if (row >= 0)
        return QorLib::findvaluepart(aliases.at(row));
    const QString component = c ? c->objectName() : QString();
    if (!component.isEmpty() && QorLib::fastindexofname(aliases, component, true) < 0) {
        aliases.append(component + QLatin1Char('=') + formname);
        QorLib::sortstringlist(aliases);
    }
    return formname;
}

// Where a template key takes a run-time part: %1 to %9.
int partnumberat(const QString &key, qsizetype i)
{
    if (key.at(i) != QLatin1Char('%') || i + 1 >= key.size())
        return 0;
    const int digit = key.at(i + 1).digitValue();
    return digit >= 1 && digit <= 9 ? digit : 0;
}

struct TMessageTemplate {
    QRegularExpression pattern;
    std::vector<int> parts; // the part number of each capture, in order
    int fixed = 0;          // characters of the key that are not parts
};

// The template's pattern over the message itself: a "_" of the key stands for every character
// the key makes "_". Parts take as much as they can, so a folder keeps its final slash before
// the ": " that follows it.
TMessageTemplate templateof(const QString &key)
{
    TMessageTemplate t;
    QString pattern = QStringLiteral("^");
    for (qsizetype i = 0; i < key.size(); ++i) {
        if (const int part = partnumberat(key, i)) {
            pattern += QStringLiteral("(.*)");
            t.parts.push_back(part);
            ++i;
            continue;
        }
        ++t.fixed;
        pattern += key.at(i) == QLatin1Char('_') ? QStringLiteral("[ =:\"'\\\\/_]")
                                                 : QRegularExpression::escape(key.at(i));
    }
    pattern += QLatin1Char('$');
    t.pattern = QRegularExpression(pattern,
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    return t;
}

QString filltemplate(const QStringList &records, const QString &s, int depth);

// A part that is a message of its own ("access denied", or a service's error with parts of its
// own inside a failure) is shown in its words too.
QString partwords(const QStringList &records, const QString &part, int depth)
{
    const QString prefix = kMessage + QLatin1Char('_') + langmessagekey(part) + QLatin1Char('=');
    for (const QString &line : records) {
        if (!line.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString text = line.mid(prefix.size()).trimmed();
        return text.isEmpty() ? part : text;
    }
    // Messages nest a level or two; a part is always shorter than its message.
    return depth < 3 ? filltemplate(records, part, depth + 1) : part;
}

QString filledin(const QStringList &records, const QString &text, const TMessageTemplate &t,
    const QRegularExpressionMatch &m, int depth)
{
    QString result;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int part = partnumberat(text, i);
        if (!part) {
            result += text.at(i);
            continue;
        }
        for (size_t capture = 0; capture < t.parts.size(); ++capture) {
            if (t.parts[capture] == part) {
                result += partwords(records, m.captured(int(capture) + 1), depth);
                break;
            }
        }
        ++i;
    }
    return result;
}

QString filltemplate(const QStringList &records, const QString &s, int depth)
{
    const QString message = s.trimmed();
    const QString prefix = kMessage + QLatin1Char('_');
    int best = -1;
    QString result = s;
    for (const QString &line : records) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0 || !line.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const QString key = line.mid(prefix.size(), equals - prefix.size());
        const QString text = line.mid(equals + 1).trimmed();
        if (text.isEmpty() || !key.contains(QLatin1Char('%')))
            continue;
        const TMessageTemplate t = templateof(key);
        if (t.parts.empty() || t.fixed <= best)
            continue;
        const QRegularExpressionMatch m = t.pattern.match(message);
        if (!m.hasMatch())
            continue;
        best = t.fixed;
        result = filledin(records, text, t, m, depth);
    }
    return result;
}

} // namespace

QString langfilltemplate(const QStringList &records, const QString &s)
{
    return filltemplate(records, s, 0);
}

void langmessdefn::init(QObject *c, const QString &foldername, const QString &formname,
    const QString &langcode, bool writemode)
{
    langrec.init(foldername);
    aformname = windowname(c, formname);
    alangcode = langcode.isEmpty() ? QStringLiteral("Default") : langcode;
    areadmode = !writemode;
    langrec.langfilename = langfilenamein(langrec.langfoldername, aformname, alangcode);
    pLoaded = false;
}

void langmessdefn::doscreenparse(QObject *c)
{
    if (!c)
        return;
    if (areadmode)
        langrec.loadlangrecords(aformname, alangcode, c);
    else
        langrec.makelangrecords(aformname, alangcode, c);
    pLoaded = true;
}

// A run used for messages alone reads its file first: saving records that were never read would
// replace the window's file by the messages.
void langmessdefn::ensureloaded()
{
    if (pLoaded)
        return;
    langrec.readlangfile(aformname, alangcode);
    pLoaded = true;
}

void langmessdefn::findmessage(QString &s)
{
    ensureloaded();
    const QString key = langmessagekey(s);
    QString text;
    const bool found = langrec.readrecord(kMessage, key, text);
    if (areadmode) {
        // A record emptied by hand would show a blank message.
        if (found && !text.isEmpty())
            s = text;
    } else if (!found || text.isEmpty()) {
        langrec.writerecord(kMessage, key, s);
    }
}

void langmessdefn::readmessage(QString &s, const QString &defmess)
{
    const qsizetype bar = defmess.indexOf(QLatin1Char('|'));
    s = bar < 0 ? defmess : defmess.left(bar);
    findmessage(s);
}

void langmessdefn::writemessage(const QString &s, const QString &newmessage)
{
    ensureloaded();
    langrec.writerecord(kMessage, langmessagekey(s), newmessage);
}

void langmessdefn::done()
{
    if (!areadmode) {
        ensureloaded();
        langrec.savefile();
    }
    langrec.done();
}
