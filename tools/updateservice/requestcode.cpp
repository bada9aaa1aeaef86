/*
 * Small checks on request fields: the date code test, folder comparison after dropping one
 * trailing slash or backslash, a guard against names that leave the builds folder, and the choice
 * between raw and percent-encoded replies.
 */
#include "requestcode.h"

#include "common/lib/qortext.h"

#include <QDateTime>

namespace Kelmora {

namespace {

// Only one delimiter goes, so "/html/downloads//" still differs from "/html/downloads/".
QString withoutTrailingDelimiter(const QString &folder)
{
    if (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))
        return folder.chopped(1);
    return folder;
}

} // namespace

bool isTodaysCode(const QString &code)
{
    const QDateTime now = QDateTime::currentDateTime();
    return code == QorLib::nowddmmyy()
        || code == QorLib::swopdayyear(QorLib::nowyymmdd(now.addSecs(-60)));
}

bool sameFolder(const QString &folder, const QString &webFolder)
{
    return withoutTrailingDelimiter(folder) == withoutTrailingDelimiter(webFolder);
}

bool isPlainName(const QString &name)
{
    // Any "..", even inside a name such as "a..b", is refused.
    return !name.isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\'))
        && !name.contains(QLatin1String(".."));
}

QString encodeReply(const QString &text)
{
    if (text.contains(QLatin1Char('"')))
        return text;
    return QorLib::urlencode(text, false, false);
}

} // namespace Kelmora
