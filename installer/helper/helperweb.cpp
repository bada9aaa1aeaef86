// The helper's jobs with signed builds: a web update read from standard input, and the maker's
// updater run with rights. Root installs or runs only a copy it made itself, in a place only root
// can write, and verified there against the machine's signing key.
#include "helperjobs.h"

#include "installer/install/helperwords.h"

#include "installer/install/installerparams.h"
#include "installer/install/programinstall.h"
#include "installer/install/programinstall_p.h"

#include "common/crypto/qorsignature.h"
#include "common/lib/platform/qormachine.h"
#include "common/lib/platform/qorplatform.h"
#include "common/lib/platform/qorplatformfiles.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace Kelmora::Helper {

namespace {

// The signature file sits beside the build it signs, under the build's name with this suffix.
const QString SignatureSuffix = QStringLiteral(".minisig");
const QString UpdaterName = QStringLiteral("QorInstaller.exe");
// A minisign signature file is four lines long.
constexpr int SignatureLines = 4;
// Caps each readLine, so a longer line arrives without its newline and readhead rejects it.
constexpr qint64 SignatureLineLimit = 2048;

// The server build's time, which the installed copy takes; a time that cannot be is ignored.
QDateTime readmodified(const QByteArray &line)
{
    bool ok = false;
    // The prefix is skipped and trimmed() drops the newline; a non-number leaves ok false.
    const qint64 seconds = line.mid(ModifiedWord.size()).trimmed().toLongLong(&ok);
    // A time more than a day ahead of this clock is dropped, as is zero or a negative one; the
    // invalid QDateTime returned makes stamp leave the file's time alone.
    const qint64 latest = QDateTime::currentSecsSinceEpoch() + 24 * 60 * 60;
    return ok && seconds > 0 && seconds < latest ? QDateTime::fromSecsSinceEpoch(seconds) : QDateTime();
}

// The head of the input: the build's time, then a minisign signature of four lines; anything
// longer is not one.
bool readhead(QFile &input, QByteArray &signature, QDateTime &modified)
{
    QByteArray line = input.readLine(SignatureLineLimit);
    // The time line is optional; when it is absent, the first line read is already the signature's
    // first.
    if (line.startsWith(ModifiedWord)) {
        modified = readmodified(line);
        line = input.readLine(SignatureLineLimit);
    }
    for (int i = 0; i < SignatureLines; ++i) {
        if (i > 0)
            line = input.readLine(SignatureLineLimit);
        // A line without its newline was cut by the limit or by the end of input, so the signature
        // is rejected rather than kept in part.
        if (!line.endsWith('\n'))
            return false;
        signature += line;
    }
    return true;
}

void stamp(const QString &staged, const QDateTime &modified)
{
    QFile file(staged);
    // Only a valid time is written; if the file cannot be opened, it keeps its own time and no
    // error is reported.
    if (modified.isValid() && file.open(QIODevice::ReadWrite))
        file.setFileTime(modified, QFileDevice::FileModificationTime);
}

bool writeprivate(const QString &path, const QByteArray &bytes)
{
    QorLib::Platform::NativeFile file;
    // All three steps must return 0, so a failed write or close counts as a failure even though
    // the file was created.
    return file.open(path, QorLib::Platform::OpenFor::CreatePrivate) == 0
        && file.write(bytes.constData(), bytes.size()) == 0 && file.close() == 0;
}

// The rest of the input, at most the ceiling, into a new private file.
QString readbuild(QFile &input, const QString &staged)
{
    QorLib::Platform::NativeFile file;
    if (const int error = file.open(staged, QorLib::Platform::OpenFor::CreatePrivate))
        return QorLib::Platform::errorDescription(error);
    qint64 total = 0;
    for (;;) {
        // Reads 1 MiB at a time until input ends; an empty block means end of input.
        const QByteArray block = input.read(1 << 20);
        if (block.isEmpty())
            break;
        total += block.size();
        // The size is checked before writing the block that crosses the ceiling, so that block is
        // never written; the staged file left behind is removed by refuse in webupdatejob. The
        // shift by 20 gives the ceiling in MiB.
        if (total > installceiling())
            return QStringLiteral("the build is larger than the ") + QString::number(installceiling() >> 20)
                + QStringLiteral(" MiB an install takes");
        if (const int error = file.write(block.constData(), block.size()))
            return QorLib::Platform::errorDescription(error);
    }
    // A head with no build after it gives nothing to install.
    if (total == 0)
        return QStringLiteral("no build arrived");
    const int error = file.close();
    return error ? QorLib::Platform::errorDescription(error) : QString();
}

QByteArray signingkey()
{
    return QorLib::Machine::read(QorLib::Machine::SigningKey).toLatin1();
}

// Signed for this very name, and later than the build in place.
QString verifystaged(const QString &staged, const QString &signature, const QString &live)
{
    // The check uses the name and signature path of the live file, not of the temporary staged
    // names.
    const QorLib::TSignatureResult check = QorLib::verifybuild(staged, signature, signingkey(),
        QFileInfo(live).fileName(), live + SignatureSuffix);
    return check.good() ? QString() : check.message;
}

int refuse(const QString &name, const QString &reason, const QStringList &leftovers)
{
    // Staged files are removed before the warning, so a refused update leaves nothing behind in
    // the folder.
    for (const QString &file : leftovers)
        QFile::remove(file);
    reportwarning(QStringLiteral("Could not install ") + name + QStringLiteral(" from the web site: ") + reason);
    return ExitFailed;
}

// The verified signature stays beside the build, so that the updater can be checked again.
void keepsignature(const QString &stagedSignature, const QString &live)
{
    // Made readable by everyone and writable only by the owner before it is moved into place; if
    // the replace fails, the staged copy is removed.
    QFile::setPermissions(stagedSignature, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
    if (QorLib::Platform::replaceFile(stagedSignature, live + SignatureSuffix) != 0)
        QFile::remove(stagedSignature);
}

} // namespace

int webupdatejob(const TJobContext &context)
{
    const QString name = context.words.value(0);
    const QString live = context.localFolder + name;
    // Only a plain name of a file already in the helper's folder is updated, so this job never
    // adds a program or writes outside the folder.
    if (!isplainfilename(name) || !QFileInfo(live).isFile())
        return refuse(name, QStringLiteral("only programs of ") + context.localFolder
                + QStringLiteral(" are updated from the web site"), {});
    QFile input;
    input.open(stdin, QIODevice::ReadOnly);
    QByteArray signature;
    QDateTime modified;
    // The head is read before the folder is locked or anything is staged, so input without a
    // signature changes nothing.
    if (!readhead(input, signature, modified))
        return refuse(name, QStringLiteral("no signature arrived"), {});
    QString message;
    // The returned lock stays in scope for the rest of the job.
    const auto lock = lockinstallfolder(context.localFolder, message);
    if (!lock)
        return refuse(name, message, {});
    // Both staged names sit beside their live files, in the same folder.
    const QString staged = QorLib::Platform::temporaryNameBeside(live);
    const QString stagedSignature = QorLib::Platform::temporaryNameBeside(live + SignatureSuffix);
    reportstatus(QStringLiteral("Receiving ") + name);
    // Each step runs only while no problem has been found, so the first problem is the one
    // reported, and both staged files are removed.
    QString problem = readbuild(input, staged);
    if (problem.isEmpty() && !writeprivate(stagedSignature, signature))
        problem = QStringLiteral("its signature could not be kept");
    if (problem.isEmpty())
        problem = verifystaged(staged, stagedSignature, live);
    if (!problem.isEmpty())
        return refuse(name, problem, { staged, stagedSignature });
    // Stamped after verification and before installing, so the installed copy carries the server
    // build's time.
    stamp(staged, modified);
    reportstatus(QStringLiteral("Installing ") + name);
    if (!installstaged(context.localFolder, name, staged, message))
        return refuse(name, message, { staged, stagedSignature });
    // The signature replaces the live one only after the build has been installed.
    keepsignature(stagedSignature, live);
    reportnote(message.isEmpty() ? QStringLiteral("Installed ") + name : message);
    return ExitDone;
}

int updaterjob(const TJobContext &context)
{
    const QString source = context.localFolder + UpdaterName;
    // A fresh folder inside the helper's folder, removed with its contents when place goes out of
    // scope; the copy, not the source, is verified and run.
    QTemporaryDir place(context.localFolder + QStringLiteral(".updater-XXXXXX"));
    if (!place.isValid())
        return refuse(UpdaterName, place.errorString(), {});
    const QString copy = place.filePath(UpdaterName);
    QString problem;
    // The updater may be as large as an install; its signature is capped at 64 KiB.
    int error = QorLib::Platform::copyOrdinaryFile(source, copy, installceiling(), problem);
    if (error == 0)
        error = QorLib::Platform::copyOrdinaryFile(source + SignatureSuffix, copy + SignatureSuffix, 1 << 16, problem);
    if (error == 0) {
        const QorLib::TSignatureResult check
            = QorLib::verifysignature(copy, copy + SignatureSuffix, signingkey(), UpdaterName);
        // An empty message from the check is the only way past the test below to start the
        // updater.
        problem = check.message;
    } else
        problem = source + QStringLiteral(": ") + problem;
    if (!problem.isEmpty()) {
        reportwarning(QStringLiteral("The updater is not started: ") + problem);
        return ExitFailed;
    }
    // Only the owner may read and run the copy.
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::ExeOwner);
    QorLib::Platform::StartRequest request;
    request.app = copy;
    request.arguments = context.words;
    request.startDir = context.localFolder;
    request.programOnly = true;
    QorLib::Platform::ChildProcess updater;
    if (!updater.start(request, error)) {
        reportwarning(QStringLiteral("The updater could not be started: ") + QorLib::Platform::errorDescription(error));
        return ExitFailed;
    }
    // Waits without a limit, a second at a time, so the helper ends only after the updater; exit
    // code 0 gives ExitDone and any other gives ExitFailed.
    while (!updater.waitForEnd(1000)) { }
    return updater.exitCode() == 0 ? ExitDone : ExitFailed;
}

} // namespace Kelmora::Helper
