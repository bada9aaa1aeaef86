#pragma once
// The scrambled text form of stored passwords: the Hurricane cipher keyed by the system-wide
// scramble key, written as upper-case hexadecimal digits, two per character. Every program and
// tool reads the key on each call, so they always agree.

#include "common/lib/platform/qormachine.h"
#include "hurricane.h"

#include <QChar>
#include <QLatin1String>
#include <QString>

namespace QorLib {

// What encrypt returns instead of a scrambled form when scrambling fails.
inline const QLatin1String ScrambleFailedMarker("@~@~@#");
inline const QLatin1String DefaultScrambleKey(Machine::ScrambleKey.fallback);

// Key "ScrambleKey" of section "Security" in ProgramDataPath() + "Kelmora.ini"; the default when
// the file, the key or its value is missing or empty. Values scrambled with one key can only be
// read back with the same key.
QString ScrambleKey();

// The marker when the password holds a character above 255 (it could not be stored as typed)
// or the key cannot key the cipher. The empty password gives the empty text.
QString encrypt(const QString &s);
QString encrypt(const QString &s, const QString &key);
// Any text is read: non-digits count as 0, a last unpaired digit is ignored. When the key cannot
// key the cipher (empty, or one the table construction rejects) the result is empty and *ok
// false; a caller comparing passwords must then refuse, or an empty password would pass.
QString decrypt(const QString &s, bool *ok = nullptr);
QString decrypt(const QString &s, const QString &key, bool *ok = nullptr);

// One byte per character, the low 8 bits of its code.
TIdBytes strtoidbytes(const QString &s);
QString idbytestostr(const TIdBytes &b);
// A value outside 0..15 shows "hex char error" and gives '0'.
QChar hexchar(int v);
QString tohex(const QString &s);
int hexval(QChar c);
QString fromhex(const QString &s);

} // namespace QorLib
