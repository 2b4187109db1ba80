#pragma once
// The four window pictures. Each paints its buttons exactly under the
// hot-spot rectangles of its window and frames the places where the
// window's controls sit.

#include <QImage>

namespace skins {

QImage splash();   // image1, 550 x 315
QImage mainMenu(); // image2, 640 x 480
QImage search();   // image3, 640 x 250
QImage reader();   // image4, 800 x 600

} // namespace skins
