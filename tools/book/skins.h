#pragma once
// The window pictures. Each paints its buttons exactly under the
// hot-spot rectangles of its window and frames the places where the
// window's controls sit. `scale` 2 paints the same picture with twice the
// pixels each way (device pixel ratio 2); the sizes below are logical.

#include <QImage>

class QPainter;

namespace skins {

QImage splash(int scale = 1);    // image1, 550 x 315
QImage mainMenu(int scale = 1);  // image2, 640 x 480
QImage search(int scale = 1);    // image3, 640 x 250
QImage reader(int scale = 1);    // image4, 800 x 600
QImage bookmarks(int scale = 1); // image6, 560 x 400

// The program's icon: the main menu's gold rosette on a lapis tile, drawn on
// a `size` square from (0, 0), so that a picture and a scalable drawing of it
// are one figure.
void emblem(QPainter &p, qreal size);
QImage emblem(int pixels);

} // namespace skins
