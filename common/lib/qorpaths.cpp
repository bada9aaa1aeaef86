// placeholder until the path helpers land
#include "qorfiles.h"
namespace QorLib {
void createtempfolder() {}
}
