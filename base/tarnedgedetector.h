/*
 * TarnEdgeDetector: finds the left and right side edges of the moving material in every
 * frame and narrows the frame's region of interest (ROI) to the material between them.
 *
 * Concept: on each enabled side the detector searches `stepCount` evenly spaced rows for
 * the column where the mean grey level changes most strongly in the expected direction
 * (two windows of `windowWidth` pixels, the difference above `threshold` per pixel) and
 * fits a straight line column = intercept + slope x row through the points
 * (TarnEdgeRansac). The safety margins move the lines towards the material's inside.
 * Each frame is judged by itself: no edge position is carried over. The side edges carry
 * the frame's product id (a sheet's in sheet inspection, none on the web).
 *
 * Sockets: input "image" (a TarnImageObservation with an 8-bit or int image); output
 * "image" (the frame, ROI narrowed; at most one per frame) and output "edges" (one
 * TarnSideEdgeObservation per frame), "image" always first. The reported edges are the
 * bounds of the first narrowed ROI rectangle (margins included); a side that is enabled
 * but not found reports the rectangle's own bound, a disabled side -1.
 *
 * ROIs: an empty ROI means the whole frame. Rectangle ROIs (type 2) are narrowed one by
 * one and removed when nothing of them lies between the lines; a mask ROI (type 1) has
 * its mask cut and cleared beyond the lines (a new mask; the received one is never
 * changed). When nothing remains, no image is emitted and both edges are -1.
 *
 * Settings: the properties below are stored as given except `threshold` (absolute value,
 * truncated), `stepCount` (at least 4) and `productBrightness` (0 brighter, any other
 * value darker). `leftMax`/`rightMax` below 0 become 0.3 x the width of the next frame,
 * and a frame not taller than `stepCount` lowers it to its height - 1; the properties
 * keep these values. Limits that contradict each other or the frame, and a negative
 * `windowWidth`, log "Edge tracker limits are incorrectly set." for every frame, which
 * then passes with its ROI and edges of -1. A frame without rows passes like one
 * without edges.
 *
 * Life cycle: no states of its own; the frame geometry (width, height, step count, row
 * step) is prepared again whenever it changes. Buffers, the point list and the lines
 * are members reused from frame to frame.
 *
 * Threads: process() runs in the operation's processing thread, one frame at a time;
 * setters are plain stores, meant for a stopped or paused graph. No lock of its own.
 */
#ifndef TARNEDGEDETECTOR_H
#define TARNEDGEDETECTOR_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivmatrix.h"
#include "core/tarn.h"
#include "core/tarnedgeransac.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <vector>

class TarnEdgeDetector : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(Tarn::ProductBrightness productBrightness READ productBrightness WRITE setProductBrightness STORED true)
    Q_PROPERTY(bool leftEnabled READ leftEnabled WRITE setLeftEnabled STORED true)
    Q_PROPERTY(bool rightEnabled READ rightEnabled WRITE setRightEnabled STORED true)
    Q_PROPERTY(int leftMin READ leftMin WRITE setLeftMin STORED true)
    Q_PROPERTY(int rightMin READ rightMin WRITE setRightMin STORED true)
    Q_PROPERTY(int leftMax READ leftMax WRITE setLeftMax STORED true)
    Q_PROPERTY(int rightMax READ rightMax WRITE setRightMax STORED true)
    Q_PROPERTY(int leftSafetyMargin READ leftSafetyMargin WRITE setLeftSafetyMargin STORED true)
    Q_PROPERTY(int rightSafetyMargin READ rightSafetyMargin WRITE setRightSafetyMargin STORED true)
    Q_PROPERTY(int windowWidth READ windowWidth WRITE setWindowWidth STORED true)
    Q_PROPERTY(double threshold READ threshold WRITE setThreshold STORED true)
    Q_PROPERTY(int stepCount READ stepCount WRITE setStepCount STORED true)

public:
    explicit TarnEdgeDetector(QObject* parent = nullptr);
    ~TarnEdgeDetector() override;

    const JivMetaObject* jivMetaObject() const override;
    void process() override;

    Tarn::ProductBrightness productBrightness() const;
    void setProductBrightness(Tarn::ProductBrightness brightness);
    bool leftEnabled() const { return _leftEnabled; }
    void setLeftEnabled(bool enabled) { _leftEnabled = enabled; }
    bool rightEnabled() const { return _rightEnabled; }
    void setRightEnabled(bool enabled) { _rightEnabled = enabled; }
    int leftMin() const { return _leftMin; }
    void setLeftMin(int columns) { _leftMin = columns; }
    int rightMin() const { return _rightMin; }
    void setRightMin(int columns) { _rightMin = columns; }
    int leftMax() const { return _leftMax; }
    void setLeftMax(int columns) { _leftMax = columns; }
    int rightMax() const { return _rightMax; }
    void setRightMax(int columns) { _rightMax = columns; }
    int leftSafetyMargin() const { return _leftSafetyMargin; }
    void setLeftSafetyMargin(int columns) { _leftSafetyMargin = columns; }
    int rightSafetyMargin() const { return _rightSafetyMargin; }
    void setRightSafetyMargin(int columns) { _rightSafetyMargin = columns; }
    int windowWidth() const { return _windowWidth; }
    void setWindowWidth(int pixels) { _windowWidth = pixels; }
    double threshold() const { return _threshold; }
    void setThreshold(double threshold);
    int stepCount() const { return _stepCount; }
    void setStepCount(int count);

    // The side-edge observation of a frame before any edge is known (left, right -1).
    TarnSideEdgeObservation createEdgeObservation(const TarnImageObservation& observation) const;

    // The edge search of one side: fills line with [intercept, slope] when enough rows
    // show an edge (the caller empties it first). polarity true: the strongest rise from
    // the left window to the right one; false: the strongest fall.
    template<class T>
    void findEdge(const JivMatrix<T>& image, JivMatrix<double>& line, bool polarity, int first, int length,
                  Tarn::EdgeFinderOption options);
    // The line's column at row, limited to the prepared frame's columns.
    int intersection(const JivMatrix<double>& line, double row) const;
    // The larger (or smaller) of the line's columns at rows y and y + height of the
    // rectangle (x, y, width, height).
    int intersection(const JivMatrix<double>& line, const int* rectangle, bool larger) const;

    // ROI narrowing to the current lines; each returns true when nothing of it remains.
    bool checkRectangleRoi(JivMatrix<int>& roi) const;
    bool checkMaskLeft(JivMatrix<int>& roi, JivMatrix<uchar>& mask) const;
    bool checkMaskRight(JivMatrix<int>& roi, JivMatrix<uchar>& mask) const;

    // The lines of the last frame: empty (0 x 2) or 1 x 2 [intercept, slope].
    const JivMatrix<double>& leftLine() const { return _leftLine; }
    const JivMatrix<double>& rightLine() const { return _rightLine; }

private:
    template<class T>
    void analyze(TarnImageObservation& observation);
    void prepareFrame(int width, int height);
    bool limitsAreWrong(int width) const;
    void emitFrame(const TarnImageObservation& observation, const TarnSideEdgeObservation& edges);
    void emitBounds(TarnImageObservation& observation, TarnSideEdgeObservation& edges);

    bool _brighter = true;
    bool _leftEnabled = true;
    bool _rightEnabled = true;
    int _leftMin = 0;
    int _rightMin = 0;
    int _leftMax = -1;
    int _rightMax = -1;
    int _leftSafetyMargin = 0;
    int _rightSafetyMargin = 0;
    int _windowWidth = 100;
    int _threshold = 0;
    int _stepCount = 15;

    // The geometry of the last frame preparation.
    int _frameWidth = -1;
    int _frameHeight = -1;
    int _preparedStepCount = -1;
    int _rowStep = 1;

    std::vector<qint64> _cumulative;
    JivMatrix<double> _points;
    JivMatrix<double> _leftLine;
    JivMatrix<double> _rightLine;
    TarnEdgeRansac _lineFitter;
};

#endif // TARNEDGEDETECTOR_H
