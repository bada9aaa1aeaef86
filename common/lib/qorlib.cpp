/*
 * Starts text support and the temp folder once; shutdown undoes text only after a start.
 */
#include "qorlib.h"

namespace QorLib {

namespace {
bool gStarted = false;
}

void LibraryStartup()
{
    if (gStarted)
        return;
    gStarted = true;
    textstartup();
    createtempfolder();
}

void LibraryShutdown()
{
    if (!gStarted)
        return;
    gStarted = false;
    textshutdown();
}

} // namespace QorLib
