// The language editor's files: which file is edited, the "Main" and "Shared" files, switching
// language, writing the file, the editor's settings, and opening it for a window.
#include "ui_updlangu.h"
#include "updlangu.h"

#include "common/dialogs/qormessages.h"
#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/qorfiles.h"
#include "installer/lang/qorlang.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>

namespace Kelmora {

namespace {

// The same message is used when the file is read and when writing is refused, so the user sees one
// wording for one cause.
QString unreadablemessage(const QString &fileName, int error)
{
    return QStringLiteral("The language file %1 cannot be read (%2); it is left as it is.")
        .arg(QDir::toNativeSeparators(fileName), QorLib::Platform::errorDescription(error));
}

} // namespace

QString TUpdLangfm::findlocalconfig() const
{
    // A configured folder takes precedence over the shared configuration folder; addtrailing makes
    // sure the file name joins the folder with a separator.
    const QString folder = pConfigFolder.isEmpty() ? QorLib::configfilesfolder()
                                                   : QorLib::addtrailing(pConfigFolder);
    return folder + QStringLiteral("Updlangsettings.ini");
}

void TUpdLangfm::loadlasttime()
{
    // Each field keeps its current text when the key is missing, so a first run shows the form's
    // defaults.
    const QorLib::TQorIniFile ini = QorLib::TQorIniFile::Snapshot(findlocalconfig());
    const auto load = [&ini](QLineEdit *edit, const char *section, const char *key) {
        edit->setText(ini.ReadString(QLatin1String(section), QLatin1String(key), edit->text()));
    };
    load(ui->Languageed, "Config", "Language");
    load(ui->Fromlanged, "Google", "Fromcode");
    load(ui->ToLanged, "Google", "Tocode");
}

void TUpdLangfm::savelasttime()
{
    QorLib::TQorIniFile ini(findlocalconfig());
    ini.WriteString(QStringLiteral("Config"), QStringLiteral("Language"), ui->Languageed->text());
    ini.WriteString(QStringLiteral("Google"), QStringLiteral("Fromcode"), ui->Fromlanged->text());
    ini.WriteString(QStringLiteral("Google"), QStringLiteral("Tocode"), ui->ToLanged->text());
}

void TUpdLangfm::readlangfilelist()
{
    // The read result is kept, because writelangfile refuses to save a list that lacks the records
    // of a file it could not read.
    pReadError = langfiledefn::readlanglines(langfile, langfilelist);
    if (pReadError != 0)
        QorLib::ShowWarning(unreadablemessage(langfile, pReadError), QString());
}

void TUpdLangfm::loaddata(const QString &usefile)
{
    // An existing file only replaces the rows; the file choice stays as it is, and the display is
    // refreshed by the caller, as LangfileCBCloseUp does next.
    if (!usefile.isEmpty() && QFileInfo::exists(usefile)) {
        langfile = usefile;
        readlangfilelist();
        return;
    }
    clearform();
    langfilelist.clear();
    const QString filename = QorLib::extractfilenameonly(langfile);
    // The language is the file name up to its first underscore, so "fr_Setup" selects "fr"; a name
    // without one selects no language.
    const qsizetype bar = filename.indexOf(QLatin1Char('_'));
    langselected = bar < 0 ? QString() : filename.left(bar);
    ui->Languageed->setText(langselected);
    // With no file given, the file named after the calling window in the language folder is used.
    if (langfile.isEmpty())
        langfile = langfolder + callingform + QStringLiteral(".lang");
    readlangfilelist();
    fillfilechoice();
    displaylangfile();
}

void TUpdLangfm::fillfilechoice()
{
    ui->LangfileCB->clear();
    ui->LangfileCB->addItem(callingscreen.isEmpty() ? QStringLiteral("Current") : callingscreen);
    int chosen = 0;
    for (const QString &name : { QStringLiteral("Main"), QStringLiteral("Shared") }) {
        // For each of "Main" and "Shared", a missing file of the selected language is first copied
        // from its "Default" file; the name is offered only if a file then exists, and it is
        // preselected when the current file's path contains it.
        const QString file = langfilenamein(langfolder, name, langselected);
        const QString fallback = langfilenamein(langfolder, name, QStringLiteral("Default"));
        if (!QFileInfo::exists(file) && QFileInfo::exists(fallback))
            QorLib::copyfilebyblocks(fallback, file);
        if (!QFileInfo::exists(file))
            continue;
        ui->LangfileCB->addItem(name);
        if (langfile.contains(name, Qt::CaseInsensitive))
            chosen = ui->LangfileCB->count() - 1;
    }
    ui->LangfileCB->setCurrentIndex(chosen);
    const bool entries = ui->LangfileCB->count() > 0;
    ui->LangfileCB->setVisible(entries);
    ui->ScreenLab->setVisible(entries);
}

void TUpdLangfm::LangfileCBCloseUp()
{
    const int entry = ui->LangfileCB->currentIndex();
    if (entry < 0)
        return;
    // Entry 0 always stands for the calling window's own file; the other entries are resolved by
    // name for the selected language.
    const QString file = entry == 0
        ? defaultlangfile
        : langfilenamein(langfolder, ui->LangfileCB->itemText(entry), langselected);
    if (!QFileInfo::exists(file))
        return;
    loaddata(file);
    displaylangfile();
}

void TUpdLangfm::LanguageedExit()
{
    // The language folder's parent is the base folder of every language run of this process.
    QString base = langfolder;
    // Trailing separators are removed so that QFileInfo::path gives the parent:
    // "C:/App/lang_files/" becomes "C:/App".
    while (base.endsWith(QLatin1Char('/')) || base.endsWith(QLatin1Char('\\')))
        base.chop(1);
    base = QFileInfo(base).path();
    langmessdefn run;
    run.init(this, base, callingform, ui->Languageed->text(), true);
    const QString newfile = run.langrec.langfilename;
    // Typing the language that is already loaded changes nothing.
    if (QFileInfo::exists(newfile) && QFileInfo(newfile) == QFileInfo(langfile))
        return;
    // A language that has no file yet starts as a copy of the current file, so its rows begin with
    // the current texts.
    if (!QFileInfo::exists(newfile) && QFileInfo::exists(langfile))
        QorLib::copyfilebyblocks(langfile, newfile);
    // Everything shown now belongs to the new language: the rows and their Index, the edited row,
    // the "Main" and "Shared" files, and the file the first entry chooses. Rows of the previous
    // file would have Update write over the wrong line of this one.
    langfile = newfile;
    defaultlangfile = newfile;
    loaddata(QString());
}

bool TUpdLangfm::writelangfile()
{
    // The list lacks the records of a file that could not be read.
    if (pReadError != 0) {
        QorLib::ShowWarning(unreadablemessage(langfile, pReadError), QString());
        return false;
    }
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old file whole.
    QSaveFile file(langfile);
    if (file.open(QIODevice::WriteOnly)
        && file.write(langfiledefn::langbytesfrom(langfilelist)) >= 0 && file.commit())
        return true;
    QorLib::ShowWarning(QStringLiteral("Cannot write the language file ") + langfile
            + QStringLiteral(": ") + file.errorString(),
        QString());
    return false;
}

QString openlangeditor(QWidget *aWindow, const QString &aLangCode, const QString &aControlName,
    const QString &aControlText)
{
    // One editor serves the whole process; the QPointer becomes null if the editor is deleted, and
    // a new one is then made.
    static QPointer<TUpdLangfm> editor;
    if (!editor) {
        editor = new TUpdLangfm();
        // Kept for the whole process, but gone before the application that its widgets need.
        qAddPostRoutine([] { delete editor.data(); });
    }
    // Without a code the window's "Default" file is edited.
    const QString code = aLangCode.isEmpty() ? QStringLiteral("Default") : aLangCode;
    editor->callingform = langwindowname(aWindow);
    editor->callingscreen = aWindow->windowTitle();
    editor->langfolder = QorLib::addtrailing(
        QorLib::addtrailing(QorLib::win32findfilesfolder()) + QStringLiteral("lang_files"));
    editor->langfile = langfilenamein(editor->langfolder, editor->callingform, code);
    editor->controlname = aControlName;
    editor->controltext = aControlText;
    QorLib::ShowBlockingDialog(aWindow, editor);
    // The editor's language code is read after the blocking dialog returns, so it is the one the
    // user left selected.
    return editor->languagecode();
}
} // namespace Kelmora
