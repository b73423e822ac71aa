/*
 * Follows separate sheets through a stream of images, bracketing each with start and end messages
 * and trimming its images to the part the sheet covers. For each image process() picks the pixel
 * type and analyze() runs findEdge() first, then the state machine on the edge state it left. The
 * product state reached by the previous image decides which edge is searched next, so the two
 * states depend on each other from image to image. The region cut by the search travels in the
 * observation itself, and _showsSheet tells emitImage() whether anything worth passing on remains.
 */
#include "base/tarnsheetdetector.h"
#include "base/tarnsettingcheck.h"

#include "platform/image/jivedgesearch.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"
#include "platform/core/jivvariantconversions.h"
#include "base/tarnbaselog.h"
#include "base/tarnedgedetectorvalues.h"
#include "core/observation/tarnendedgeobservation.h"
#include "core/tarnproductid.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using TarnEdgeDetectorValues::clampToInt;
using TarnEdgeDetectorValues::truncatedMagnitude;

// These indices follow the order in which the constructor adds the output sockets; a change to one
// needs the same change to the other.
enum { IndexOutput = 0, ImageOutput = 1, EndEdgeOutput = 2, ProductIdOutput = 3 };

// A level edge: the ROI is moved, not masked.
constexpr double levelSlope = 0.001;
constexpr double fittingThreshold = 8.0;

// A finite double truncated toward zero, limited to the int range.
qint64 truncated(double value)
{
    // Clamping comes before the cast because converting a double outside the integer's range is
    // undefined. Both limits, -2147483648 and 2147483647, are exact in a double. The value must
    // not be NaN, which clamping would let through.
    constexpr double limit = double(std::numeric_limits<int>::max());
    return qint64(std::clamp(value, -limit - 1.0, limit));
}

} // namespace

TarnSheetDetector::TarnSheetDetector(QObject* parent)
    : JivDefaultOperation(parent)
    , _edgePoints(0, 2)
{
    // The settings are plain members that every pass reads: changes by name wait for the
    // pass to end.
    setSettingsGuardedByProcessLock(true);
    addSocket(new JivInputSocket(QStringLiteral("image")));
    addSocket(new JivOutputSocket(QStringLiteral("index")));
    addSocket(new JivOutputSocket(QStringLiteral("image")));
    addSocket(new JivOutputSocket(QStringLiteral("end edge")));
    // Last, so that the three outputs above keep their indices.
    addSocket(new JivOutputSocket(QStringLiteral("product id")));
    _lineFitter.setFittingThreshold(fittingThreshold);
}

TarnSheetDetector::~TarnSheetDetector() = default;

JIV_DEFINE_META_OBJECT(TarnSheetDetector, "TarnSheetDetector", 0)

QVariantList TarnSheetDetector::positions() const
{
    return Jiv::collectionToVariants(_positions);
}

void TarnSheetDetector::setPositions(const QVariantList& positions)
{
    // The points of the last search belong to the old columns, so they are dropped, and room is
    // reserved for one point per new column.
    _positions = Jiv::variantsToVector<int>(positions);
    _edgePoints = JivMatrix<double>(0, 2);
    _edgePoints.reserve(int(_positions.size()));
}

Tarn::ProductBrightness TarnSheetDetector::productBrightness() const
{
    return _brighter ? Tarn::BrighterThanBackground : Tarn::DarkerThanBackground;
}

void TarnSheetDetector::setProductBrightness(Tarn::ProductBrightness brightness)
{
    _brighter = brightness == Tarn::BrighterThanBackground;
}

void TarnSheetDetector::setThreshold(double threshold)
{
    // A refused value leaves the old threshold in place. The sign and the fraction are lost: -12.7
    // is kept as 12.
    if (TarnSettingCheck::intMagnitude(this, "threshold", threshold))
        _threshold = truncatedMagnitude(threshold);
}

void TarnSheetDetector::check(bool reset)
{
    JivDefaultOperation::check(reset);
    // Only the numbering restarts: an open sheet stays open across a stop.
    if (reset)
        _sheetCount = 0;
}

void TarnSheetDetector::process()
{
    JivInputSocket* input = inputAt(0);
    const JivVariant object = input->firstObject();
    if (object.type() != Tarn::ImageObservation)
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(input), QString());

    TarnImageObservation observation = object.value<TarnImageObservation>();
    const JivVariant image = observation.image();
    switch (image.type()) {
    case JivVariant::UCharMatrix:
        analyze(observation, image.value<JivMatrix<unsigned char>>());
        break;
    case JivVariant::IntMatrix:
        analyze(observation, image.value<JivMatrix<int>>());
        break;
    default:
        throw JivExecutionException(tr("Unrecognized image type (0x%1) in observation.").arg(image.type(), 0, 16),
                                    QString());
    }
}

bool TarnSheetDetector::searchesTrailingEdge() const
{
    // The first image of a sheet already moves the state to LeadingEdgeSeen, yet the leading edge
    // is still followed there until it has left the region; only then does the search turn to the
    // trailing edge.
    return _productState == InsideSheet || _productState == TrailingEdgeSeen;
}

template<class T>
void TarnSheetDetector::analyze(TarnImageObservation& observation, const JivMatrix<T>& image)
{
    const int rows = image.rows();
    const int columns = image.columns();
    if (rows != _profileRows) {
        // A tenth of the height, kept within 5 to 100 rows: 480 rows give 48, 30 give 5 and 2000
        // give 100.
        _bandRows = std::clamp(rows / 10, 5, 100);
        _profileRows = rows;
        _columnProfile.assign(size_t(rows) + 1, 0);
        // Runs only when the height changes, so a short list set later stays in use until then.
        // With 1000 columns the defaults are 250, 300 and so on up to 700.
        if (_positions.size() < 4) {
            const int quarter = columns / 4;
            QVariantList defaults;
            for (int k = 0; k < 10; ++k)
                defaults.append(quarter + k * (quarter / 5));
            setPositions(defaults);
        }
    }

    // Must be set before the settings test below, or an earlier image's false would make
    // emitImage() drop this one.
    _showsSheet = true;
    if (_safetyMargin > rows || _positions.isEmpty()) {
        logWarning("%s", TarnSheetDetector::tr("Sheet detector properties are incorrectly set.").toLocal8Bit().constData());
        emitImage(observation);
        return;
    }

    // The return value is not needed, since the switch reads _edgeState. The search has to come
    // before the switch, because it takes its direction from the state before this image.
    findEdge(observation, image);
    switch (_productState) {
    case WaitingForSheet:
        if (_edgeState == EdgeInRoi) {
            // The product id and the group must exist before the first image is emitted, so this
            // call comes first.
            startProduct();
            emitImage(observation);
            _productState = LeadingEdgeSeen;
        }
        break;
    case LeadingEdgeSeen:
        emitImage(observation);
        // An edge below the region does not count as gone, so the state holds until the edge is
        // lost or has passed the top.
        if (_edgeState == NoEdgeFound || _edgeState == EdgeAboveRoi)
            _productState = InsideSheet;
        break;
    case InsideSheet:
        emitImage(observation);
        if (_edgeState == EdgeInRoi)
            _productState = TrailingEdgeSeen;
        break;
    case TrailingEdgeSeen:
        // The image that shows the edge gone closes the sheet and is not passed on itself.
        if (_edgeState == NoEdgeFound || _edgeState == EdgeAboveRoi) {
            finishProduct();
            _productState = WaitingForSheet;
        } else {
            emitImage(observation);
        }
        break;
    }
}

template<class T>
bool TarnSheetDetector::findEdge(TarnImageObservation& observation, const JivMatrix<T>& image)
{
    const JivRectangle<int> rectangle = observation.hasRoi()
                                            ? observation.roiRectangle()
                                            : JivRectangle<int>(0, 0, observation.width(), observation.length());
    // 64-bit values keep the sums and differences below from overflowing an int. The bottom b and
    // the right end e are exclusive.
    const qint64 rx = rectangle.x;
    const qint64 ry = rectangle.y;
    const qint64 rw = rectangle.width;
    const qint64 b = ry + rectangle.height;
    const qint64 e = rx + rw;

    // For a darker sheet the directions swap: its leading edge is a fall and its trailing edge a
    // rise.
    const bool trailing = searchesTrailingEdge();
    // A brighter sheet's leading edge is a rise down the column, its trailing edge a fall.
    const bool rising = trailing != _brighter;
    _edgePoints.resize(0, 2);
    for (const int x : std::as_const(_positions)) {
        if (x < 0 || x >= image.columns())
            continue;
        const int row = JivImage::findProfileEdge(image, x, _bandRows, _threshold, rising, _columnProfile);
        if (row >= 0)
            _edgePoints.appendRow({double(x), double(row)});
    }
    // Skipped columns and columns without an edge still count in the size of the list. Ten
    // positions need max(3, 4) = 4 points, eighteen need 6.
    if (_edgePoints.rows() < std::max(int(_positions.size()) / 3, 4)) {
        _edgeState = NoEdgeFound;
        return false;
    }

    const JivMatrix<double> line = _lineFitter.findBestModel(_edgePoints.convertTo<int>());
    // A usable model is one row holding intercept and slope. NaN must stop here, because
    // truncated() cannot take it.
    if (line.rows() != 1 || line.columns() != 2 || !std::isfinite(line(0, 0)) || !std::isfinite(line(0, 1))) {
        _edgeState = NoEdgeFound;
        return false;
    }
    const double slope = line(0, 1);
    // The margin lies on the sheet's side of the edge.
    const double c = line(0, 0) + (trailing ? -_safetyMargin : _safetyMargin);
    auto edgeRow = [slope, c](qint64 column) { return truncated(slope * double(column) + c); };

    // A straight line has its extremes at the ends, so these two rows bound the edge over the
    // whole region.
    const qint64 y1 = edgeRow(rx);
    const qint64 y2 = edgeRow(e);
    const qint64 lo = std::min(y1, y2);
    const qint64 hi = std::max(y1, y2);

    // The whole line lies above the region. For a leading edge the region is then all sheet and
    // stays uncut; for a trailing edge the sheet has left it. The test for an edge below mirrors
    // this.
    if (hi < ry) {
        _edgeState = EdgeAboveRoi;
        if (trailing) {
            observation.setRoi(JivMatrix<int>());
            _showsSheet = false;
        }
        return false;
    }
    if (lo > b) {
        _edgeState = EdgeBelowRoi;
        if (!trailing) {
            observation.setRoi(JivMatrix<int>());
            _showsSheet = false;
        }
        return false;
    }

    _edgeState = EdgeInRoi;
    // With a region of rows 100 to 500 and the edge at 180, a leading edge leaves top 180 and
    // height 320, a trailing edge top 100 and height 80. The mask is cleared because the rectangle
    // alone describes the cut.
    if (std::fabs(slope) < levelSlope) {
        observation.setRoiMask(JivMatrix<uchar>());
        const qint64 top = trailing ? ry : lo;
        const qint64 height = trailing ? lo - ry : b - hi;
        // Stored as computed; a height of 0 or less shows nothing of the sheet.
        observation.setRoi(int(rx), clampToInt(top), int(rw), clampToInt(height));
        _showsSheet = height > 0 && rw > 0;
        return true;
    }

    qint64 x0 = rx;
    qint64 x1 = e;
    qint64 firstRow = 0;
    qint64 endRow = 0;
    if (trailing) {
        // Column where the line crosses the region's top; on one side of it the trailing edge is
        // already above the region and no sheet is left. With ry = 100, c = 80, slope 0.1 and
        // columns 0 to 1000 it is 200, so x0 becomes 200, and the rows run from 100 up to 180,
        // exclusive. The slope cannot be zero here, as level edges have returned above.
        const qint64 xt = truncated((double(ry) - c) / slope);
        if (rx < xt && xt < e)
            (slope > 0 ? x0 : x1) = xt;
        firstRow = ry;
        endRow = std::min(hi, b);
    } else {
        // The same for a leading edge at the region's bottom: where the line lies below it, the
        // sheet has not yet come into view. A falling slope value puts those columns on the left,
        // hence the opposite choice of side.
        const qint64 xb = truncated((double(b) - c) / slope);
        if (rx < xb && xb < e)
            (slope < 0 ? x0 : x1) = xb;
        firstRow = std::max(lo, ry);
        endRow = b;
    }
    const qint64 width = x1 - x0;
    const qint64 height = endRow - firstRow;
    observation.setRoi(clampToInt(x0), clampToInt(firstRow), clampToInt(width), clampToInt(height));
    // Returns before a mask with an empty or negative size is made. The result is still true,
    // because the edge did meet the region and the state machine must see that.
    if (width <= 0 || height <= 0) {
        _showsSheet = false;
        return true;
    }

    // 255 on the sheet's side of the line: below it for a leading edge, on and above it
    // for a trailing one.
    JivMatrix<uchar> mask(int(height), int(width), Jiv::Uninitialized);
    // The mask starts uninitialized, so each byte is written. Its cell (r, k) stands for image row
    // firstRow + r and column x0 + k.
    for (int r = 0; r < mask.rows(); ++r) {
        const qint64 row = firstRow + r;
        uchar* out = mask.row(r);
        for (int k = 0; k < mask.columns(); ++k) {
            const qint64 edge = edgeRow(x0 + k);
            out[k] = (trailing ? edge >= row : edge < row) ? 255 : 0;
        }
    }
    observation.setRoiMask(mask);
    return true;
}

void TarnSheetDetector::startProduct()
{
    // Emitted before the count goes up, so the first sheet after a reset has number 0.
    emitObject(JivVariant(_sheetCount), IndexOutput);
    _currentProductId = Tarn::createProductId();
    // The sheet's identity for the product classifier and the writer; the sheet number
    // on "index" is no product id.
    emitObject(JivVariant(qint64(_currentProductId)), ProductIdOutput);
    startMany(ImageOutput, ImageOutput);
    TarnEndEdgeObservation start(TarnEndEdgeObservation::StartEdge);
    start.setProductId(_currentProductId);
    emitObject(JivVariant::fromValue(start, Tarn::EndEdgeObservation), EndEdgeOutput);
    ++_sheetCount;
}

void TarnSheetDetector::finishProduct()
{
    TarnEndEdgeObservation end(TarnEndEdgeObservation::EndEdge);
    // The end edge needs the id of the open sheet, so the id is made invalid only after it and the
    // end of the group have gone out.
    end.setProductId(_currentProductId);
    emitObject(JivVariant::fromValue(end, Tarn::EndEdgeObservation), EndEdgeOutput);
    endMany(ImageOutput, ImageOutput);
    _currentProductId = Tarn::invalidProductId;
}

void TarnSheetDetector::emitImage(TarnImageObservation& observation)
{
    // An image that shows no part of the sheet would be inspected as a whole frame
    // downstream: background and overlap, false defects.
    if (!_showsSheet)
        return;
    // Replaces whatever product id the observation carried, also with the invalid one when no
    // sheet is open.
    observation.setProductId(_currentProductId);
    emitObject(JivVariant::fromValue(observation, Tarn::ImageObservation), ImageOutput);
}

// findEdge() is public but defined here, so other source files can link only against the pixel
// types instantiated below. A new type also needs a case in process().
template bool TarnSheetDetector::findEdge<unsigned char>(TarnImageObservation&, const JivMatrix<unsigned char>&);
template bool TarnSheetDetector::findEdge<int>(TarnImageObservation&, const JivMatrix<int>&);
