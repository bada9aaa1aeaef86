// Paths and the folders the programs work in.
#include "qorfiles.h"

#include "common/lib/platform/qormachine.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"
#include "qorparams.h"
#include "qortext.h"

#include <QDir>
#include <QFileInfo>

namespace QorLib {

namespace {

// Name of the file inside the local "files" folder whose first line names another folder to use
// and whose second line may carry a "Forward=" value.
const QString kRedirectionFile = QStringLiteral("filesdir.txt");

// An empty path counts as no folder before the file system is asked.
bool isFolder(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// Only the characters listed here become '_' when aPunctOnly is set; dots, blanks, '%', '*' and
// brackets stay, so "a:b?.txt" becomes "a_b_.txt".
bool isPunctuationReplaced(QChar c)
{
    static const QString punctuation = QStringLiteral("!\"#$&'+/:<=>?@\\`{|}");
    return punctuation.contains(c);
}

// ASCII only: accented letters and digits of other scripts count as neither, so in full mode "é"
// becomes '_'.
bool isAsciiLetterOrDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// The documents folder to put the program family's folder in.
QString documentsBase(
    const QStringList &params, const QString &commonDocuments, const QString &userDocuments)
{
    QString localFolder;
    // An empty value would make the data folder relative to whatever the working folder is.
    if (FindRunTimeParameterIn(params, QStringLiteral("LOCALFOLDER"), localFolder)
        && !localFolder.isEmpty())
        return localFolder;
    // No user documents folder gives an empty base, and the caller then falls back to the files
    // folder beside the program.
    if (userDocuments.isEmpty())
        return QString();
    const QString user = addtrailing(userDocuments);
    const QString common = addtrailing(commonDocuments);
    // The shared documents folder wins only when it already holds the family's folder and the
    // user's does not, so an existing user copy is never bypassed.
    if (isFolder(commonDocuments) && isFolder(common + ProjectName)
        && !isFolder(user + ProjectName))
        return common;
    return user;
}

} // namespace

// A trailing '/' or '\' is kept as it is; a path already written with '/' gets '/', so "/home/u"
// gives "/home/u/", and only other paths get PathDelim. Empty text stays empty rather than
// becoming a root.
QString addtrailing(const QString &S, const QString &PathDelim)
{
    if (S.isEmpty())
        return S;
    const QChar last = S.back();
    if (last == QLatin1Char('/') || last == QLatin1Char('\\'))
        return S;
    if (S.contains(QLatin1Char('/')))
        return S + QLatin1Char('/');
    return S + PathDelim;
}

QString addtrailing(const QString &S)
{
    return addtrailing(S, Platform::pathDelimiter());
}

QString extractfilenameonly(const QString &s)
{
    // Names from Windows file servers arrive with backslashes: both delimiters end the folder.
    const qsizetype delimiter
        = qMax(s.lastIndexOf(QLatin1Char('/')), s.lastIndexOf(QLatin1Char('\\')));
    const QString name = s.mid(delimiter + 1);
    // Only the last extension goes: "a/b.tar.gz" gives "b.tar", and ".profile" gives an empty
    // name.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? name : name.left(dot);
}

QString safefilename(const QString &aText, bool aPunctOnly)
{
    // Characters are replaced one for one, so the length never changes; in full mode each half of
    // a surrogate pair becomes its own '_'.
    QString result = aText;
    for (QChar &c : result) {
        const bool replace = aPunctOnly ? isPunctuationReplaced(c) : !isAsciiLetterOrDigit(c);
        if (replace)
            c = QLatin1Char('_');
    }
    return result;
}

QString GetEnvVar(const QString &varname)
{
    return Platform::environmentVariable(varname);
}

QString GetSpecialsPath(int CSID)
{
    return Platform::specialFolder(CSID);
}

QString ProgramDataPath()
{
    return Machine::folder();
}

QString mydocumentspathfor(
    const QStringList &params, const QString &commonDocuments, const QString &userDocuments)
{
    const QString base = documentsBase(params, commonDocuments, userDocuments);
    if (base.isEmpty())
        return win32findfilesfolder();
    const QString path = base + ProjectName;
    // When the folder cannot be created, the files folder beside the program is used instead.
    if (!QDir().mkpath(path))
        return win32findfilesfolder();
    return addtrailing(path);
}

QString MyDocumentsPath()
{
    return mydocumentspathfor(runtimeparameters(),
        Platform::specialFolder(Platform::CsidlCommonDocuments),
        Platform::specialFolder(Platform::CsidlPersonal));
}

QString configfilesfolder()
{
    // MyDocumentsPath always ends with a delimiter, so the subfolder name is appended directly.
    const QString folder = MyDocumentsPath() + QStringLiteral("Config_files");
    QDir().mkpath(folder);
    return addtrailing(folder);
}

QString TempPath()
{
    return addtrailing(Platform::tempFolder());
}

QString QorTempPath()
{
    return addtrailing(TempPath() + ProjectName);
}

void createtempfolder()
{
    QDir().mkpath(QorTempPath());
}

QString findfilesfolderin(const QString &exeFolder, QString &forward)
{
    // Cleared first so the caller sees an empty value whenever no redirection line supplies one.
    forward.clear();
    const QString local = addtrailing(addtrailing(exeFolder) + QStringLiteral("files"));
    const QString redirection = local + kRedirectionFile;
    // Checked first so that a folder without a redirection file leaves the I/O status alone.
    if (!isFolder(local) || !QFileInfo(redirection).isFile())
        return local;
    TextFile f;
    if (!opentextfileforread(f, redirection))
        return local;
    QString named;
    QString second;
    f.readLine(named);
    f.readLine(second);
    closetextfile(f);
    named = trimmed(named);
    // The value is the trimmed text after the first tagdelimiter of the second line.
    if (!second.isEmpty() && partmatchstr(second, QStringLiteral("Forward=")))
        forward = findvaluepart(second);
    // A named folder that does not exist is ignored, and the local files folder is used.
    return isFolder(named) ? addtrailing(named) : local;
}

QString win32findfilesfolder()
{
    // The result is worked out once per run and cached; an empty forward value never overwrites
    // forwardingsite.
    if (!Win32findfilesfolderresult.isEmpty())
        return Win32findfilesfolderresult;
    QString forward;
    Win32findfilesfolderresult = findfilesfolderin(findexepath(), forward);
    if (!forward.isEmpty())
        forwardingsite = forward;
    return Win32findfilesfolderresult;
}

} // namespace QorLib
