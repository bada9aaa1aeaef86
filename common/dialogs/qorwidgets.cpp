#include "qorwidgets.h"

namespace QorLib {

QFont formfont(const QString &family, int pixelHeight)
{
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(pixelHeight);
    return font;
}

} // namespace QorLib
