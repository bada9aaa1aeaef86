// placeholder until the text helpers land
#include "qortext.h"
namespace QorLib {
void textstartup() {}
void textshutdown() {}
}
