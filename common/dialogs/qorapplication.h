#pragma once
// What both programs do first in main(): the library start-up, and the library's messages
// connected to the message dialogs.

#include "common/lib/qorlib.h"

namespace QorLib {

class QorApplicationScope
{
public:
    QorApplicationScope();
    ~QorApplicationScope();
    QorApplicationScope(const QorApplicationScope &) = delete;
    QorApplicationScope &operator=(const QorApplicationScope &) = delete;

private:
    QorLibraryScope pLibrary;
};

} // namespace QorLib
