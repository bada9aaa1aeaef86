#include "qorapplication.h"

namespace QorLib {

QorApplicationScope::QorApplicationScope() = default;

} // namespace QorLib
