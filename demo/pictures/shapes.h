// The drawing of the demonstration's defect pictures: coverage (how much of a pixel
// the defect covers, 0 to 1) computed from simple geometry, then turned into a palette
// picture of one colour (plastic film) or into grey and alpha planes (gypsum board and
// non-woven fabric).
#ifndef SHAPES_H
#define SHAPES_H

#include <QImage>
#include <QPointF>
#include <QRgb>
#include <QSize>
#include <vector>

// Coverage of one defect on a canvas.
class Shape
{
public:
    // An ellipse of radii rx, ry whose outline waves by wobble (a fraction of the radius)
    // with lobes waves, blurred over softness pixels.
    static Shape blob(double rx, double ry, double wobble, int lobes, double phase, double softness);
    // A line from a to b of half width halfWidth, bowed sideways by bend pixels; on a
    // canvas of its own size, or of canvas (the points then being canvas coordinates).
    static Shape line(QPointF a, QPointF b, double halfWidth, double bend, QSize canvas = QSize());

    QSize size() const { return _size; }
    double at(int x, int y) const { return _coverage[std::size_t(y) * std::size_t(_size.width()) + std::size_t(x)]; }
    // Pads the canvas evenly to at least this size.
    void setMinimumSize(QSize size);
    // A palette picture: transparent and 15 steps of opacity of one colour.
    QImage paletteImage(QRgb colour) const;

private:
    QSize _size;
    std::vector<double> _coverage;
};

// Grey value and alpha planes of a defect (both Format_Grayscale8).
struct GreyShape
{
    QImage grey;
    QImage alpha;

    static GreyShape spot(QSize size, int value, double phase);
    static GreyShape hole(QSize size, int inside, int rim);
    static GreyShape fold(QSize size, int dark, int light);
    static GreyShape patch(QSize size, int value, quint32 seed);
    static GreyShape crack(QSize size, int value, quint32 seed);
    static GreyShape bump(QSize size, int light, int dark);
    static GreyShape filament(QSize size, int value, quint32 seed);
};

#endif // SHAPES_H
