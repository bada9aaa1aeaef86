// placeholder until the ini class lands
#include "qoriniprofile.h"
namespace QorLib {
TQorIniFile::TQorIniFile(const QString &fileName) : pFileName(fileName) {}
}
