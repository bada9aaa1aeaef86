#pragma once
// Lets a termination request (SIGTERM, SIGINT) end the event loop, so that the program leaves
// through main() with its files closed and exit code 0.

class QCoreApplication;

namespace Kelmora {

void quitOnTermination(QCoreApplication &app);

} // namespace Kelmora
