// placeholder until process starting lands
#include "qorplatform.h"
