/*
 * Looks for the two side edges of the material in each frame, narrows the frame's ROI to what lies
 * between them and emits the frame with an observation of the edges. process() chooses the pixel
 * type and analyze() runs the pass: it rewrites and copies the shared settings, admits the next
 * pass, fits one line per enabled side in a leased workspace, cuts the ROI and emits. The shared
 * settings are touched only before admitNextPass(), and the members behind the accessors only
 * after waitForEarlierPasses(). Between those two calls passes may overlap, so the search and the
 * narrowing use nothing but the workspace and the copied settings.
 */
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

// The settings still hold their defaults here, so this makes room for 15 points; prepareFrame()
// reserves for the real step count. A line never has more than one row.
TarnEdgeDetector::Workspace::Workspace() : points(0, 2), leftLine(0, 2), rightLine(0, 2)
{
    points.reserve(settings.stepCount);
    leftLine.reserve(1);
    rightLine.reserve(1);
}

// Takes the workspace returned last, or builds one when the pool is empty. A reused workspace
// still holds its previous frame's geometry, points and lines; prepareFrame() relies on the first,
// and analyze() must empty the lines.
TarnEdgeDetector::WorkspaceLease::WorkspaceLease(TarnEdgeDetector* detector) : _detector(detector)
{
    {
        std::lock_guard<std::mutex> lock(detector->_spareMutex);
        if (!detector->_spare.empty()) {
            _workspace = std::move(detector->_spare.back());
            detector->_spare.pop_back();
        }
    }
    // Built after the lock is released, so that the allocation does not hold up other passes.
    if (!_workspace)
        _workspace = std::make_unique<Workspace>();
}

// Returning the workspace in the destructor covers each early return of analyze() and an exception
// as well. The pool never shrinks while the detector lives.
TarnEdgeDetector::WorkspaceLease::~WorkspaceLease()
{
    std::lock_guard<std::mutex> lock(_detector->_spareMutex);
    _detector->_spare.push_back(std::move(_workspace));
}

TarnEdgeDetector::TarnEdgeDetector(QObject* parent)
    : JivDefaultOperation(parent)
    , _leftLine(0, 2)
    , _rightLine(0, 2)
{
    // The settings are plain members that every pass reads: changes by name wait for the
    // pass to end.
    setSettingsGuardedByProcessLock(true);
    // Frames may be searched at once when a thread count is set; the edges and the frames
    // still leave in the order they came, and the frame rewrites the properties in it.
    setThreadingCapabilities(1);
    setOrderedPasses(true);
    // The order of these calls fixes the socket indices: inputAt(0) and the values of ImageOutput
    // and EdgesOutput depend on it.
    addSocket(new JivInputSocket(QStringLiteral("image")));
    addSocket(new JivOutputSocket(QStringLiteral("image")));
    addSocket(new JivOutputSocket(QStringLiteral("edges")));
    _leftLine.reserve(1);
    _rightLine.reserve(1);
}

TarnEdgeDetector::~TarnEdgeDetector() = default;

JIV_DEFINE_META_OBJECT(TarnEdgeDetector, "TarnEdgeDetector", 0)

Tarn::ProductBrightness TarnEdgeDetector::productBrightness() const
{
    return _settings.brighter ? Tarn::BrighterThanBackground : Tarn::DarkerThanBackground;
}

void TarnEdgeDetector::setProductBrightness(Tarn::ProductBrightness brightness)
{
    _settings.brighter = brightness == Tarn::BrighterThanBackground;
}

void TarnEdgeDetector::setThreshold(double threshold)
{
    // A value that the check refuses leaves the previous threshold in force. An accepted -12.7 is
    // stored as 12.
    if (TarnSettingCheck::intMagnitude(this, "threshold", threshold))
        _settings.threshold = truncatedMagnitude(threshold);
}

void TarnEdgeDetector::setStepCount(int count)
{
    // The minimum of 4 holds for callers only: analyze() may go below it for a low frame, down to
    // 0 for a frame of one row.
    _settings.stepCount = std::max(count, 4);
}

void TarnEdgeDetector::process()
{
    JivInputSocket* input = inputAt(0);
    const JivVariant object = input->firstObject();
    if (object.type() != Tarn::ImageObservation)
        throw JivExecutionException(JivKeel::unknownTypeErrorMessage(input), QString());

    const TarnImageObservation received = object.value<TarnImageObservation>();
    // With both sides off the received object itself goes on, whatever its pixel type, and both
    // edges stay at -1. The edge observation reads the shared settings, so it is built before the
    // next pass is admitted.
    if (!_settings.leftEnabled && !_settings.rightEnabled) {
        const TarnSideEdgeObservation edges = createEdgeObservation(received);
        admitNextPass();
        beginEmitting(nullptr);
        emitObject(object, ImageOutput);
        emitObject(JivVariant::fromValue(edges, Tarn::SideEdgeObservation), EdgesOutput);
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

// Reads the margins from the shared settings, so a pass must call it before admitNextPass(). The
// result's y depends on the ROI, which is why analyze() first replaces an unusable ROI by the
// whole frame.
TarnSideEdgeObservation TarnEdgeDetector::createEdgeObservation(const TarnImageObservation& observation) const
{
    TarnSideEdgeObservation edges;
    edges.setXResolution(observation.xResolution());
    edges.setYResolution(observation.yResolution());
    edges.setImageWidth(observation.width());
    edges.setLeftSafetyMargin(_settings.leftSafetyMargin);
    edges.setRightSafetyMargin(_settings.rightSafetyMargin);
    // In sheet inspection the frame belongs to a sheet; its edges belong to the same one.
    edges.setProductId(observation.productId());
    // Rows wrap around as unsigned numbers; a negative ROI y counts back.
    edges.setY(observation.y() + unsigned(observation.roiRectangle().y));
    return edges;
}

void TarnEdgeDetector::prepareFrame(Workspace& w, int width, int height)
{
    const int stepCount = w.settings.stepCount;
    if (width == w.frameWidth && height == w.frameHeight && stepCount == w.preparedStepCount)
        return;
    // With 1600 rows and 15 steps the row step is 1600 / 16 = 100, so rows 100 to 1500 are
    // searched. The step count is never below 0 here, which keeps the divisor at 1 or more.
    w.rowStep = std::max(height / (stepCount + 1), 1);
    w.frameWidth = width;
    w.frameHeight = height;
    w.preparedStepCount = stepCount;
    // A window wider than the frame leaves no candidate, so the sums never need more;
    // reserving for the window itself would let one setting exhaust the memory.
    const size_t sums = size_t(width) + 2 * size_t(std::clamp(w.settings.windowWidth, 0, width)) + 1;
    // A frame of 1000 columns with a window of 100 gives 1000 + 200 + 1 = 1201 entries; a window
    // of 5000 counts as 1000 and gives 3001. A negative window must count as 0 here, because
    // limitsAreWrong() refuses it only after this preparation.
    w.sums.narrow.reserve(sums);
    w.sums.wide.reserve(sums);
    w.points.reserve(std::max(stepCount, 0));
}

// The limits of a disabled side count too. In 1000 columns a leftMax of 970 with a margin of 30 is
// still accepted, 980 with 30 is not. The sums are made in 64 bits so that large settings cannot
// overflow.
bool TarnEdgeDetector::limitsAreWrong(const Settings& s, int width)
{
    // A negative window would reach outside the search segment and its sum buffer.
    return s.leftMin > s.leftMax || s.rightMin > s.rightMax || qint64(s.leftMax) + s.leftSafetyMargin > width
           || qint64(s.rightMax) + s.rightSafetyMargin > width || s.windowWidth < 0;
}

// Must come before the first emitObject() of a pass. A null workspace means that no line was
// searched, so the accessors keep telling of the earlier frame.
void TarnEdgeDetector::beginEmitting(const Workspace* w)
{
    waitForEarlierPasses();
    if (!w)
        return;
    _frameWidth = w->frameWidth;
    _leftLine = w->leftLine;
    _rightLine = w->rightLine;
}

void TarnEdgeDetector::emitFrame(const TarnImageObservation& observation, const TarnSideEdgeObservation& edges)
{
    emitObject(JivVariant::fromValue(observation, Tarn::ImageObservation), ImageOutput);
    emitObject(JivVariant::fromValue(edges, Tarn::SideEdgeObservation), EdgesOutput);
}

// Emits the frame with the bounds of its first ROI rectangle as the edges of the
// enabled sides.
void TarnEdgeDetector::emitBounds(const Settings& settings, TarnImageObservation& observation,
                                  TarnSideEdgeObservation& edges)
{
    // The right edge is the column after the rectangle's last one: x 100 and width 800 give 100
    // and 900. The ROI must already be the narrowed one when this is called.
    const JivRectangle<int> first = observation.roiRectangle();
    if (settings.leftEnabled)
        edges.setLeft(first.x);
    if (settings.rightEnabled)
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

    // The frame rewrites the properties and is judged with what they then say; until the
    // next pass is admitted nothing else reads or writes them.
    if (height > 0) {
        // A frame not taller than the step count lowers it (rows 1 .. stepCount x row
        // step must lie inside the frame).
        if (_settings.stepCount >= height)
            _settings.stepCount = height - 1;
        // A width of 1005 gives 301. The value is then no longer negative, so later frames of
        // another width keep it until the property is set below 0 again.
        if (_settings.leftMax < 0)
            _settings.leftMax = int(0.3 * width);
        if (_settings.rightMax < 0)
            _settings.rightMax = int(0.3 * width);
    }
    // Copied after the rewriting above and before the next pass is admitted; from there on only
    // this copy may be read, since a later frame may change the members.
    const Settings settings = _settings;
    TarnSideEdgeObservation edges = createEdgeObservation(observation);
    admitNextPass();

    // A frame without rows has no row to search (and no row step).
    if (height == 0) {
        beginEmitting(nullptr);
        emitBounds(settings, observation, edges);
        return;
    }

    WorkspaceLease lease(this);
    Workspace& w = *lease;
    w.settings = settings;
    prepareFrame(w, width, height);

    // The workspace's lines still belong to whichever frame used it before, so beginEmitting(),
    // which would publish them, is not called here.
    if (limitsAreWrong(settings, width)) {
        waitForEarlierPasses();
        _frameWidth = w.frameWidth; // the lines stay those of the last frame searched
        logWarning("%s", TarnEdgeDetector::tr("Edge tracker limits are incorrectly set.").toLocal8Bit().constData());
        emitFrame(observation, edges);
        return;
    }

    // findEdge() writes a line only on success, so an empty line is the mark for "not found" in
    // everything below.
    w.leftLine.resize(0, 2);
    w.rightLine.resize(0, 2);
    if (settings.leftEnabled) {
        const JivImage::EdgeSegment segment =
            JivImage::leftEdgeSegment(settings.leftMin, settings.leftMax, settings.windowWidth, width);
        findEdge(w, image, w.leftLine, settings.brighter, segment.first, segment.length, Tarn::PadLeftEdge);
        // Moving the intercept shifts the line by the same number of columns in every row; the
        // slope stays.
        if (!w.leftLine.isEmpty())
            w.leftLine(0, 0) += settings.leftSafetyMargin;
    }
    if (settings.rightEnabled) {
        const JivImage::EdgeSegment segment =
            JivImage::rightEdgeSegment(settings.rightMin, settings.rightMax, settings.windowWidth, width);
        // The polarity is reversed because from left to right the material begins at the left edge
        // and ends at the right one: a brighter product rises at the first and falls at the
        // second.
        findEdge(w, image, w.rightLine, !settings.brighter, segment.first, segment.length, Tarn::PadRightEdge);
        if (!w.rightLine.isEmpty())
            w.rightLine(0, 0) -= settings.rightSafetyMargin;
    }

    if (w.leftLine.isEmpty() && w.rightLine.isEmpty()) {
        beginEmitting(&w);
        emitBounds(settings, observation, edges);
        return;
    }

    JivMatrix<int> roi = observation.roi();
    bool nothingRemains = false;
    if (observation.roiType() == TarnImageObservation::RectangleRoi) {
        nothingRemains = checkRectangleRoi(w, roi);
    } else {
        // The right side works on the ROI and mask that the left side has already cut, and is
        // skipped when the left side leaves nothing.
        JivMatrix<uchar> mask = observation.roiMask();
        if (!w.leftLine.isEmpty() && checkMaskLeft(w, roi, mask))
            nothingRemains = true;
        else if (!w.rightLine.isEmpty() && checkMaskRight(w, roi, mask))
            nothingRemains = true;
        else
            observation.setRoiMask(mask);
    }

    beginEmitting(&w);
    if (nothingRemains) {
        emitObject(JivVariant::fromValue(edges, Tarn::SideEdgeObservation), EdgesOutput);
        return;
    }
    // Set before emitBounds(), which takes the edges from the first rectangle of the new ROI.
    observation.setRoi(roi);
    emitBounds(settings, observation, edges);
}

template<class T>
void TarnEdgeDetector::findEdge(Workspace& w, const JivMatrix<T>& image, JivMatrix<double>& line, bool polarity,
                                int first, int length, Tarn::EdgeFinderOption options)
{
    const JivImage::EdgeSegment segment{first, length, int(options)};
    const Settings& s = w.settings;
    JivImage::findEdgePoints(image, segment, s.windowWidth, s.threshold, polarity, s.stepCount, w.rowStep,
                             w.sums, w.points);
    // Too few rows with an edge leave the line empty, so the side counts as not found.
    if (w.points.rows() < JivImage::minimumEdgePoints(s.stepCount))
        return;
    const JivMatrix<double> model = w.lineFitter.findBestModel(w.points.convertTo<int>());
    // Only a single finite intercept and slope is accepted; anything else leaves the line empty
    // too, and no NaN reaches the column calculations.
    if (model.rows() == 1 && model.columns() == 2 && std::isfinite(model(0, 0)) && std::isfinite(model(0, 1)))
        line = model;
}

// Meant for callers that look at the last emitted frame. A running pass calls
// JivImage::lineColumn() with its workspace's width instead, because _frameWidth may belong to
// another frame.
int TarnEdgeDetector::intersection(const JivMatrix<double>& line, double row) const
{
    return JivImage::lineColumn(line, row, _frameWidth);
}

int TarnEdgeDetector::intersection(const JivMatrix<double>& line, const int* rectangle, bool larger) const
{
    return JivImage::lineColumn(line, rectangle, larger, _frameWidth);
}

bool TarnEdgeDetector::checkRectangleRoi(const Workspace& ws, JivMatrix<int>& roi)
{
    // Runs backwards so that removing a row does not move those still to be visited.
    for (int i = roi.rows() - 1; i >= 0; --i) {
        const int* rectangle = roi.constRow(i);
        // Taking the larger column of the left line and the smaller one of the right line keeps
        // the whole rectangle inside slanted lines. With bounds 100 and 900, x 0 and width 1000
        // become x 100 and width 900, then width 800.
        const qint64 left = ws.leftLine.isEmpty() ? 0 : JivImage::lineColumn(ws.leftLine, rectangle, true, ws.frameWidth);
        const qint64 right = ws.rightLine.isEmpty() ? ws.frameWidth - 1
                                                   : JivImage::lineColumn(ws.rightLine, rectangle, false, ws.frameWidth);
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

// Cuts the columns that lie left of the line in every row, then clears the slanted rest row by
// row. For x 100, width 200 and a line running from column 120 to 150, 20 columns are cut, leaving
// x 120 and width 180; a row where the line is at 135 has its first 15 pixels cleared.
bool TarnEdgeDetector::checkMaskLeft(const Workspace& ws, JivMatrix<int>& roi, JivMatrix<uchar>& mask)
{
    const int* rectangle = roi.constRow(0);
    const auto column = [&ws](double row) { return JivImage::lineColumn(ws.leftLine, row, ws.frameWidth); };
    const auto bound = [&ws, rectangle](bool larger) {
        return JivImage::lineColumn(ws.leftLine, rectangle, larger, ws.frameWidth);
    };
    const qint64 x = rectangle[0];
    const qint64 y = rectangle[1];
    const qint64 w = rectangle[2];
    const qint64 h = rectangle[3];
    const qint64 inner = bound(true);
    if (inner <= x)
        return false;
    const qint64 outer = bound(false);
    if (outer >= x + w)
        return true;

    // The mask passed on is a matrix of its own: the received one is never changed.
    const qint64 cut = std::max<qint64>(outer - x, 0);
    const int columns = int(w - cut);
    JivMatrix<uchar> narrowed(mask.rows(), columns, Jiv::Uninitialized);
    narrowed.copyFrom(mask.createReference(0, int(cut), mask.rows(), columns));
    const qint64 left = x + cut;
    for (int k = 0; k < narrowed.rows() && k < h; ++k) {
        // The limit keeps the fill within the row where the line runs past the mask's right end; a
        // line left of the mask gives no positive count and clears nothing.
        const qint64 n = std::min<qint64>(column(double(y + k)) - left, columns - 1);
        if (n > 0)
            std::fill_n(narrowed.row(k), n, uchar(0));
    }
    mask = narrowed;
    int* first = roi.row(0);
    first[0] = int(left);
    first[2] = columns;
    return false;
}

// Mirror of checkMaskLeft(), but x stays and only the width shrinks. For x 100, width 200 and a
// line from column 250 to 280, 180 columns remain; a row where the line is at 265 is cleared from
// offset 165 on. The line's own column is cleared here, while the left side keeps it.
bool TarnEdgeDetector::checkMaskRight(const Workspace& ws, JivMatrix<int>& roi, JivMatrix<uchar>& mask)
{
    const int* rectangle = roi.constRow(0);
    const auto column = [&ws](double row) { return JivImage::lineColumn(ws.rightLine, row, ws.frameWidth); };
    const auto bound = [&ws, rectangle](bool larger) {
        return JivImage::lineColumn(ws.rightLine, rectangle, larger, ws.frameWidth);
    };
    const qint64 x = rectangle[0];
    const qint64 y = rectangle[1];
    const qint64 w = rectangle[2];
    const qint64 h = rectangle[3];
    const qint64 inner = bound(false);
    if (inner >= x + w)
        return false;
    const qint64 outer = bound(true);
    if (x >= outer)
        return true;

    const int columns = int(std::min(w, outer - x));
    JivMatrix<uchar> narrowed(mask.rows(), columns, Jiv::Uninitialized);
    narrowed.copyFrom(mask.createReference(0, 0, mask.rows(), columns));
    for (int k = 0; k < narrowed.rows() && k < h; ++k) {
        const qint64 s = std::max<qint64>(column(double(y + k)) - x, 0);
        if (s < columns)
            std::fill_n(narrowed.row(k) + s, columns - s, uchar(0));
    }
    mask = narrowed;
    roi.row(0)[2] = columns;
    return false;
}

