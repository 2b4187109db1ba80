#pragma once
// Tables as wide as their file says: a built table whose rows state their
// column edges (DeclaredWidthProperty) is given that width for the text area
// it is laid out in, its columns sharing it as the file divides it.

class QTextDocument;

namespace richtext {

// Sets each such table of `doc` to its declared width times `scale` (the
// text size on screen; 1 in print), or to the text area `width` (in the units
// of the document's layout, its paint device's pixels) where that is
// narrower, so that no column runs out of the area. The layout still widens a
// column that cannot hold its longest word.
void fitTables(QTextDocument &doc, double width, double scale);

} // namespace richtext
