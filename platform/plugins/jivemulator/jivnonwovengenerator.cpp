/*
 * Computes one square grey tile of cloudy noise and bonding dots, then repeats it in both
 * directions to fill requested stretches of web. The setters only mark the tile stale when a value
 * really changes; the next fill() or tile() call rebuilds it through makeTile(). Pixels therefore
 * depend on position modulo tileSide and on the settings, not on the order in which lines are
 * asked for.
 */
#include "platform/plugins/jivemulator/jivnonwovengenerator.h"

#include <QRandomGenerator>
#include <cmath>
#include <cstring>
#include <vector>

namespace {
// Lattice noise with smooth (cosine) interpolation, periodic over the tile so that the
// repeated tile shows no seams.
class LatticeNoise
{
public:
    LatticeNoise(int cells, QRandomGenerator& random) : _cells(cells), _values(std::size_t(cells) * std::size_t(cells))
    {
        for (double& v : _values)
            v = random.generateDouble() * 2.0 - 1.0;
    }

    double at(double x, double y) const
    {
        const int x0 = int(std::floor(x));
        const int y0 = int(std::floor(y));
        const double fx = smooth(x - x0);
        const double fy = smooth(y - y0);
        const double top = value(x0, y0) * (1 - fx) + value(x0 + 1, y0) * fx;
        const double bottom = value(x0, y0 + 1) * (1 - fx) + value(x0 + 1, y0 + 1) * fx;
        return top * (1 - fy) + bottom * fy;
    }

private:
    // Maps 0..1 to 0..1 with zero slope at both ends, so neighbouring cells join without a visible
    // crease.
    static double smooth(double t) { return (1.0 - std::cos(t * M_PI)) / 2.0; }
    double value(int x, int y) const
    {
        // The remainder keeps the sign of x in C++, hence the second step: with 16 cells, 16 wraps
        // to 0 and -1 to 15.
        const int cx = ((x % _cells) + _cells) % _cells;
        const int cy = ((y % _cells) + _cells) % _cells;
        return _values[std::size_t(cy) * std::size_t(_cells) + std::size_t(cx)];
    }

    int _cells;
    std::vector<double> _values;
};

double amplitude(JivNonWovenGenerator::ProductQuality quality)
{
    switch (quality) {
    case JivNonWovenGenerator::LowQuality:
        return 36.0;
    case JivNonWovenGenerator::HighQuality:
        return 10.0;
    case JivNonWovenGenerator::MediumQuality:
        break;
    }
    return 22.0;
}
} // namespace

JivNonWovenGenerator::JivNonWovenGenerator() = default;

JivNonWovenGenerator::~JivNonWovenGenerator() = default;

const JivMetaObject* JivNonWovenGenerator::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivNonWovenGenerator", 0, true};
    return &meta;
}

void JivNonWovenGenerator::setBondingPatternSize(int pixels)
{
    if (pixels != _bondingPatternSize)
        _valid = false;
    _bondingPatternSize = pixels;
}

void JivNonWovenGenerator::setProductQuality(ProductQuality quality)
{
    // Replaced before the comparison, so a bad value arriving while the quality is already medium
    // keeps the tile.
    if (quality < LowQuality || quality > HighQuality)
        quality = MediumQuality;
    if (quality != _productQuality)
        _valid = false;
    _productQuality = quality;
}

const JivMatrix<uchar>& JivNonWovenGenerator::tile()
{
    if (!_valid)
        makeTile();
    return _tile;
}

void JivNonWovenGenerator::makeTile()
{
    QRandomGenerator random(0x6e6f6e77u);
    // Both lattices draw from the same generator, so swapping these two lines would change the
    // web.
    const LatticeNoise coarse(16, random);
    const LatticeNoise fine(64, random);
    const double a = amplitude(_productQuality);
    const int period = _bondingPatternSize;
    _tile = JivMatrix<uchar>(tileSide, tileSide, Jiv::Uninitialized);
    for (int r = 0; r < tileSide; ++r) {
        uchar* row = _tile.row(r);
        for (int c = 0; c < tileSide; ++c) {
            const double u = double(c) / tileSide;
            const double v = double(r) / tileSide;
            // Coarse cells span 512 / 16 = 32 pixels, fine ones 8.
            double value = meanLevel + a * coarse.at(u * 16, v * 16) + a * 0.35 * fine.at(u * 64, v * 64);
            if (period >= 2) {
                // Staggered lattice: every other dot row is shifted by half a period.
                const int dotRow = r / period;
                // With period 6, dots centre on columns 3, 9, 15 in even dot rows and on 0, 6, 12
                // in odd ones.
                const int shift = (dotRow % 2) * (period / 2);
                const int dr = r % period;
                const int dc = ((c + shift) % period);
                if (dr == period / 2 && dc == period / 2)
                    value -= 18.0;
                else if ((dr == period / 2 && std::abs(dc - period / 2) == 1) || (dc == period / 2 && std::abs(dr - period / 2) == 1))
                    value -= 8.0;
            }
            // At low quality the noise adds at most 36 x 1.35 = 48.6, so values stay within about
            // 83 to 199; the clamp matters if the constants grow.
            row[c] = uchar(std::clamp(int(std::lround(value)), 0, 255));
        }
    }
    _valid = true;
}

void JivNonWovenGenerator::fill(JivMatrix<uchar>& rows, qint64 firstLine, int firstColumn)
{
    const JivMatrix<uchar>& t = tile();
    const int columns = rows.columns();
    const int startColumn = ((firstColumn % tileSide) + tileSide) % tileSide;
    for (int r = 0; r < rows.rows(); ++r) {
        const qint64 line = firstLine + r;
        // Reduced in 64 bits before narrowing to int, so line numbers beyond the int range still
        // find their row; line -1 gives row 511.
        const uchar* source = t.constRow(int(((line % tileSide) + tileSide) % tileSide));
        uchar* target = rows.row(r);
        int c = 0;
        int s = startColumn;
        while (c < columns) {
            // Copies up to the tile's right edge, then restarts at its column 0: 1000 columns from
            // column 500 take runs of 12, 512 and 476.
            const int run = qMin(tileSide - s, columns - c);
            std::memcpy(target + c, source + s, std::size_t(run));
            c += run;
            s = 0;
        }
    }
}
