#pragma once
// Chief header of the shared utility library.

#include "common/lib/platform/qoriniprofile.h"
#include "common/lib/platform/qorplatform.h"
#include "qorfiles.h"
#include "qormessagehook.h"
#include "qorparams.h"
#include "qortext.h"

namespace QorLib {

// Library start-up: locale settings and globals, then the program temp folder. Runs once; a
// second call does nothing.
void LibraryStartup();
void LibraryShutdown();

// Runs the start-up for the life of a program's main().
class QorLibraryScope
{
public:
    QorLibraryScope() { LibraryStartup(); }
    ~QorLibraryScope() { LibraryShutdown(); }
    QorLibraryScope(const QorLibraryScope &) = delete;
    QorLibraryScope &operator=(const QorLibraryScope &) = delete;
};

} // namespace QorLib
