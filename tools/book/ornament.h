#pragma once
// Drawing pieces for the window pictures, in the manner of an illuminated
// Persian book: lapis grounds, gold rules and borders, lobed medallions,
// arabesque sprays, eight-point star lattices. Everything is drawn with paths
// so the pictures can be made again from source at any time.

#include <QColor>
#include <QFont>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

namespace skins {

// Palette.
QColor lapis();      // deep ground
QColor lapisDeep();  // darker bands
QColor lapisLight(); // lattice lines, glows
QColor gold();       // mid gold
QColor goldLight();  // highlights, lettering
QColor goldDark();   // outlines
QColor paper();      // the text controls' own colour (RGB 255, 255, 236)

// A brush of burnished gold across `r` (light falls from the top).
QBrush goldBrush(const QRectF &r);

// The book's typeface (Amiri), as the reader carries it; bold picks its bold face.
QFont amiri(qreal pixelSize, bool bold = false);

// Lapis ground with a faint star lattice and pyrite flecks over `r`.
void lapisGround(QPainter &p, const QRectF &r, quint32 seed);
// Eight-point star lattice (khatam) in thin lines.
void starLattice(QPainter &p, const QRectF &r, qreal cell, const QColor &colour);

// Illuminated border: outer rule, a band of repeated gold motifs, inner
// rules; corner squares carry rosettes. Paints inside `r`, `band` wide.
void illuminatedBorder(QPainter &p, const QRectF &r, qreal band);
// Two gold rules around `r`, `gap` apart, outside it.
void doubleRule(QPainter &p, const QRectF &r, qreal gap = 3);

// Lobed (scalloped) ellipse, the toranj medallion's outline.
QPainterPath lobedEllipse(const QRectF &r, int lobes, qreal depth);
// Central medallion with pendants at both ends of its long axis.
void toranj(QPainter &p, const QRectF &r, bool horizontal);
// Quarter medallion filling the corner of `r` at `corner` (0 top-left,
// 1 top-right, 2 bottom-right, 3 bottom-left).
void lachak(QPainter &p, const QRectF &r, int corner, qreal radius);
// Sun rosette (shamseh) of `petals` pointed petals.
void shamseh(QPainter &p, const QPointF &c, qreal radius, int petals);
// Arabesque vine spray inside `r`, mirrored left and right.
void arabesque(QPainter &p, const QRectF &r, const QColor &colour, qreal width);

// Gold lettering with a dark outline and soft shadow, centred in `r`.
void goldText(QPainter &p, const QRectF &r, const QString &text, const QFont &font, qreal outline = 1.2);
// A running scroll between two rules; vertical when `r` is taller than wide.
void scrollBand(QPainter &p, const QRectF &r);
// Plain centred lettering, laid out right to left unless told otherwise.
void text(QPainter &p, const QRectF &r, const QString &text, const QFont &font, const QColor &colour,
          Qt::LayoutDirection direction = Qt::RightToLeft);

// A cartouche button exactly filling `r`, labelled in Persian (an empty
// label leaves a bare plate).
void cartouche(QPainter &p, const QRectF &r, const QString &label, qreal pixelSize);
enum class Glyph { Close, Minimise, Corners }; // Corners: a page's four corners, drawn outwards
// A small framed button exactly filling `r` with a drawn glyph.
void glyphButton(QPainter &p, const QRectF &r, Glyph glyph);
// Where a control sits: paper inside `r`, a gold frame just outside it.
void controlFrame(QPainter &p, const QRectF &r, qreal margin = 4.5);

} // namespace skins
