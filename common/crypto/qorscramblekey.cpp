// The scramble key setting and the scrambling forms that use it. Kept apart from the cipher and
// conversions, which need no settings file.
#include "qorscramble.h"

#include "common/lib/platform/qormachine.h"

namespace QorLib {

// A machine-wide file rather than the environment: elevation clears the environment, and the
// elevated installer must scramble with the same key as the launcher.
QString ScrambleKey()
{
    return Machine::read(Machine::ScrambleKey);
}

QString encrypt(const QString &s)
{
    return encrypt(s, ScrambleKey());
}

QString decrypt(const QString &s, bool *ok)
{
    return decrypt(s, ScrambleKey(), ok);
}

} // namespace QorLib
