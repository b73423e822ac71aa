/*
 * Draws defect pictures by measuring, for each pixel, its distance to an outline or a path and
 * turning that into a coverage from 0 to 1. Shape stores the coverage as a grid of doubles, which
 * can be enlarged with setMinimumSize() and is then exported by paletteImage() in one colour. The
 * GreyShape functions instead paint through Planes into a grey and an alpha image. The 0.5 added
 * in the coverage formulas gives a pixel exactly on the edge half coverage, which smooths the
 * outline.
 */
#include "demo/pictures/shapes.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {
constexpr double pi = 3.14159265358979323846;

double clamp01(double v)
{
    return std::clamp(v, 0.0, 1.0);
}

// Distance of p from the segment a-b.
double segmentDistance(QPointF p, QPointF a, QPointF b)
{
    const QPointF d = b - a;
    const double length2 = d.x() * d.x() + d.y() * d.y();
    // t is the position of p's projection along the segment, and clamping it makes the ends round.
    // For a = (0,0), b = (10,0) and p = (13,4), t is 1.3, becomes 1, and the distance to b is 5. A
    // segment of zero length uses t = 0, which avoids dividing by zero.
    double t = length2 > 0 ? ((p.x() - a.x()) * d.x() + (p.y() - a.y()) * d.y()) / length2 : 0.0;
    t = std::clamp(t, 0.0, 1.0);
    const QPointF q = a + d * t - p;
    return std::sqrt(q.x() * q.x() + q.y() * q.y());
}

// With fewer than two points there is no segment and the result stays 1e9, which the callers turn
// into zero coverage.
double polylineDistance(QPointF p, const std::vector<QPointF>& points)
{
    double best = 1e9;
    for (std::size_t i = 1; i < points.size(); ++i)
        best = std::min(best, segmentDistance(p, points[i - 1], points[i]));
    return best;
}

// A polyline from a to b bowed by a half sine of amplitude bend.
std::vector<QPointF> bowed(QPointF a, QPointF b, double bend, int steps = 24)
{
    const QPointF d = b - a;
    const double length = std::sqrt(d.x() * d.x() + d.y() * d.y());
    // The unit normal gives bend its direction: from (0,0) to (100,0) with bend 6 the middle point
    // is (50,6). The end points stay in place, as the sine is zero there. Equal end points have no
    // direction and get no bow.
    const QPointF normal = length > 0 ? QPointF(-d.y() / length, d.x() / length) : QPointF();
    std::vector<QPointF> points;
    for (int i = 0; i <= steps; ++i) {
        const double t = double(i) / steps;
        points.push_back(a + d * t + normal * (bend * std::sin(pi * t)));
    }
    return points;
}

// The pair of images a GreyShape is painted on. Both start at zero, so pixels that are not painted
// remain fully transparent.
struct Planes
{
    explicit Planes(QSize size) : grey(size, QImage::Format_Grayscale8), alpha(size, QImage::Format_Grayscale8)
    {
        grey.fill(0);
        alpha.fill(0);
    }
    // Lays value with coverage a over what is there (coverage adds up, grey mixes).
    void put(int x, int y, int value, double a)
    {
        // Besides saving work, this keeps total above zero for the division below.
        if (a <= 0)
            return;
        uchar& g = grey.scanLine(y)[x];
        uchar& al = alpha.scanLine(y)[x];
        const double old = al / 255.0;
        const double total = old + a * (1 - old);
        // The old grey is weighted by what still shows through. Putting 100 with a = 0.5 over an
        // opaque 200 gives 200 * 0.5 + 100 * 0.5 = 150, and the pixel stays opaque.
        g = uchar(std::lround((g * old * (1 - a) + value * a) / total));
        al = uchar(std::lround(total * 255));
    }
    GreyShape shape() const { return GreyShape{grey, alpha}; }
    QImage grey;
    QImage alpha;
};
} // namespace

// An ellipse whose edge swings in and out by the fraction wobble, lobes times around. Both radii
// must be above zero, since they are divisors.
Shape Shape::blob(double rx, double ry, double wobble, int lobes, double phase, double softness)
{
    Shape s;
    // Leaves room for the widest lobe and the soft edge. Radii of 10 without wobble and a softness
    // of 0.8 give half = 13 and a grid of 27 x 27 with the centre on a pixel.
    const int half = int(std::ceil(std::max(rx, ry) * (1 + wobble) + softness + 2));
    s._size = QSize(2 * half + 1, 2 * half + 1);
    s._coverage.assign(std::size_t(s._size.width() * s._size.height()), 0.0);
    const double scale = std::min(rx, ry);
    for (int y = 0; y < s._size.height(); ++y)
        for (int x = 0; x < s._size.width(); ++x) {
            const double dx = (x - half) / rx, dy = (y - half) / ry;
            const double rho = std::sqrt(dx * dx + dy * dy);
            const double theta = std::atan2(dy, dx);
            // theta jumps from pi to -pi on the left side; a whole number of lobes makes the sine
            // agree there, so the outline closes without a step.
            const double boundary = 1 + wobble * std::sin(lobes * theta + phase);
            const double distance = (boundary - rho) * scale;
            // scale has turned the relative distance into approximate pixels, and softness is the
            // width of the ramp from 0 to 1. The lower limit of 0.01 avoids a division by zero for
            // a hard edge.
            s._coverage[std::size_t(y * s._size.width() + x)] = clamp01(distance / std::max(softness, 0.01) + 0.5);
        }
    return s;
}

Shape Shape::line(QPointF a, QPointF b, double halfWidth, double bend, QSize canvas)
{
    Shape s;
    std::vector<QPointF> points = bowed(a, b, bend);
    // With a valid canvas the points are canvas coordinates, and what lies outside is cut off.
    // Otherwise the canvas is fitted to the bowed points, and they are shifted into it.
    if (!canvas.isValid()) {
        double left = 1e9, top = 1e9, right = -1e9, bottom = -1e9;
        for (const QPointF& p : points) {
            left = std::min(left, p.x());
            top = std::min(top, p.y());
            right = std::max(right, p.x());
            bottom = std::max(bottom, p.y());
        }
        const double margin = halfWidth + 4;
        for (QPointF& p : points)
            p -= QPointF(left - margin, top - margin);
        canvas = QSize(int(std::ceil(right - left + 2 * margin)), int(std::ceil(bottom - top + 2 * margin)));
    }
    s._size = canvas;
    s._coverage.assign(std::size_t(canvas.width() * canvas.height()), 0.0);
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            s._coverage[std::size_t(y * canvas.width() + x)] =
                clamp01(halfWidth - polylineDistance(QPointF(x, y), points) + 0.5);
    return s;
}

void Shape::setMinimumSize(QSize size)
{
    // Takes the larger value for width and height separately, so a shape that is bigger in one
    // direction is not cut.
    const QSize grown = _size.expandedTo(size);
    if (grown == _size)
        return;
    // Whole-number halves: growing from 27 to 32 puts 2 pixels on the left and 3 on the right.
    const int dx = (grown.width() - _size.width()) / 2;
    const int dy = (grown.height() - _size.height()) / 2;
    std::vector<double> coverage(std::size_t(grown.width() * grown.height()), 0.0);
    for (int y = 0; y < _size.height(); ++y)
        for (int x = 0; x < _size.width(); ++x)
            coverage[std::size_t((y + dy) * grown.width() + x + dx)] = at(x, y);
    // Size and grid are replaced together after the copy, because the width is also the row stride
    // of the grid.
    _size = grown;
    _coverage.swap(coverage);
}

QImage Shape::paletteImage(QRgb colour) const
{
    QImage image(_size, QImage::Format_Indexed8);
    QList<QRgb> table;
    // The 16 entries share the colour and differ in alpha, in steps of 17. A coverage of 0.5
    // becomes index 8 and thus alpha 136.
    for (int k = 0; k < 16; ++k)
        table.append(qRgba(qRed(colour), qGreen(colour), qBlue(colour), int(std::lround(255.0 * k / 15))));
    image.setColorTable(table);
    for (int y = 0; y < _size.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < _size.width(); ++x)
            line[x] = uchar(std::lround(at(x, y) * 15));
    }
    return image;
}

GreyShape GreyShape::spot(QSize size, int value, double phase)
{
    Planes p(size);
    // Keeps 3 pixels free on every side, so both dimensions must be above 6. A 65 x 46 picture
    // gets radii of 29.5 and 20.
    const double rx = size.width() / 2.0 - 3, ry = size.height() / 2.0 - 3;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const double dx = (x - size.width() / 2.0 + 0.5) / rx, dy = (y - size.height() / 2.0 + 0.5) / ry;
            const double rho = std::sqrt(dx * dx + dy * dy);
            // The edge varies between 0.88 and 1 of the ellipse in three lobes, which phase
            // rotates.
            const double boundary = 1 - 0.12 * (1 + std::sin(3 * std::atan2(dy, dx) + phase)) / 2;
            p.put(x, y, value, clamp01((boundary - rho) * std::min(rx, ry) / 1.5 + 0.5));
        }
    return p.shape();
}

GreyShape GreyShape::hole(QSize size, int inside, int rim)
{
    Planes p(size);
    const double r = std::min(size.width(), size.height()) / 2.0 - 6;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const double dx = x - size.width() / 2.0 + 0.5, dy = y - size.height() / 2.0 + 0.5;
            const double d = std::sqrt(dx * dx + dy * dy);
            // The rim goes first as a disc 3 pixels larger at 80 % coverage; the inside then
            // replaces it wherever its own coverage is full, leaving a ring. In the opposite order
            // the rim would cover the inside.
            p.put(x, y, rim, 0.8 * clamp01(r + 3 - d + 0.5));
            p.put(x, y, inside, clamp01(r - d + 0.5));
        }
    return p.shape();
}

GreyShape GreyShape::fold(QSize size, int dark, int light)
{
    Planes p(size);
    const double middle = size.height() / 2.0;
    // The 8 spare pixels hold the light line, which runs 4 below the dark one and reaches 2
    // further. At a height of 60 the centre moves between 8 and 52.
    const double amplitude = size.height() / 2.0 - 8;
    for (int x = 0; x < size.width(); ++x) {
        // Pictures at least 200 wide show one full wave; narrower ones show the first part of a
        // 200-pixel wave.
        const double centre = middle + amplitude * std::sin(x * 2 * pi / std::max(200, size.width()));
        for (int y = 0; y < size.height(); ++y) {
            p.put(x, y, light, 0.9 * clamp01(1.5 - std::abs(y - (centre + 4)) + 0.5));
            p.put(x, y, dark, clamp01(1.5 - std::abs(y - centre) + 0.5));
        }
    }
    return p.shape();
}

GreyShape GreyShape::patch(QSize size, int value, quint32 seed)
{
    std::mt19937 random(seed);
    // The generator yields 32-bit numbers, so dividing by 2 to the power 32 gives a fraction below
    // 1.
    const auto uniform = [&random](double low, double high) { return low + (high - low) * (random() / 4294967296.0); };
    Planes p(size);
    struct Disc { double x, y, r; };
    std::vector<Disc> discs;
    const double base = std::min(size.width(), size.height()) / 4.0;
    for (int i = 0; i < 7; ++i) {
        const double r = uniform(base * 0.5, base);
        // The position range depends on the radius just drawn, which holds the disc 3 pixels
        // inside the picture. For 300 x 160 the radii lie between 20 and 40.
        discs.push_back({uniform(r + 3, size.width() - r - 3), uniform(r + 3, size.height() - r - 3), r});
    }
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            // The largest coverage of the discs is painted once. Painting them one by one would
            // add up their soft edges where they overlap.
            double a = 0;
            for (const Disc& d : discs)
                a = std::max(a, clamp01((d.r - std::hypot(x - d.x, y - d.y)) / 2.0 + 0.5));
            p.put(x, y, value, a);
        }
    return p.shape();
}

GreyShape GreyShape::crack(QSize size, int value, quint32 seed)
{
    std::mt19937 random(seed);
    const auto uniform = [&random](double low, double high) { return low + (high - low) * (random() / 4294967296.0); };
    // A jagged path across the picture and two branches off it.
    std::vector<std::vector<QPointF>> paths(1);
    double y = size.height() / 2.0;
    // A point every 12 pixels. The width must be above 8, so that the path has a point from which
    // the branches can start.
    for (double x = 4; x < size.width() - 4; x += 12) {
        paths[0].push_back(QPointF(x, y));
        y = std::clamp(y + uniform(-9, 9), 6.0, size.height() - 6.0);
    }
    for (int b = 0; b < 2; ++b) {
        // The branches start at one and two thirds of the path: a width of 400 gives 33 points, so
        // at indexes 11 and 22.
        QPointF q = paths[0][paths[0].size() * std::size_t(b + 1) / 3];
        std::vector<QPointF> branch{q};
        for (int i = 0; i < 6; ++i) {
            q += QPointF(uniform(4, 10), uniform(-12, 12));
            q.setY(std::clamp(q.y(), 4.0, size.height() - 4.0));
            q.setX(std::min(q.x(), size.width() - 4.0));
            branch.push_back(q);
        }
        paths.push_back(branch);
    }
    Planes p(size);
    for (int yy = 0; yy < size.height(); ++yy)
        for (int x = 0; x < size.width(); ++x) {
            double d = 1e9;
            for (const auto& path : paths)
                d = std::min(d, polylineDistance(QPointF(x, yy), path));
            p.put(x, yy, value, clamp01(1.6 - d + 0.5));
        }
    return p.shape();
}

GreyShape GreyShape::bump(QSize size, int light, int dark)
{
    Planes p(size);
    const double r = std::min(size.width(), size.height()) / 2.0 - 4;
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x) {
            const double dx = x - size.width() / 2.0 + 0.5, dy = y - size.height() / 2.0 + 0.5;
            const double d = std::hypot(dx, dy);
            if (d >= r)
                continue;
            // Lit from the upper left: the slope facing the light is light, the other dark.
            const double facing = -(dx + dy) / (std::sqrt(2.0) * r);
            // Zero in the centre and at the rim, 1 at half the radius, so the bump fades out at
            // both. Halfway towards the upper left, facing is 0.5 and the alpha 0.5 * 1.6 * 1 =
            // 0.8.
            const double slope = std::sin(pi * d / r);
            p.put(x, y, facing > 0 ? light : dark, clamp01(std::abs(facing) * 1.6) * slope);
        }
    return p.shape();
}

GreyShape GreyShape::filament(QSize size, int value, quint32 seed)
{
    std::mt19937 random(seed);
    const auto uniform = [&random](double low, double high) { return low + (high - low) * (random() / 4294967296.0); };
    std::vector<QPointF> path;
    const double phase = uniform(0, 2 * pi);
    for (int i = 0; i <= 80; ++i) {
        const double t = i / 80.0;
        const double x = 8 + (size.width() - 16) * t;
        // 1.3 waves across the picture, starting at a random phase and staying 10 pixels off the
        // top and bottom. The 80 segments are short enough to look like a curve.
        const double y = size.height() / 2.0 + (size.height() / 2.0 - 10) * std::sin(2 * pi * 1.3 * t + phase);
        path.push_back(QPointF(x, y));
    }
    Planes p(size);
    // Each pixel is measured against the 80 segments, so the time grows with the picture's area
    // times the number of segments.
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            p.put(x, y, value, clamp01(1.3 - polylineDistance(QPointF(x, y), path) + 0.5));
    return p.shape();
}
