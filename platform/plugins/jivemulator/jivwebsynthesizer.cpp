/*
 * Produces the web line by line. step() is the one place that moves the edges and starts defects,
 * and render() and skip() both call it once per line, so the random sequence advances alike
 * whether or not a line is drawn. render() lays down the texture for the whole frame first, then
 * blends defects, paints the edges and applies brightness and noise to each line. The noise comes
 * from a table with its own generator, which keeps rendering out of the web's random sequence.
 */
#include "platform/plugins/jivemulator/jivwebsynthesizer.h"

#include "platform/plugins/jivemulator/jivtexturegenerator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr int noisePeriod = 8192;
constexpr double noiseSigma = 1.5;
constexpr uchar flatGrey = 128;

quint64 mix(quint64 x)
{
    // splitmix64's finaliser: a well-spread hash of the seed and the line.
    x += 0x9e3779b97f4a7c15ull;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
    return x ^ (x >> 31);
}
} // namespace

JivWebSynthesizer::JivWebSynthesizer()
{
    makeLut();
    reset(0);
}

JivWebSynthesizer::~JivWebSynthesizer() = default;

void JivWebSynthesizer::reset(quint64 seed)
{
    _seed = seed;
    _random.seed(seed);
    _line = 0;
    _leftInset = _leftTarget = _settings.leftEdgeLimit / 2.0;
    _rightInset = _rightTarget = _settings.rightEdgeLimit / 2.0;
    _active.clear();
    _history.clear();
    makeNoise(seed);
}

void JivWebSynthesizer::setSettings(const Settings& settings)
{
    const bool lighting = settings.brightness != _settings.brightness;
    _settings = settings;
    _settings.webWidth = qMax(1, _settings.webWidth);
    _settings.leftEdgeLimit = qMax(0, _settings.leftEdgeLimit);
    _settings.rightEdgeLimit = qMax(0, _settings.rightEdgeLimit);
    if (lighting)
        makeLut();
    // The table only grows. Made again from the same seed, the longer one begins with the same
    // values, so widening the web leaves the noise of the existing columns as it was.
    if (qint64(_noise.size()) < noiseLength())
        makeNoise(_seed);
}

void JivWebSynthesizer::setPictures(const QList<JivDefectPicture>& pictures)
{
    _pictures = pictures;
    // Active defects refer to pictures by index, so they must go when the list is replaced; an old
    // index could point past the new list or at another picture.
    _active.clear();
}

double JivWebSynthesizer::uniform()
{
    // The upper 53 bits, as many as a double holds exactly, times 2^-53: the result is at least 0
    // and below 1.
    return double(_random() >> 11) * (1.0 / 9007199254740992.0);
}

void JivWebSynthesizer::makeNoise(quint64 seed)
{
    // Box-Muller over a generator of its own, so the web's draws stay untouched.
    std::mt19937_64 random(mix(seed ^ 0x6e6f697365ull));
    // The added half keeps the draw above 0, where the logarithm below would be infinite.
    const auto draw = [&random] { return (double(random() >> 11) + 0.5) * (1.0 / 9007199254740992.0); };
    _noise.resize(std::size_t(noiseLength()));
    for (qint8& n : _noise) {
        const double g = std::sqrt(-2.0 * std::log(draw())) * std::cos(2.0 * M_PI * draw());
        n = qint8(std::clamp(std::lround(g * noiseSigma), -127L, 127L));
    }
}

// Room for the largest offset plus a whole web line: at width 2048 the last index read is 8191 +
// 2047 = 10238, within the 10240 entries.
qint64 JivWebSynthesizer::noiseLength() const
{
    // In 64 bits: a web of the largest int is still a length, not a negative size.
    return qint64(noisePeriod) + qMax(1, _settings.webWidth);
}

// Entries are left unclamped, so they can exceed 255: at brightness 1.2, grey 250 becomes 300.
// render() clamps after adding the noise, so a clearly overexposed area stays at 255 instead of
// showing noise.
void JivWebSynthesizer::makeLut()
{
    for (int v = 0; v < 256; ++v)
        _lut[v] = int(std::lround(v * _settings.brightness));
}

int JivWebSynthesizer::leftEdge() const
{
    return int(std::lround(_leftInset));
}

int JivWebSynthesizer::rightEdge() const
{
    return _settings.webWidth - 1 - int(std::lround(_rightInset));
}

void JivWebSynthesizer::step()
{
    if (_line % targetInterval == 0) {
        _leftTarget = uniform() * _settings.leftEdgeLimit;
        _rightTarget = uniform() * _settings.rightEdgeLimit;
    }
    // The clamp stops an edge from overshooting its target. At the default elasticity of 0.01, k
    // is 0.0005, so an edge covers about 64 % of the distance to its target in the 2048 lines
    // before the next one is drawn.
    const double k = std::clamp(_settings.edgeElasticity / 20.0, 0.0, 1.0);
    _leftInset += (_leftTarget - _leftInset) * k;
    _rightInset += (_rightTarget - _rightInset) * k;

    // The draw comes before the test for pictures on purpose: it is used up on each line even when
    // the list is empty. Swapping the two conditions would make later edge targets depend on
    // whether pictures are loaded.
    if (uniform() < _settings.defectProbability && !_pictures.isEmpty()) {
        const int index = std::min(int(uniform() * _pictures.size()), int(_pictures.size()) - 1);
        const double where = uniform();
        const JivDefectPicture& picture = _pictures.at(index);
        // Both bounds are inclusive start columns. With edges at 0 and 2047 and a picture 100
        // wide, first is 19 and last is 1929; the picture then ends at column 2028, as far from
        // its edge as column 19 is from the other.
        const int first = leftEdge() + borderWidth + defectEdgeDistance;
        const int last = rightEdge() - borderWidth - defectEdgeDistance - picture.width() + 1;
        // A picture wider than the material starts at its first column and is cut off
        // by the far edge.
        const int column = last >= first ? first + std::min(int(where * (last - first + 1)), last - first) : first;
        _active.push_back(Active{_line, column, index});
        _history.push_back(PlacedDefect{_line, column, index, picture.width(), picture.height()});
        if (int(_history.size()) > historySize)
            _history.pop_front();
    }
}

void JivWebSynthesizer::composite(uchar* row, qint64 line, int firstColumn, int columns) const
{
    for (const Active& a : _active) {
        const JivDefectPicture& picture = _pictures.at(a.picture);
        const qint64 r = line - a.line;
        if (r < 0 || r >= picture.height())
            continue;
        // Clips the picture to the columns of the frame, in web coordinates; if they do not
        // overlap, from is not below to and the loop does nothing.
        const int from = qMax(a.column, firstColumn);
        const int to = qMin(a.column + picture.width(), firstColumn + columns);
        const uchar* grey = picture.grey.constRow(int(r));
        const uchar* alpha = picture.alpha.constRow(int(r));
        for (int c = from; c < to; ++c) {
            const int p = c - a.column;
            const int al = alpha[p];
            uchar& t = row[c - firstColumn];
            // Integer blend, with 127 added to round to nearest: material 100 under grey 200 at
            // alpha 128 gives (12700 + 25600 + 127) / 255 = 150.
            t = uchar((t * (255 - al) + grey[p] * al + 127) / 255);
        }
    }
}

void JivWebSynthesizer::render(JivMatrix<uchar>& frame, int firstColumn, JivTextureGenerator* texture)
{
    const int rows = frame.rows();
    const int columns = frame.columns();
    if (texture) {
        texture->fill(frame, _line, firstColumn);
    } else {
        for (int r = 0; r < rows; ++r)
            std::memset(frame.row(r), flatGrey, std::size_t(columns));
    }
    const int background = _settings.background;
    const int border = _settings.border;
    for (int r = 0; r < rows; ++r) {
        const qint64 line = _line;
        // Must precede composite() and the edge columns below: a defect started by this step shows
        // its first row on this same line, and the edges are those of this line.
        step();
        uchar* row = frame.row(r);
        composite(row, line, firstColumn, columns);

        // Edges in frame columns; they may lie outside the frame. Background and border are
        // painted over the blended row, which is what cuts off a defect that reaches past the
        // material.
        const int left = leftEdge() - firstColumn;
        const int right = rightEdge() - firstColumn;
        const quint64 hash = mix(_seed * 0x100000001b3ull ^ quint64(line));
        // The offset depends on the seed and the line number alone, and the first column is added
        // to it, so a web pixel gets the same noise however the frames are cut.
        const qint8* noise = _noise.data() + (hash % noisePeriod) + qMax(0, firstColumn);
        for (int c = 0; c < columns; ++c) {
            int v;
            if (c < left || c > right)
                v = background;
            else if (c < left + borderWidth || c > right - borderWidth)
                v = border;
            else
                v = row[c];
            row[c] = uchar(std::clamp(_lut[v] + noise[c], 0, 255));
        }
        ++_line;
    }
    _active.erase(std::remove_if(_active.begin(), _active.end(),
                                 [this](const Active& a) { return a.line + _pictures.at(a.picture).height() <= _line; }),
                  _active.end());
}

// Defects started on skipped lines are kept while they still reach the current line, so the next
// frame can begin in the middle of one.
void JivWebSynthesizer::skip(int lines)
{
    for (int i = 0; i < lines; ++i) {
        step();
        ++_line;
    }
    _active.erase(std::remove_if(_active.begin(), _active.end(),
                                 [this](const Active& a) { return a.line + _pictures.at(a.picture).height() <= _line; }),
                  _active.end());
}
