#include "termination.h"

namespace Kelmora {

// Elsewhere the system's own ending of the process applies; every file this program writes is
// flushed after each record, so nothing is lost by it.
void quitOnTermination(QCoreApplication &) { }

} // namespace Kelmora
