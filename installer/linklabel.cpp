// The link label moved to common/dialogs, where the launcher uses it too; this unit stays empty
// until the installer's build list drops it.
#include "linklabel.h"
