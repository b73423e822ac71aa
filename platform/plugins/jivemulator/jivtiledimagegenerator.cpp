/*
 * Repeats one grey picture over the web in both directions. Setting a file name only marks the
 * tile as stale; the next call of tile(), which fill() makes first, reads the picture and keeps it
 * until the name changes.
 */
#include "platform/plugins/jivemulator/jivtiledimagegenerator.h"

#include "platform/core/jivimageconversion.h"
#include "platform/core/jivlog.h"

#include <QImage>
#include <cstring>

namespace {
constexpr uchar flatGrey = 128;
} // namespace

JivTiledImageGenerator::JivTiledImageGenerator() = default;

JivTiledImageGenerator::~JivTiledImageGenerator() = default;

const JivMetaObject* JivTiledImageGenerator::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivTiledImageGenerator", 0, true};
    return &meta;
}

void JivTiledImageGenerator::setTileFileName(const QString& fileName)
{
    if (fileName == _tileFileName && _loaded)
        return;
    _tileFileName = fileName;
    _loaded = false;
}

const JivMatrix<uchar>& JivTiledImageGenerator::tile()
{
    if (_loaded)
        return _tile;
    // Set before the read, so a file that fails is not read and warned about again on each fill.
    _loaded = true;
    QImage image(_tileFileName);
    if (image.isNull()) {
        jivLog("Jiv", QtWarningMsg, "Cannot read the texture tile \"%s\".", qPrintable(_tileFileName));
        _tile = JivMatrix<uchar>(1, 1, {flatGrey});
        return _tile;
    }
    Jiv::convertToGray(image);
    _tile = JivMatrix<uchar>(image.height(), image.width(), Jiv::Uninitialized);
    // Copied row by row because QImage pads its scan lines to 4 bytes: a grey row 5 pixels wide
    // takes 8.
    for (int r = 0; r < image.height(); ++r)
        std::memcpy(_tile.row(r), image.constScanLine(r), std::size_t(image.width()));
    return _tile;
}

void JivTiledImageGenerator::fill(JivMatrix<uchar>& rows, qint64 firstLine, int firstColumn)
{
    const JivMatrix<uchar>& t = tile();
    const int height = t.rows();
    const int width = t.columns();
    const int columns = rows.columns();
    // C++ remainders keep the sign of the dividend, so the width is added back: with width 100,
    // column -1 gives -1, then 99.
    const int startColumn = int(((firstColumn % width) + width) % width);
    for (int r = 0; r < rows.rows(); ++r) {
        const qint64 line = firstLine + r;
        const uchar* source = t.constRow(int(((line % height) + height) % height));
        uchar* target = rows.row(r);
        // Whole runs of the tile row, so a wide frame costs a few copies per line.
        int c = 0;
        int s = startColumn;
        while (c < columns) {
            // With a tile width of 300, a start at 250 and 1000 columns, the runs are 50, 300,
            // 300, 300 and 50.
            const int run = qMin(width - s, columns - c);
            std::memcpy(target + c, source + s, std::size_t(run));
            c += run;
            s = 0;
        }
    }
}
