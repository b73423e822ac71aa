#include "base/tarnedgedetector.h"
#include "base/tarnsettingcheck.h"

#include "platform/image/jivedgesearch.h"
#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"
#include "base/tarnbaselog.h"
#include "base/tarnedgedetectorvalues.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

using TarnEdgeDetectorValues::clampToInt;
using TarnEdgeDetectorValues::truncatedMagnitude;

enum { ImageOutput = 0, EdgesOutput = 1 };

// A ROI matrix that names at least one rectangle of (x, y, width, height).
bool hasRectangles(const JivMatrix<int>& roi)
{
    return roi.rows() > 0 && roi.columns() >= 4;
}

} // namespace

TarnEdgeDetector::TarnEdgeDetector(QObject* parent)
    : JivDefaultOperation(parent)
    , _points(0, 2)
    , _leftLine(0, 2)
    , _rightLine(0, 2)
{
    // The settings are plain members that every pass reads: changes by name wait for the
    // pass to end.
    setSettingsGuardedByProcessLock(true);
    addSocket(new JivInputSocket(QStringLiteral("image")));
    addSocket(new JivOutputSocket(QStringLiteral("image")));
    addSocket(new JivOutputSocket(QStringLiteral("edges")));
    _points.reserve(_stepCount);
    _leftLine.reserve(1);
    _rightLine.reserve(1);
}

TarnEdgeDetector::~TarnEdgeDetector() = default;

JIV_DEFINE_META_OBJECT(TarnEdgeDetector, "TarnEdgeDetector", 0)

Tarn::ProductBrightness TarnEdgeDetector::productBrightness() const
{
    return _brighter ? Tarn::BrighterThanBackground : Tarn::DarkerThanBackground;
}

void TarnEdgeDetector::setProductBrightness(Tarn::ProductBrightness brightness)
{
    _brighter = brightness == Tarn::BrighterThanBackground;
}

void TarnEdgeDetector::setThreshold(double threshold)
{
    if (TarnSettingCheck::intMagnitude(this, "threshold", threshold))
        _threshold = truncatedMagnitude(threshold);
}

void TarnEdgeDetector::setStepCount(int count)
{
    _stepCount = std::max(count, 4);
}

void TarnEdgeDetector::process()
{
    JivInputSocket* input = inputAt(0);
    const JivVariant object = input->firstObject();
    if (object.type() != Tarn::ImageObservation)
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(input), QString());

    const TarnImageObservation received = object.value<TarnImageObservation>();
    if (!_leftEnabled && !_rightEnabled) {
        emitObject(object, ImageOutput);
        emitObject(JivVariant::fromValue(createEdgeObservation(received), Tarn::SideEdgeObservation), EdgesOutput);
        return;
    }

    // The copy shares the frame until it is changed; the received object stays as it is.
    TarnImageObservation observation(received);
    const JivVariant image = observation.image();
    switch (image.type()) {
    case JivVariant::IntMatrix:
        analyze<int>(observation);
        break;
    case JivVariant::UCharMatrix:
        analyze<unsigned char>(observation);
        break;
    default:
        throw JivExecutionException(tr("Unrecognized image type (0x%1) in observation.").arg(image.type(), 0, 16),
                                    QString());
    }
}

TarnSideEdgeObservation TarnEdgeDetector::createEdgeObservation(const TarnImageObservation& observation) const
{
    TarnSideEdgeObservation edges;
    edges.setXResolution(observation.xResolution());
    edges.setYResolution(observation.yResolution());
    edges.setImageWidth(observation.width());
    edges.setLeftSafetyMargin(_leftSafetyMargin);
    edges.setRightSafetyMargin(_rightSafetyMargin);
    // In sheet inspection the frame belongs to a sheet; its edges belong to the same one.
    edges.setProductId(observation.productId());
    // Rows wrap around as unsigned numbers; a negative ROI y counts back.
    edges.setY(observation.y() + unsigned(observation.roiRectangle().y));
    return edges;
}

void TarnEdgeDetector::prepareFrame(int width, int height)
{
    if (width == _frameWidth && height == _frameHeight && _stepCount == _preparedStepCount)
        return;
    if (_stepCount >= height)
        _stepCount = height - 1;
    _rowStep = std::max(height / (_stepCount + 1), 1);
    _frameWidth = width;
    _frameHeight = height;
    _preparedStepCount = _stepCount;
    // A window wider than the frame leaves no candidate, so the sums never need more;
    // reserving for the window itself would let one setting exhaust the memory.
    _cumulative.reserve(size_t(width) + 2 * size_t(std::clamp(_windowWidth, 0, width)) + 1);
    _points.reserve(std::max(_stepCount, 0));
}

bool TarnEdgeDetector::limitsAreWrong(int width) const
{
    // A negative window would reach outside the search segment and its sum buffer.
    return _leftMin > _leftMax || _rightMin > _rightMax || qint64(_leftMax) + _leftSafetyMargin > width
           || qint64(_rightMax) + _rightSafetyMargin > width || _windowWidth < 0;
}

void TarnEdgeDetector::emitFrame(const TarnImageObservation& observation, const TarnSideEdgeObservation& edges)
{
    emitObject(JivVariant::fromValue(observation, Tarn::ImageObservation), ImageOutput);
    emitObject(JivVariant::fromValue(edges, Tarn::SideEdgeObservation), EdgesOutput);
}

// Emits the frame with the bounds of its first ROI rectangle as the edges of the
// enabled sides.
void TarnEdgeDetector::emitBounds(TarnImageObservation& observation, TarnSideEdgeObservation& edges)
{
    const JivRectangle<int> first = observation.roiRectangle();
    if (_leftEnabled)
        edges.setLeft(first.x);
    if (_rightEnabled)
        edges.setRight(clampToInt(qint64(first.x) + first.width));
    emitFrame(observation, edges);
}

template<class T>
void TarnEdgeDetector::analyze(TarnImageObservation& observation)
{
    const JivMatrix<T> image = observation.image().template value<JivMatrix<T>>();
    const int width = image.columns();
    const int height = image.rows();

    // A ROI matrix without a whole rectangle names nothing; like an empty one it means
    // the whole frame.
    if (!hasRectangles(observation.roi()))
        observation.setRoi(0, 0, width, height);

    // A frame without rows has no row to search (and no row step).
    if (height == 0) {
        TarnSideEdgeObservation edges = createEdgeObservation(observation);
        emitBounds(observation, edges);
        return;
    }

    prepareFrame(width, height);
    if (_leftMax < 0)
        _leftMax = int(0.3 * width);
    if (_rightMax < 0)
        _rightMax = int(0.3 * width);

    TarnSideEdgeObservation edges = createEdgeObservation(observation);
    if (limitsAreWrong(width)) {
        logWarning("%s", tr("Edge tracker limits are incorrectly set.").toLocal8Bit().constData());
        emitFrame(observation, edges);
        return;
    }

    _leftLine.resize(0, 2);
    _rightLine.resize(0, 2);
    if (_leftEnabled) {
        const JivImage::EdgeSegment segment = JivImage::leftEdgeSegment(_leftMin, _leftMax, _windowWidth, width);
        findEdge(image, _leftLine, _brighter, segment.first, segment.length, Tarn::PadLeftEdge);
        if (!_leftLine.isEmpty())
            _leftLine(0, 0) += _leftSafetyMargin;
    }
    if (_rightEnabled) {
        const JivImage::EdgeSegment segment = JivImage::rightEdgeSegment(_rightMin, _rightMax, _windowWidth, width);
        findEdge(image, _rightLine, !_brighter, segment.first, segment.length, Tarn::PadRightEdge);
        if (!_rightLine.isEmpty())
            _rightLine(0, 0) -= _rightSafetyMargin;
    }

    if (_leftLine.isEmpty() && _rightLine.isEmpty()) {
        emitBounds(observation, edges);
        return;
    }

    JivMatrix<int> roi = observation.roi();
    bool nothingRemains = false;
    if (observation.roiType() == TarnImageObservation::RectangleRoi) {
        nothingRemains = checkRectangleRoi(roi);
    } else {
        JivMatrix<uchar> mask = observation.roiMask();
        if (!_leftLine.isEmpty() && checkMaskLeft(roi, mask))
            nothingRemains = true;
        else if (!_rightLine.isEmpty() && checkMaskRight(roi, mask))
            nothingRemains = true;
        else
            observation.setRoiMask(mask);
    }

    if (nothingRemains) {
        emitObject(JivVariant::fromValue(edges, Tarn::SideEdgeObservation), EdgesOutput);
        return;
    }
    observation.setRoi(roi);
    emitBounds(observation, edges);
}

template<class T>
void TarnEdgeDetector::findEdge(const JivMatrix<T>& image, JivMatrix<double>& line, bool polarity, int first,
                                int length, Tarn::EdgeFinderOption options)
{
    const JivImage::EdgeSegment segment{first, length, int(options)};
    JivImage::findEdgePoints(image, segment, _windowWidth, _threshold, polarity, _stepCount, _rowStep, _cumulative,
                             _points);
    if (_points.rows() < JivImage::minimumEdgePoints(_stepCount))
        return;
    const JivMatrix<double> model = _lineFitter.findBestModel(_points.convertTo<int>());
    if (model.rows() == 1 && model.columns() == 2 && std::isfinite(model(0, 0)) && std::isfinite(model(0, 1)))
        line = model;
}

int TarnEdgeDetector::intersection(const JivMatrix<double>& line, double row) const
{
    return JivImage::lineColumn(line, row, _frameWidth);
}

int TarnEdgeDetector::intersection(const JivMatrix<double>& line, const int* rectangle, bool larger) const
{
    return JivImage::lineColumn(line, rectangle, larger, _frameWidth);
}

bool TarnEdgeDetector::checkRectangleRoi(JivMatrix<int>& roi) const
{
    for (int i = roi.rows() - 1; i >= 0; --i) {
        const int* rectangle = roi.constRow(i);
        const qint64 left = _leftLine.isEmpty() ? 0 : intersection(_leftLine, rectangle, true);
        const qint64 right = _rightLine.isEmpty() ? _frameWidth - 1 : intersection(_rightLine, rectangle, false);
        qint64 x = rectangle[0];
        qint64 w = rectangle[2];
        if (x + w < left || right < x || right <= left) {
            roi.removeRow(i);
            continue;
        }
        if (x < left) {
            w = x + w - left;
            x = left;
        }
        if (right < x + w)
            w = right - x;
        int* narrowed = roi.row(i);
        narrowed[0] = clampToInt(x);
        narrowed[2] = clampToInt(w);
    }
    return roi.rows() == 0;
}

bool TarnEdgeDetector::checkMaskLeft(JivMatrix<int>& roi, JivMatrix<uchar>& mask) const
{
    const int* rectangle = roi.constRow(0);
    const qint64 x = rectangle[0];
    const qint64 y = rectangle[1];
    const qint64 w = rectangle[2];
    const qint64 h = rectangle[3];
    const qint64 inner = intersection(_leftLine, rectangle, true);
    if (inner <= x)
        return false;
    const qint64 outer = intersection(_leftLine, rectangle, false);
    if (outer >= x + w)
        return true;

    // The mask passed on is a matrix of its own: the received one is never changed.
    const qint64 cut = std::max<qint64>(outer - x, 0);
    const int columns = int(w - cut);
    JivMatrix<uchar> narrowed(mask.rows(), columns, Jiv::Uninitialized);
    narrowed.copyFrom(mask.createReference(0, int(cut), mask.rows(), columns));
    const qint64 left = x + cut;
    for (int k = 0; k < narrowed.rows() && k < h; ++k) {
        const qint64 n = std::min<qint64>(intersection(_leftLine, double(y + k)) - left, columns - 1);
        if (n > 0)
            std::fill_n(narrowed.row(k), n, uchar(0));
    }
    mask = narrowed;
    int* first = roi.row(0);
    first[0] = int(left);
    first[2] = columns;
    return false;
}

bool TarnEdgeDetector::checkMaskRight(JivMatrix<int>& roi, JivMatrix<uchar>& mask) const
{
    const int* rectangle = roi.constRow(0);
    const qint64 x = rectangle[0];
    const qint64 y = rectangle[1];
    const qint64 w = rectangle[2];
    const qint64 h = rectangle[3];
    const qint64 inner = intersection(_rightLine, rectangle, false);
    if (inner >= x + w)
        return false;
    const qint64 outer = intersection(_rightLine, rectangle, true);
    if (x >= outer)
        return true;

    const int columns = int(std::min(w, outer - x));
    JivMatrix<uchar> narrowed(mask.rows(), columns, Jiv::Uninitialized);
    narrowed.copyFrom(mask.createReference(0, 0, mask.rows(), columns));
    for (int k = 0; k < narrowed.rows() && k < h; ++k) {
        const qint64 s = std::max<qint64>(intersection(_rightLine, double(y + k)) - x, 0);
        if (s < columns)
            std::fill_n(narrowed.row(k) + s, columns - s, uchar(0));
    }
    mask = narrowed;
    roi.row(0)[2] = columns;
    return false;
}

template void TarnEdgeDetector::findEdge<unsigned char>(const JivMatrix<unsigned char>&, JivMatrix<double>&, bool,
                                                        int, int, Tarn::EdgeFinderOption);
template void TarnEdgeDetector::findEdge<int>(const JivMatrix<int>&, JivMatrix<double>&, bool, int, int,
                                              Tarn::EdgeFinderOption);
