#pragma once
// The few library routines below the dialogs that must speak to the user (a warning after saving,
// a conversion error) go through this hook. The dialogs library connects it to the message
// routines when a program starts; until then messages go to the debug log.

#include <QString>

namespace QorLib {

using LibraryMessageHandler = void (*)(const QString &aMessage, int aUseMode,
                                       const QString &aExplanatory);

void setLibraryMessageHandler(LibraryMessageHandler handler);
// aUseMode 1: a warning titled aExplanatory; otherwise an information message.
void libraryShowMessage(const QString &aMessage, int aUseMode, const QString &aExplanatory);

} // namespace QorLib
