#include "installerparams.h"

#include "platform/qormachine.h"
#include "qorfiles.h"
#include "qorparams.h"

#include <QFileInfo>

#include <algorithm>

namespace Kelmora {

namespace {

const QString RedirectionFileName = QStringLiteral("filesdir.txt");

QString lastpathpart(const QString &fileName)
{
    const qsizetype cut
        = std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    return fileName.mid(cut + 1);
}

} // namespace

QString paramvalue(const QStringList &words, const QString &name)
{
    QString value;
    QorLib::FindRunTimeParameterIn(words, name, value);
    return value;
}

QString serverfolderfrom(const QStringList &words)
{
    const QString server = paramvalue(words, QStringLiteral("SERVER"));
    if (!server.isEmpty())
        return server;
    return QorLib::addtrailing(QorLib::Machine::read(QorLib::Machine::ProgramsFolder));
}

QString localfolderfrom(const QStringList &words, const QString &ownFolder)
{
    const QString local = paramvalue(words, QStringLiteral("LOCAL"));
    return local.isEmpty() ? ownFolder : local;
}

bool isunattendedjob(const QStringList &words)
{
    for (const char *job : { "INSTALL", "FILESDIRCONTENTS", "RESTORE", "UNHOLD" }) {
        if (!paramvalue(words, QLatin1String(job)).isEmpty())
            return true;
    }
    return false;
}

bool isquietjob(const QStringList &words)
{
    QString ignored;
    return isunattendedjob(words)
        && QorLib::FindRunTimeParameterIn(words, QStringLiteral("QUIET"), ignored);
}

bool isredirectionfile(const QString &fileName)
{
    return lastpathpart(fileName).compare(RedirectionFileName, Qt::CaseInsensitive) == 0;
}

} // namespace Kelmora
