#pragma once
// The pictures of a book's page (the page viewer's HTML), decoded within
// limits. A page of the book is not trusted: a 200 MB picture in one took
// 38 s and 2.5 GB, the window dead meanwhile. A page worth showing, with
// pictures of its own, fits in a few megabytes, and so does each of its
// pictures, a few thousand pixels each way; all of them together are held to
// what one such picture may have, or a few hundred of them, small in bytes,
// would take gigabytes once decoded.

#include <QImage>
#include <QtGlobal>

class QUrl;

namespace richtext {

inline constexpr qsizetype kPageLimit = 16 << 20;          // bytes of the page
inline constexpr qsizetype kPictureAddressLimit = 8 << 20; // characters of a data: address
inline constexpr int kPictureSideLimit = 4096;
inline constexpr qint64 kPagePixelLimit = 4096 * 4096; // of one picture, and of all of them

// The page's own picture at a data: address, or a null image when it is not
// one, is damaged or is past the limits; `pixelsLeft` is what the page may
// still decode (kPagePixelLimit for its first), less what this one took.
QImage decodePagePicture(const QUrl &address, qint64 &pixelsLeft);

} // namespace richtext
