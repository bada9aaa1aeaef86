// The two questions about the machine that need its network: its address and whether it speaks
// HTTPS. Apart from the parameters, so that programs without a network link no network code.
#include "qorparams.h"

#include "common/lib/platform/qorplatform.h"
#include "qorfiles.h"

namespace QorLib {

namespace {

const char kNoAddress[] = "1.0.0.7";

} // namespace

QString findlocalip()
{
    // The fallback is never reused: the next call asks again.
    if (!LocalIP.isEmpty() && LocalIP != QLatin1String(kNoAddress))
        return LocalIP;
    const QString address = Platform::localIPv4();
    LocalIP = address.isEmpty() ? QString::fromLatin1(kNoAddress) : address;
    return LocalIP;
}

QString httpprefix(const QString &aFolder, bool aPlainOnly)
{
    const QString plain = QStringLiteral("http://");
    if (aPlainOnly)
        return plain;
    const QString folder = aFolder.isEmpty() ? findexepath() : addtrailing(aFolder);
    return Platform::tlsAvailable(folder) ? QStringLiteral("https://") : plain;
}

} // namespace QorLib
