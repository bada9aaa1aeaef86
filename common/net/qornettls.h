#pragma once
// Certificates trusted beyond the system's: for sites whose proxy inspects TLS with its own CA.

#include <QString>

namespace QorNet {

// Adds the PEM certificates of aFile to the default TLS configuration, which every later request
// of TQorPost and of the web-service client starts from. False with a readable reason when the
// file cannot be read or holds no certificate; nothing is added then.
bool trustextracafile(const QString &aFile, QString &aError);

} // namespace QorNet
