#pragma once
// Small helpers for building windows the way the system describes them.

#include <QFont>
#include <QString>

namespace QorLib {

// A window font given as family and character height in pixels; a sans-serif face stands in
// where the family is not installed.
QFont formfont(const QString &family, int pixelHeight);

} // namespace QorLib
