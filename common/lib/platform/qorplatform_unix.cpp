// placeholder until the platform layer lands
#include "qorplatform.h"
