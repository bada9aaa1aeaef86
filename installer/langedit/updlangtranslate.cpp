// Machine translation in the language editor: the record being edited, or the whole file in
// batches of ten texts per call.
#include "ui_updlangu.h"
#include "updlangu.h"

#include "common/dialogs/qormessages.h"
#include "common/lib/qornamevaluelist.h"
#include "translateu.h"

#include <QApplication>

namespace Kelmora {

namespace {

// Texts travel with "/r/n" between lines; the endpoint may give them back spaced out.
const QString LineMarker = QStringLiteral("/r/n");
constexpr int BatchSize = 10;

QString markerstobreaks(QString s)
{
    s.replace(QStringLiteral("/r"), QStringLiteral("\r"), Qt::CaseInsensitive);
    s.replace(QStringLiteral("/n"), QStringLiteral("\n"), Qt::CaseInsensitive);
    s.replace(QStringLiteral(" / r"), QStringLiteral("\r"), Qt::CaseInsensitive);
    s.replace(QStringLiteral(" / n"), QStringLiteral("\n"), Qt::CaseInsensitive);
    return s;
}

// The lines of a text as a memo takes them: CR LF, LF or CR end a line; a final one adds none.
QStringList textlines(QString s)
{
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (s.isEmpty())
        return {};
    if (s.endsWith(QLatin1Char('\n')))
        s.chop(1);
    return s.split(QLatin1Char('\n'));
}

QString replacedtext(QString value, const QString &source, const QString &translation)
{
    return source.isEmpty() ? value : value.replace(source, translation, Qt::CaseInsensitive);
}

} // namespace

void TUpdLangfm::beginbusy()
{
    if (pBusy++ > 0)
        return;
    pFocusBeforeBusy = QApplication::focusWidget();
    const QList<QWidget *> controls = findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *control : controls) {
        if (control == ui->Bulkpb || !control->isEnabled())
            continue;
        control->setEnabled(false);
        pLocked.append(control);
    }
    QorLib::cursorbusy();
}

void TUpdLangfm::endbusy()
{
    if (--pBusy > 0)
        return;
    // Lets the input held back during the wait arrive while the controls are still locked.
    QorLib::cursornormal();
    for (const QPointer<QWidget> &control : std::as_const(pLocked)) {
        if (control)
            control->setEnabled(true);
    }
    pLocked.clear();
    if (pFocusBeforeBusy && pFocusBeforeBusy->isVisible() && pFocusBeforeBusy->isEnabled())
        pFocusBeforeBusy->setFocus(Qt::OtherFocusReason);
}

void TUpdLangfm::GooglebtnClick()
{
    if (ui->Fromlanged->text().isEmpty()) {
        QorLib::safefocus(ui->Fromlanged);
        return;
    }
    if (ui->ToLanged->text().isEmpty()) {
        QorLib::safefocus(ui->ToLanged);
        return;
    }
    beginbusy();
    if (!ui->Langcontented->text().trimmed().isEmpty())
        translateedit();
    else if (!ui->langcontentmemo->toPlainText().isEmpty())
        translatememo();
    endbusy();
}

void TUpdLangfm::translateedit()
{
    const QString text = ui->Langcontented->text();
    const QString source = removepunctuation(text);
    const QString translation = translatetext(ui->Fromlanged->text(), ui->ToLanged->text(), source);
    // Only the words are replaced, so punctuation and accelerator marks around them stay.
    if (translation != source)
        ui->Langcontented->setText(replacedtext(text, source, translation));
}

void TUpdLangfm::translatememo()
{
    QString source;
    for (const QString &line : textlines(ui->langcontentmemo->toPlainText()))
        source += removepunctuation(line) + LineMarker;
    const QString translation = translatetext(ui->Fromlanged->text(), ui->ToLanged->text(), source);
    ui->langcontentmemo->setPlainText(
        textlines(markerstobreaks(translation)).join(QLatin1Char('\n')));
}

void TUpdLangfm::translatebatch(QStringList &sources, QorLib::tnamevaluelist &translations)
{
    QCoreApplication::processEvents();
    const QString batch = sources.join(LineMarker) + LineMarker;
    const QString translation = translatetext(ui->Fromlanged->text(), ui->ToLanged->text(), batch);
    const QStringList lines = textlines(markerstobreaks(translation));
    for (int i = 0; i < sources.size(); ++i)
        translations.updatenamevalue(sources.at(i), lines.value(i));
    sources.clear();
}

void TUpdLangfm::BulkbtnClick()
{
    beginbusy();
    const int rows = ui->Langlv->topLevelItemCount();
    ui->Bulkpb->setRange(0, qMax(0, rows - 1));
    ui->Bulkpb->setValue(0);
    ui->Bulkpb->show();
    QorLib::tnamevaluelist translations;
    QStringList batch;
    for (int i = 0; i < rows; ++i) {
        ui->Bulkpb->setValue(i);
        QTreeWidgetItem *row = ui->Langlv->topLevelItem(i);
        if (!ismultiline(row->text(0))) {
            batch.append(removepunctuation(row->text(2)));
            if (batch.size() == BatchSize)
                translatebatch(batch, translations);
            continue;
        }
        selectrow(row);
        LanglvClick();
        QCoreApplication::processEvents();
        GooglebtnClick();
        storeedit();
    }
    if (!batch.isEmpty())
        translatebatch(batch, translations);
    for (int i = 0; i < rows; ++i) {
        QTreeWidgetItem *row = ui->Langlv->topLevelItem(i);
        if (ismultiline(row->text(0)))
            continue;
        const QString value = row->text(2);
        const QString source = removepunctuation(value);
        const QString translation = translations.getvalue(source);
        if (translation.trimmed().isEmpty()
            || translation.compare(source, Qt::CaseInsensitive) == 0)
            continue;
        setrowvalue(row, replacedtext(value, source, translation));
    }
    writelangfile();
    // The row open for editing shows its translation, so Update does not put the old text back.
    showselected();
    ui->Bulkpb->hide();
    endbusy();
}

} // namespace Kelmora
