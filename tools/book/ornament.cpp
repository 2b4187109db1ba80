/*
 * Paints book ornament in lapis and gold with QPainter. Small helpers build points and paths in
 * radians and plain coordinates, and the painters fill and stroke them. Larger pieces are made of
 * smaller ones: medallions and corner pieces lay an arabesque inside a lobed outline, the border
 * sets a rosette in each corner, and the ground carries the star lattice. Layers go from back to
 * front, so the order of calls inside a painter decides what shows. The painters restore the
 * QPainter they are given, except lapisGround(), which leaves its pen and brush behind.
 */
#include "ornament.h"

#include "richtext/bookfont.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QRandomGenerator>
#include <QTransform>
#include <cmath>

namespace skins {

namespace {

constexpr qreal pi = 3.14159265358979323846;

// The y axis points down, so angles grow clockwise on screen: pi / 2 is straight below the centre.
QPointF polar(const QPointF &c, qreal radius, qreal angle)
{
    return c + QPointF(radius * std::cos(angle), radius * std::sin(angle));
}

// The angle is the ellipse's parameter, not the direction seen from the centre. In a 200 by 100
// box, pi / 4 gives the offset (70.7, 35.4), which lies about 27 degrees below the horizontal. A
// scale under 1 moves the point inwards, over 1 outwards.
QPointF onEllipse(const QRectF &r, qreal angle, qreal scale = 1)
{
    return r.center()
        + QPointF(r.width() / 2 * scale * std::cos(angle), r.height() / 2 * scale * std::sin(angle));
}

// A leaf (teardrop) from `base` pointing along `angle`.
QPainterPath leaf(const QPointF &base, qreal length, qreal angle)
{
    QPainterPath path;
    const QPointF tip = polar(base, length, angle);
    path.moveTo(base);
    // Each edge bulges only half as far as its control point, about 0.16 of the length, so a leaf
    // is roughly a third as wide as it is long.
    path.quadTo(polar(base, length * 0.6, angle + 0.55), tip);
    path.quadTo(polar(base, length * 0.6, angle - 0.55), base);
    return path;
}

// A spiral curl starting at `start`, winding around a centre that lies
// `radius` from it, turning the given way.
void curl(QPainterPath &path, const QPointF &centre, qreal radius, qreal startAngle, qreal turns,
          int direction)
{
    // The path must already stand at radius and startAngle from the centre, which is why the loop
    // starts at 1. There are 48 segments to a turn, so 1.1 turns take 52, and the radius shrinks
    // to a quarter on the way.
    const int steps = int(48 * turns);
    for (int i = 1; i <= steps; ++i) {
        const qreal t = qreal(i) / steps;
        const qreal a = startAngle + direction * t * turns * 2 * pi;
        path.lineTo(polar(centre, radius * (1 - 0.75 * t), a));
    }
}

// One quarter of the arabesque, in a unit square (x, y from 0 to 1, the
// spray's centre at the origin): three vines ending in curls, with leaves set
// alternately along them.
void arabesqueQuarter(QPainterPath &stems, QPainterPath &leaves)
{
    QList<QPainterPath> vines(3);
    vines[0].moveTo(0, 0.02);
    vines[0].cubicTo(0.25, 0.05, 0.45, 0.45, 0.7, 0.42);
    // The curl has to pick up where the cubic stops: 0.12 below (0.7, 0.3) is (0.7, 0.42), the
    // cubic's end point. Move one without the other and a straight jump appears. The other two
    // vines are matched the same way.
    curl(vines[0], {0.7, 0.3}, 0.12, pi / 2, 1.1, -1);
    // This vine and the next start close beside the first one, near its middle and its first
    // third, so they look like branches of it.
    vines[1].moveTo(0.36, 0.27);
    vines[1].cubicTo(0.45, 0.12, 0.62, 0.06, 0.82, 0.12);
    curl(vines[1], {0.82, 0.2}, 0.08, -pi / 2, 1.0, 1);
    vines[2].moveTo(0.2, 0.1);
    vines[2].cubicTo(0.22, 0.3, 0.12, 0.55, 0.2, 0.75);
    curl(vines[2], {0.3, 0.75}, 0.1, pi, 1.0, -1);
    for (const QPainterPath &vine : vines) {
        stems.addPath(vine);
        int side = 1;
        // Five leaves to a vine, at 0.12, 0.26, 0.40, 0.54 and 0.68 of its length including the
        // curl. The rest stays free of leaves, so the winding end remains readable.
        for (qreal t = 0.12; t < 0.7; t += 0.14, side = -side) {
            const qreal along = -vine.angleAtPercent(t) * pi / 180; // Qt counts angles anticlockwise
            leaves.addPath(leaf(vine.pointAtPercent(t), 0.13, along + side * 0.75));
        }
        // A bud at the heart of each curl.
        leaves.addEllipse(vine.pointAtPercent(1), 0.022, 0.022);
    }
    // Split palmette where the vines meet the axis.
    leaves.addPath(leaf({0.0, 0.02}, 0.16, 0.35));
    leaves.addPath(leaf({0.0, 0.02}, 0.12, 1.2));
}

} // namespace

// The palette functions return colours by value, so a caller can change the alpha of its copy
// without touching the others.
QColor lapis()
{
    return QColor(0x1b, 0x2f, 0x72);
}
QColor lapisDeep()
{
    return QColor(0x0c, 0x16, 0x3d);
}
QColor lapisLight()
{
    return QColor(0x4a, 0x6c, 0xc4);
}
QColor gold()
{
    return QColor(0xc9, 0xa2, 0x48);
}
QColor goldLight()
{
    return QColor(0xf4, 0xe0, 0xa0);
}
QColor goldDark()
{
    return QColor(0x7a, 0x5a, 0x1c);
}
QColor paper()
{
    return QColor(255, 255, 236);
}

// The gradient runs from the top to the bottom of r in the painter's coordinates, so r should be
// the box of the shape being painted. Beyond it the end colours simply continue. The quick drop
// between 0.45 and 0.55 gives the metal its crease.
QBrush goldBrush(const QRectF &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(0xf7, 0xe6, 0xa6));
    g.setColorAt(0.45, QColor(0xd4, 0xaa, 0x4c));
    g.setColorAt(0.55, QColor(0xb8, 0x8c, 0x34));
    g.setColorAt(1, QColor(0xe9, 0xcc, 0x7a));
    return QBrush(g);
}

// Pixel sizes are whole numbers in QFont, so 17.6 becomes 18. Hinting is turned down to keep the
// letter shapes alike when the painter is scaled.
QFont amiri(qreal pixelSize, bool bold)
{
    QFont f(richtext::bookFontFamily());
    f.setBold(bold);
    f.setPixelSize(qRound(pixelSize));
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

void lapisGround(QPainter &p, const QRectF &r, quint32 seed)
{
    // The radius is three quarters of the longer side. For 400 by 300 that is 300, and the
    // corners, 250 from the centre, come close to the deepest blue without reaching it.
    QRadialGradient g(r.center(), std::max(r.width(), r.height()) * 0.75);
    g.setColorAt(0, QColor(0x24, 0x3e, 0x8e));
    g.setColorAt(0.6, lapis());
    g.setColorAt(1, lapisDeep());
    p.fillRect(r, g);
    QColor line = lapisLight();
    line.setAlpha(38);
    starLattice(p, r, 36, line);

    // Pyrite flecks, as in the stone.
    QRandomGenerator rng(seed);
    // One fleck for every 350 square units: 700 by 500 gets 1000. Seed and size together fix the
    // pattern, and one more draw from rng inside the loop would shift the flecks after it.
    const int flecks = int(r.width() * r.height() / 350);
    // Without a save() here, the caller gets the painter back with no pen and the last fleck's
    // brush, and has to set its own before drawing on.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < flecks; ++i) {
        QColor c = gold();
        c.setAlpha(40 + rng.bounded(90));
        p.setBrush(c);
        const QPointF at(r.left() + rng.bounded(r.width()), r.top() + rng.bounded(r.height()));
        const qreal size = 0.3 + rng.bounded(0.7);
        p.drawEllipse(at, size, size);
    }
}

void starLattice(QPainter &p, const QRectF &r, qreal cell, const QColor &colour)
{
    p.save();
    // The clip cuts the stars centred on the edges and those of the extra row and column the loops
    // run past r. It replaces a clip set by the caller until restore().
    p.setClipRect(r);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    const qreal outer = cell * 0.36, inner = outer * 0.62;
    for (qreal y = r.top(); y < r.bottom() + cell; y += cell) {
        for (qreal x = r.left(); x < r.right() + cell; x += cell) {
            const QPointF c(x, y);
            // Sixteen corners alternate between the two radii and make eight points. The turn of
            // pi / 8 puts notches, not points, at 0 and pi / 2, facing the neighbouring stars.
            QPolygonF star;
            for (int i = 0; i < 16; ++i)
                star << polar(c, i % 2 ? inner : outer, i * pi / 8 + pi / 8);
            star << star.first();
            p.drawPolyline(star);
            // Arms to the neighbours close the lattice into crosses.
            p.drawLine(polar(c, outer * 0.93, 0), QPointF(x + cell - outer * 0.93, y));
            // Each star draws only its right and lower arm; the left and upper ones come from its
            // neighbours. The factor 0.93 is close to cos(pi / 8), so an arm starts level with the
            // two points beside the notch. With a cell of 36 it runs from about 12 to 24.
            p.drawLine(polar(c, outer * 0.93, pi / 2), QPointF(x, y + cell - outer * 0.93));
        }
    }
    p.restore();
}

// Both rules lie outside r, so the content keeps its full area. The outer one needs a little more
// than gap of free room around r, and a gap below about 1.6 makes the two strokes touch.
void doubleRule(QPainter &p, const QRectF &r, qreal gap)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(goldBrush(r), 1.4));
    p.drawRect(r.adjusted(-gap, -gap, gap, gap));
    p.setPen(QPen(gold(), 0.8));
    p.drawRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
    p.restore();
}

void illuminatedBorder(QPainter &p, const QRectF &r, qreal band)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // Distances from the edge of r: with a band of 20 the outer rule is at 1.5, the band runs from
    // 4 to 24 and the thin inner rule sits at 27. Content belongs inside that.
    const QRectF outer = r.adjusted(1.5, 1.5, -1.5, -1.5);
    const QRectF bandOuter = r.adjusted(4, 4, -4, -4);
    const QRectF bandInner = bandOuter.adjusted(band, band, -band, -band);

    QPainterPath ring;
    // Two rectangles in one path leave a hole under the default odd-even fill, so only the band
    // between them is painted.
    ring.addRect(bandOuter);
    ring.addRect(bandInner);
    p.fillPath(ring, lapisDeep());

    // Running scroll along each side of the band.
    const qreal step = band * 1.7;
    QPainterPath scroll, leaves;
    auto side = [&](QPointF a, QPointF b, QPointF normal) {
        const qreal length = QLineF(a, b).length();
        // A whole number of waves lets the scroll end on the band's centre line at both ends. With
        // a band of 20 the step is 34, and a side of 400 gets 11 waves of about 36 each.
        const int n = std::max(2, int(length / step));
        const QPointF dir = (b - a) / length;
        const qreal amp = band * 0.26;
        scroll.moveTo(a);
        for (int i = 1; i <= 8 * n; ++i) {
            const qreal t = qreal(i) / (8 * n);
            scroll.lineTo(a + dir * (t * length) + normal * (amp * std::sin(t * n * 2 * pi)));
        }
        for (int i = 0; i < n; ++i) {
            // The sine peaks a quarter into each wave and bottoms out at three quarters. Leaves
            // grow from these two points, and the dots fill the empty space across the centre line
            // from them.
            const qreal crest = (i + 0.25) / n, trough = (i + 0.75) / n;
            const qreal along = std::atan2(dir.y(), dir.x());
            const QPointF c1 = a + dir * (crest * length) + normal * amp;
            const QPointF c2 = a + dir * (trough * length) - normal * amp;
            const qreal out = std::atan2(normal.y(), normal.x());
            leaves.addPath(leaf(c1, band * 0.42, out + 0.5 * (along - out)));
            leaves.addPath(leaf(c2, band * 0.42, out + pi + 0.5 * (along - out - pi)));
            leaves.addEllipse(a + dir * (crest * length) - normal * amp * 0.9, band * 0.07, band * 0.07);
            leaves.addEllipse(a + dir * (trough * length) + normal * amp * 0.9, band * 0.07, band * 0.07);
        }
    };
    const qreal h = band / 2;
    const QRectF mid = bandOuter.adjusted(h, h, -h, -h);
    // Each run starts and stops one band in from the corners, leaving room for the corner squares,
    // and the normals point into the picture. r has to be larger than two bands plus 8 both ways,
    // since dir is divided by the side's length.
    side(QPointF(mid.left() + h, mid.top()), QPointF(mid.right() - h, mid.top()), {0, 1});
    side(QPointF(mid.left() + h, mid.bottom()), QPointF(mid.right() - h, mid.bottom()), {0, -1});
    side(QPointF(mid.left(), mid.top() + h), QPointF(mid.left(), mid.bottom() - h), {1, 0});
    side(QPointF(mid.right(), mid.top() + h), QPointF(mid.right(), mid.bottom() - h), {-1, 0});
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(gold(), std::max(0.8, band / 12)));
    p.drawPath(scroll);
    p.fillPath(leaves, goldBrush(r));

    // Rules.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(goldBrush(r), 1.6));
    p.drawRect(outer);
    p.setPen(QPen(goldBrush(r), 1.2));
    p.drawRect(bandOuter);
    p.drawRect(bandInner);
    p.setPen(QPen(gold(), 0.7));
    p.drawRect(bandInner.adjusted(3, 3, -3, -3));

    // Corner squares with rosettes.
    for (const QPointF &c :
         {bandOuter.topLeft(), bandOuter.topRight() + QPointF(-band, 0),
          bandOuter.bottomLeft() + QPointF(0, -band), bandOuter.bottomRight() - QPointF(band, band)}) {
        // The squares are painted after the scroll and rules, to cover what lies beneath them in
        // the corners.
        const QRectF sq(c, QSizeF(band, band));
        p.fillRect(sq, lapisDeep());
        p.setPen(QPen(goldBrush(sq), 1.2));
        p.drawRect(sq);
        shamseh(p, sq.center(), band * 0.42, 8);
    }
    p.restore();
}

// Notches sit at 1 - depth and the control points at 1 + depth. The curve only goes halfway to a
// control point, so the outline stays within r: with 18 lobes and a depth of 0.035 the crests
// reach about 0.993 of it.
QPainterPath lobedEllipse(const QRectF &r, int lobes, qreal depth)
{
    QPainterPath path;
    const qreal step = 2 * pi / lobes;
    path.moveTo(onEllipse(r, 0, 1 - depth));
    for (int i = 0; i < lobes; ++i) {
        const qreal a = i * step;
        path.quadTo(onEllipse(r, a + step / 2, 1 + depth), onEllipse(r, a + step, 1 - depth));
    }
    path.closeSubpath();
    return path;
}

void arabesque(QPainter &p, const QRectF &r, const QColor &colour, qreal width)
{
    QPainterPath stems, leaves;
    arabesqueQuarter(stems, leaves);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int sx : {1, -1}) {
        for (int sy : {1, -1}) {
            QTransform t;
            // The signs of the scale mirror one quarter into four. The paths are mapped instead of
            // scaling the painter, which would stretch the pen too: in a 200 by 100 box a unit is
            // 100 across but 50 down.
            t.translate(r.center().x(), r.center().y());
            t.scale(sx * r.width() / 2, sy * r.height() / 2);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(t.map(stems));
            p.fillPath(t.map(leaves), colour);
        }
    }
    p.restore();
}

void shamseh(QPainter &p, const QPointF &c, qreal radius, int petals)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(c - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    QPainterPath flower;
    const qreal step = 2 * pi / petals, inner = radius * 0.5;
    // Starts in the notch before the first petal, so the last petal ends at the same point. With 8
    // petals the tips lie at 0, 45, 90 degrees and so on, the notches halfway between.
    flower.moveTo(polar(c, inner, -step / 2));
    for (int i = 0; i < petals; ++i) {
        const qreal a = i * step;
        flower.quadTo(polar(c, radius * 0.8, a - step * 0.35), polar(c, radius, a));
        flower.quadTo(polar(c, radius * 0.8, a + step * 0.35), polar(c, inner, a + step / 2));
    }
    flower.closeSubpath();
    p.fillPath(flower, goldBrush(box));
    p.setPen(QPen(goldDark(), std::max(0.5, radius / 30)));
    p.setBrush(Qt::NoBrush);
    p.drawPath(flower);
    // The pen of the petal outline is still set and rims this disc; it is dropped for the dot in
    // the middle.
    p.setBrush(lapis());
    p.drawEllipse(c, inner * 0.8, inner * 0.8);
    p.setBrush(goldLight());
    p.setPen(Qt::NoPen);
    p.drawEllipse(c, inner * 0.3, inner * 0.3);
    p.restore();
}

// r bounds the medallion alone. Pendants and finials reach beyond it at both ends of the long
// axis, by about 0.41 of the short side: for a short side of 100, some 41 units that the caller
// must leave free.
void toranj(QPainter &p, const QRectF &r, bool horizontal)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal shortSide = horizontal ? r.height() : r.width();
    // Pendants (sar-toranj) at both ends of the long axis, with finials.
    for (int end : {-1, 1}) {
        const QPointF tip = horizontal ? QPointF(end < 0 ? r.left() : r.right(), r.center().y())
                                       : QPointF(r.center().x(), end < 0 ? r.top() : r.bottom());
        const QPointF dir = horizontal ? QPointF(end, 0) : QPointF(0, end);
        const qreal pr = shortSide * 0.16;
        // The pendant's centre is only 0.6 of its radius outside the tip, so its inner part
        // overlaps the medallion. The medallion is painted afterwards and hides that part.
        const QPointF pc = tip + dir * (pr * 0.6);
        const QRectF pend(pc - QPointF(pr, pr), QSizeF(2 * pr, 2 * pr));
        const QPainterPath pendant = lobedEllipse(pend, 6, 0.12);
        p.fillPath(pendant, lapisDeep());
        arabesque(p, pend.adjusted(pr * 0.3, pr * 0.3, -pr * 0.3, -pr * 0.3), gold(), 0.8);
        p.setPen(QPen(goldBrush(pend), 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawPath(pendant);
        // Finial: a small lozenge and a dot beyond the pendant.
        const QPointF f = pc + dir * (pr * 1.35);
        // Swapping x and y gives a perpendicular only because dir lies along an axis. Its sign
        // does not matter, as the lozenge uses both sides.
        const QPointF n(dir.y(), dir.x());
        QPolygonF loz{f - dir * (pr * 0.3), f + n * (pr * 0.18), f + dir * (pr * 0.3), f - n * (pr * 0.18)};
        p.setBrush(goldBrush(pend));
        p.setPen(QPen(goldDark(), 0.6));
        p.drawPolygon(loz);
        p.drawEllipse(f + dir * (pr * 0.5), pr * 0.08, pr * 0.08);
    }
    // The medallion.
    const QPainterPath body = lobedEllipse(r, 18, 0.035);
    QRadialGradient g(r.center(), std::max(r.width(), r.height()) / 2);
    g.setColorAt(0, QColor(0x2a, 0x48, 0x9c));
    g.setColorAt(1, lapisDeep());
    p.fillPath(body, g);
    QColor vine = gold();
    vine.setAlpha(150);
    arabesque(p, r.adjusted(r.width() * 0.08, r.height() * 0.1, -r.width() * 0.08, -r.height() * 0.1), vine,
              1.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(goldBrush(r), 2.2));
    p.drawPath(body);
    p.setPen(QPen(gold(), 0.8));
    p.drawPath(lobedEllipse(r.adjusted(6, 6, -6, -6), 18, 0.035));
    p.restore();
}

// Corners count clockwise from 0 at the top left; a value other than 0, 1 or 2 means the bottom
// left.
void lachak(QPainter &p, const QRectF &r, int corner, qreal radius)
{
    const QPointF c = corner == 0 ? r.topLeft()
        : corner == 1             ? r.topRight()
        : corner == 2             ? r.bottomRight()
                                  : r.bottomLeft();
    const QRectF disc(c - QPointF(radius, radius), QSizeF(2 * radius, 2 * radius));
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A whole medallion is drawn around the corner point and the clip keeps the quarter inside r.
    // The arabesque is mirrored about that same point, so each corner shows one complete quarter
    // of it.
    p.setClipRect(r);
    const QPainterPath shape = lobedEllipse(disc, 16, 0.045);
    p.fillPath(shape, lapisDeep());
    QColor vine = gold();
    vine.setAlpha(160);
    arabesque(p, disc.adjusted(radius * 0.12, radius * 0.12, -radius * 0.12, -radius * 0.12), vine, 1.3);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(goldBrush(disc), 1.8));
    p.drawPath(shape);
    p.setPen(QPen(gold(), 0.7));
    p.drawPath(lobedEllipse(disc.adjusted(5, 5, -5, -5), 16, 0.045));
    p.restore();
}

void scrollBand(QPainter &p, const QRectF &r)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // A square counts as horizontal.
    const bool vertical = r.height() > r.width();
    p.fillRect(r, lapisDeep());
    p.setPen(QPen(goldBrush(r), 1.1));
    if (vertical) {
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.drawLine(r.topRight(), r.bottomRight());
    } else {
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
    }
    // Work along the band's length; map (along, across) onto the picture.
    const qreal length = vertical ? r.height() : r.width();
    const qreal thick = vertical ? r.width() : r.height();
    auto at = [&](qreal along, qreal across) {
        return vertical ? QPointF(r.center().x() + across, r.top() + along)
                        : QPointF(r.left() + along, r.center().y() + across);
    };
    // A band 20 thick gets waves 36 long that swing 5 to either side of the centre line.
    const qreal step = thick * 1.8, amp = thick * 0.25;
    QPainterPath wave;
    wave.moveTo(at(2, 0));
    for (qreal s = 2; s <= length - 2; s += 1)
        wave.lineTo(at(s, amp * std::sin(s / step * 2 * pi)));
    p.setPen(QPen(gold(), 0.9));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);
    p.setPen(Qt::NoPen);
    p.setBrush(goldLight());
    const qreal dot = std::max(0.8, thick * 0.07);
    for (int i = 0; (i + 0.25) * step / 2 < length; ++i) {
        // Dots come every half wave, at the crests and troughs, but on the other side of the line.
        // With waves of 36 they fall at 9, 27, 45; the test below drops one that would come within
        // 2 units of the end.
        const qreal s = (i + 0.5) * step / 2;
        if (s < length - 2)
            p.drawEllipse(at(s, (i % 2 ? amp : -amp) * 1.05), dot, dot);
    }
    p.restore();
}

void goldText(QPainter &p, const QRectF &r, const QString &s, const QFont &font, qreal outline)
{
    QPainterPath path;
    path.addText(0, 0, font, s);
    const QRectF b = path.boundingRect();
    // Centres the ink itself, not the font's line box, so marks above or tails below the letters
    // shift the text. It is not shrunk to fit r.
    path.translate(r.center() - b.center());
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path.translated(outline * 1.2, outline * 1.5), QColor(0, 0, 0, 130));
    // The stroke straddles the outline, and the gold fill painted next covers its inner half. What
    // remains is a dark rim as wide as outline.
    p.strokePath(path,
                 QPen(QColor(0x3a, 0x26, 0x08), outline * 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.fillPath(path, goldBrush(path.boundingRect()));
    p.restore();
}

// The direction sets the base order for text that mixes right-to-left and left-to-right runs;
// centring is the same for both.
void text(QPainter &p, const QRectF &r, const QString &s, const QFont &font, const QColor &colour,
          Qt::LayoutDirection direction)
{
    p.save();
    p.setFont(font);
    p.setPen(colour);
    p.setLayoutDirection(direction);
    p.drawText(r, Qt::AlignCenter, s);
    p.restore();
}

void cartouche(QPainter &p, const QRectF &r, const QString &label, qreal pixelSize)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = r.adjusted(0.75, 0.75, -0.75, -0.75);
    // Length of the pointed ends. A 200 by 40 box gets 16.8 from its height; in a 60 by 40 box the
    // width limits it to 7.8, so the straight middle survives.
    const qreal e = std::min(box.height() * 0.42, box.width() * 0.13), cy = box.center().y();
    auto shape = [&](const QRectF &b) {
        QPainterPath path;
        // Scales the ends with the height, so the inner line keeps the outer one's form: 34 high
        // inside 40 turns 16.8 into about 14.3.
        const qreal ee = e * b.height() / box.height();
        path.moveTo(b.left(), cy);
        path.cubicTo(b.left() + ee * 0.5, cy, b.left() + ee * 0.55, b.top(), b.left() + ee, b.top());
        path.lineTo(b.right() - ee, b.top());
        path.cubicTo(b.right() - ee * 0.55, b.top(), b.right() - ee * 0.5, cy, b.right(), cy);
        path.cubicTo(b.right() - ee * 0.5, cy, b.right() - ee * 0.55, b.bottom(), b.right() - ee, b.bottom());
        path.lineTo(b.left() + ee, b.bottom());
        path.cubicTo(b.left() + ee * 0.55, b.bottom(), b.left() + ee * 0.5, cy, b.left(), cy);
        path.closeSubpath();
        return path;
    };
    const QPainterPath outer = shape(box);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, QColor(0x2c, 0x4a, 0xa0));
    g.setColorAt(0.5, lapis());
    g.setColorAt(1, lapisDeep());
    p.fillPath(outer, g);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(goldBrush(box), 1.5));
    p.drawPath(outer);
    const qreal inset = std::min(3.0, box.height() * 0.1);
    p.setPen(QPen(gold(), 0.7));
    p.drawPath(shape(box.adjusted(inset * 2, inset, -inset * 2, -inset)));
    p.setPen(Qt::NoPen);
    p.setBrush(goldLight());
    p.drawEllipse(QPointF(box.left() + inset * 2.2, cy), 1.1, 1.1);
    p.drawEllipse(QPointF(box.right() - inset * 2.2, cy), 1.1, 1.1);
    // An empty label gives the bare ornament. This early return needs its own restore() to match
    // the save() above.
    if (label.isEmpty()) {
        p.restore();
        return;
    }
    QRectF labelBox = box;
    // The dark copy goes first and slightly down to the right, as the shadow of the label.
    labelBox.translate(0.8, 1.0);
    text(p, labelBox, label, amiri(pixelSize, true), QColor(0, 0, 0, 150));
    text(p, box, label, amiri(pixelSize, true), goldLight());
    p.restore();
}

void glyphButton(QPainter &p, const QRectF &r, Glyph glyph)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = r.adjusted(1.5, 1.5, -1.5, -1.5);
    QLinearGradient g(box.topLeft(), box.bottomLeft());
    g.setColorAt(0, QColor(0x2c, 0x4a, 0xa0));
    g.setColorAt(1, lapisDeep());
    p.setBrush(g);
    p.setPen(QPen(goldBrush(box), 1.3));
    p.drawRoundedRect(box, 4, 4);
    p.setPen(QPen(goldLight(), 2, Qt::SolidLine, Qt::RoundCap));
    const qreal s = std::min(box.width(), box.height()) * 0.22;
    const QPointF c = box.center();
    if (glyph == Glyph::Close) {
        p.drawLine(c + QPointF(-s, -s), c + QPointF(s, s));
        p.drawLine(c + QPointF(-s, s), c + QPointF(s, -s));
    } else if (glyph == Glyph::Corners) {
        const qreal w = box.width() * 0.28, h = box.height() * 0.26, arm = std::min(w, h) * 0.55;
        for (const QPointF &corner : {QPointF(-w, -h), QPointF(w, -h), QPointF(-w, h), QPointF(w, h)}) {
            const QPointF at = c + corner;
            // Arms run from each corner back towards the centre, so the four brackets face
            // inwards.
            const qreal dx = corner.x() > 0 ? -arm : arm, dy = corner.y() > 0 ? -arm : arm;
            p.drawPolyline(QPolygonF{at + QPointF(dx, 0), at, at + QPointF(0, dy)});
        }
    } else {
        // Any glyph other than the two above gets a single bar below the middle.
        p.drawLine(c + QPointF(-s * 1.1, s * 0.6), c + QPointF(s * 1.1, s * 0.6));
    }
    p.restore();
}

// r is the control's own area, and the frame grows outwards from it. The paper fill covers r, so
// the control's content has to be painted after this call.
void controlFrame(QPainter &p, const QRectF &r, qreal margin)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const qreal m = margin;
    p.fillRect(r.adjusted(-m - 0.5, -m - 0.5, m + 0.5, m + 0.5), lapisDeep());
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(goldBrush(r.adjusted(-6, -6, 6, 6)), m > 3.5 ? 2.0 : 1.5));
    p.drawRect(r.adjusted(-m, -m, m, m));
    p.setPen(QPen(goldDark(), 1));
    p.drawRect(r.adjusted(-1.5, -1.5, 1.5, 1.5));
    p.fillRect(r.adjusted(-1, -1, 1, 1), paper());
    // Lozenges at the frame's corners.
    p.setPen(QPen(goldDark(), 0.6));
    p.setBrush(goldBrush(r));
    const QRectF f = r.adjusted(-m, -m, m, m);
    // The lozenges stick out 4 units past the frame, so a margin of 5 takes a little over 9 units
    // of room around r.
    for (const QPointF &c : {f.topLeft(), f.topRight(), f.bottomLeft(), f.bottomRight()})
        p.drawPolygon(
            QPolygonF{c + QPointF(0, -4), c + QPointF(4, 0), c + QPointF(0, 4), c + QPointF(-4, 0)});
    p.restore();
}

} // namespace skins
