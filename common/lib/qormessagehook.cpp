/*
 * Keeps one process-wide handler for library messages; libraryShowMessage passes each message to
 * it, or, while none is set, writes it to the warning log, prefixed by aExplanatory in mode 1.
 */
#include "qormessagehook.h"

#include <QDebug>

namespace QorLib {

namespace {
LibraryMessageHandler gHandler = nullptr;
}

void setLibraryMessageHandler(LibraryMessageHandler handler)
{
    gHandler = handler;
}

void libraryShowMessage(const QString &aMessage, int aUseMode, const QString &aExplanatory)
{
    if (gHandler) {
        gHandler(aMessage, aUseMode, aExplanatory);
        return;
    }
    qWarning().noquote() << (aUseMode == 1 ? aExplanatory + QStringLiteral(": ") : QString())
                                + aMessage;
}

} // namespace QorLib
