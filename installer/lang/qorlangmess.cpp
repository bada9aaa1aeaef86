// One collect or apply run for one window in one language, and its messages.
#include "qorlang.h"

#include "common/lib/qortext.h"

#include <QObject>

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

} // namespace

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
