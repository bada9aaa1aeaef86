// Moving texts between a language file and the controls a window owns: collecting writes the
// controls' texts as new records, applying puts the records' texts onto the controls.
#include "qorlang.h"

#include "common/dialogs/tlabelededit.h"
#include "common/dialogs/tpanel.h"
#include "common/dialogs/tradiogroup.h"
#include "common/lib/qorlistview.h"
#include "common/lib/qortext.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTextEdit>
#include <QTreeWidget>

#include <exception>
#include <functional>

namespace {

const QString kBar = QStringLiteral("|");

// Unnamed widgets and Qt's own inner parts (a spin box's edit, a tab widget's bar) are no
// components of the window.
bool iscomponent(const QWidget *w)
{
    const QString name = w->objectName();
    return !name.isEmpty() && !name.startsWith(QStringLiteral("qt_"));
}

// The caption label of a labelled edit belongs to the edit, which carries its record.
bool isboundlabel(const QLabel *label)
{
    const auto *edit = qobject_cast<TLabeledEdit *>(label->buddy());
    return edit && edit->EditLabel() == label;
}

// The buttons a radio group shows for its items are the group's, not the window's.
bool isgroupbutton(const QWidget *w)
{
    return qobject_cast<TRadioGroup *>(w->parentWidget()) != nullptr;
}

QTabWidget *tabsof(QWidget *page)
{
    auto *stack = qobject_cast<QStackedWidget *>(page->parentWidget());
    return stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
}

QString barred(QString text)
{
    text.replace(QStringLiteral("\r\n"), kBar);
    text.replace(QLatin1Char('\n'), kBar);
    return text;
}

// The lines of a text, as a window's string list takes them: a final bar (a final line break)
// adds no empty line.
QStringList unbarred(const QString &text)
{
    QStringList lines = text.split(QLatin1Char('|'));
    if (lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

QStringList columntitles(const QTreeWidget *view)
{
    QStringList titles;
    const QTreeWidgetItem *header = view->headerItem();
    for (int i = 0; i < view->columnCount(); ++i)
        titles.append(header->text(i));
    return titles;
}

// One text a control shows, under one record kind: read for collecting, written for applying.
struct TextSlot {
    QString kind;
    bool collected;
    std::function<QString()> get;
    std::function<void(const QString &)> set;
};

void addbuttonslots(QWidget *w, QList<TextSlot> &found)
{
    if (auto *b = qobject_cast<QPushButton *>(w)) {
        found.append({ QStringLiteral("button"), true, [b] { return b->text(); },
            [b](const QString &t) { b->setText(t); } });
    } else if (auto *r = qobject_cast<QRadioButton *>(w); r && !isgroupbutton(r)) {
        found.append({ QStringLiteral("radio-button"), true, [r] { return r->text(); },
            [r](const QString &t) { r->setText(t); } });
    } else if (auto *c = qobject_cast<QCheckBox *>(w)) {
        found.append({ QStringLiteral("check"), true, [c] { return c->text(); },
            [c](const QString &t) { c->setText(t); } });
    }
}

void addradiogroupslots(TRadioGroup *g, QList<TextSlot> &found)
{
    found.append({ QStringLiteral("radio"), true, [g] { return g->title(); },
        [g](const QString &t) { g->setTitle(t); } });
    found.append(
        { QStringLiteral("radio-items"), true, [g] { return barred(g->items().join(kBar)); },
            [g](const QString &t) {
                if (!t.isEmpty())
                    g->setItems(unbarred(t));
            } });
}

void addeditslots(QWidget *w, QList<TextSlot> &found)
{
    auto *e = qobject_cast<QLineEdit *>(w);
    if (!e)
        return;
    if (auto *le = qobject_cast<TLabeledEdit *>(e)) {
        found.append({ QStringLiteral("label"), true, [le] { return le->labelCaption(); },
            [le](const QString &t) { le->setLabelCaption(t); } });
    }
    found.append({ QStringLiteral("edit"), false, [e] { return e->text(); },
        [e](const QString &t) { e->setText(t); } });
}

void addlistslots(QWidget *w, QList<TextSlot> &found)
{
    if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        found.append({ QStringLiteral("memo"), false, [p] { return barred(p->toPlainText()); },
            [p](const QString &t) { p->setPlainText(unbarred(t).join(u'\n')); } });
    } else if (auto *m = qobject_cast<QTextEdit *>(w)) {
        found.append({ QStringLiteral("memo"), false, [m] { return barred(m->toPlainText()); },
            [m](const QString &t) { m->setPlainText(unbarred(t).join(u'\n')); } });
    } else if (auto *l = qobject_cast<QListWidget *>(w)) {
        found.append({ QStringLiteral("listbox"), false,
            [l] {
                QStringList items;
                for (int i = 0; i < l->count(); ++i)
                    items.append(l->item(i)->text());
                return barred(items.join(kBar));
            },
            [l](const QString &t) {
                l->clear();
                l->addItems(unbarred(t));
            } });
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        found.append({ QStringLiteral("combo"), false, [c] { return c->currentText(); },
            [c](const QString &t) { c->setCurrentText(t); } });
    }
}

void setcolumntitles(QTreeWidget *view, const QString &text)
{
    QStringList parts;
    QorLib::splitcsv(text, &parts, QLatin1Char('|'));
    QTreeWidgetItem *header = view->headerItem();
    // Columns beyond the record's parts keep their titles.
    for (int i = 0; i < view->columnCount() && i < parts.size(); ++i)
        header->setText(i, parts.at(i));
}

void addcaptionslots(QWidget *w, QList<TextSlot> &found)
{
    if (auto *l = qobject_cast<QLabel *>(w); l && !isboundlabel(l)) {
        found.append({ QStringLiteral("label"), true, [l] { return l->text(); },
            [l](const QString &t) { l->setText(t); } });
    } else if (auto *g = qobject_cast<TRadioGroup *>(w)) {
        addradiogroupslots(g, found);
    } else if (auto *b = qobject_cast<QGroupBox *>(w)) {
        found.append({ QStringLiteral("group"), true, [b] { return b->title(); },
            [b](const QString &t) { b->setTitle(t); } });
    } else if (auto *p = qobject_cast<TPanel *>(w)) {
        found.append({ QStringLiteral("panel"), true, [p] { return p->caption(); },
            [p](const QString &t) { p->setCaption(t); } });
    } else if (auto *v = qobject_cast<QTreeWidget *>(w); v && QorLib::islistview(v)) {
        found.append(
            { QStringLiteral("listview"), true, [v] { return barred(columntitles(v).join(kBar)); },
                [v](const QString &t) { setcolumntitles(v, t); } });
    }
}

void addpageslots(QWidget *w, QList<TextSlot> &found)
{
    if (QTabWidget *tabs = tabsof(w)) {
        found.append(
            { QStringLiteral("tabs"), true, [tabs, w] { return tabs->tabText(tabs->indexOf(w)); },
                [tabs, w](const QString &t) { tabs->setTabText(tabs->indexOf(w), t); } });
    }
    if (w->isWindow()) {
        found.append({ QStringLiteral("form"), true, [w] { return w->windowTitle(); },
            [](const QString &) {} });
    }
}

// Every kind of the table that this control matches, in the table's order.
QList<TextSlot> slotsof(QWidget *w)
{
    QList<TextSlot> found;
    addcaptionslots(w, found);
    addeditslots(w, found);
    addbuttonslots(w, found);
    addlistslots(w, found);
    addpageslots(w, found);
    return found;
}

QList<QWidget *> ownedcomponents(QObject *c)
{
    QList<QWidget *> owned;
    for (QWidget *w : c->findChildren<QWidget *>()) {
        if (iscomponent(w))
            owned.append(w);
    }
    return owned;
}

} // namespace

void langfiledefn::makelangrecords(const QString &pscreenname, const QString &plangcode, QObject *c)
{
    // A file that cannot be read gets nothing collected: saving says so and leaves it alone.
    if (readlangfile(pscreenname, plangcode) && c)
        collect(c);
    savefile();
}

void langfiledefn::collect(QObject *component)
{
    for (QWidget *w : ownedcomponents(component)) {
        for (const TextSlot &slot : slotsof(w)) {
            QString existing;
            // Records edited by hand are never overwritten by the window's texts.
            if (slot.collected && !readrecord(slot.kind, w->objectName(), existing))
                writerecord(slot.kind, w->objectName(), slot.get());
        }
    }
}

void langfiledefn::loadlangrecords(const QString &pscreenname, const QString &plangcode, QObject *c)
{
    readlangfile(pscreenname, plangcode);
    if (langrecords.isEmpty() || !c)
        return;
    try {
        apply(c);
    } catch (const std::exception &) {
        // A text that cannot be applied leaves the window as far as it got.
    }
}

void langfiledefn::apply(QObject *component)
{
    for (QWidget *w : ownedcomponents(component)) {
        for (const TextSlot &slot : slotsof(w)) {
            if (slot.kind == QStringLiteral("form"))
                continue;
            QString text;
            if (readrecord(slot.kind, w->objectName(), text))
                slot.set(text);
        }
    }
}
