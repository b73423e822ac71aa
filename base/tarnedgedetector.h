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
 * Life cycle: no states of its own. A pass works in a workspace (the settings it read,
 * the frame geometry of its last preparation, the sum buffer, the point list, the lines
 * and a line fitter), prepared again whenever the frame geometry changes and reused
 * from frame to frame; leftLine(), rightLine() and intersection() tell those of the
 * frame emitted last.
 *
 * Threads: the detector declares threading capabilities 1 and starts with one thread,
 * so process() handles one frame at a time. With setThreadCount(n) before a start,
 * n frames are searched at once, each pass in a workspace of its own (from a pool, at
 * most one per concurrent pass): the passes are ordered, so the settings are read and
 * rewritten (stepCount, leftMax, rightMax) and the outputs emitted in the order the
 * frames came, and every result is that of one thread. Setters are plain stores;
 * changes by name wait for the running passes to end (the process lock).
 */
#ifndef TARNEDGEDETECTOR_H
#define TARNEDGEDETECTOR_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/core/jivmatrix.h"
#include "platform/image/jivedgesearch.h"
#include "core/tarn.h"
#include "core/tarnedgeransac.h"
#include "core/observation/tarnimageobservation.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <memory>
#include <mutex>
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
    bool leftEnabled() const { return _settings.leftEnabled; }
    void setLeftEnabled(bool enabled) { _settings.leftEnabled = enabled; }
    bool rightEnabled() const { return _settings.rightEnabled; }
    void setRightEnabled(bool enabled) { _settings.rightEnabled = enabled; }
    int leftMin() const { return _settings.leftMin; }
    void setLeftMin(int columns) { _settings.leftMin = columns; }
    int rightMin() const { return _settings.rightMin; }
    void setRightMin(int columns) { _settings.rightMin = columns; }
    int leftMax() const { return _settings.leftMax; }
    void setLeftMax(int columns) { _settings.leftMax = columns; }
    int rightMax() const { return _settings.rightMax; }
    void setRightMax(int columns) { _settings.rightMax = columns; }
    int leftSafetyMargin() const { return _settings.leftSafetyMargin; }
    void setLeftSafetyMargin(int columns) { _settings.leftSafetyMargin = columns; }
    int rightSafetyMargin() const { return _settings.rightSafetyMargin; }
    void setRightSafetyMargin(int columns) { _settings.rightSafetyMargin = columns; }
    int windowWidth() const { return _settings.windowWidth; }
    void setWindowWidth(int pixels) { _settings.windowWidth = pixels; }
    double threshold() const { return _settings.threshold; }
    void setThreshold(double threshold);
    int stepCount() const { return _settings.stepCount; }
    void setStepCount(int count);

    // The side-edge observation of a frame before any edge is known (left, right -1).
    TarnSideEdgeObservation createEdgeObservation(const TarnImageObservation& observation) const;

    // The line's column at row, limited to the columns of the frame emitted last.
    int intersection(const JivMatrix<double>& line, double row) const;
    // The larger (or smaller) of the line's columns at rows y and y + height of the
    // rectangle (x, y, width, height).
    int intersection(const JivMatrix<double>& line, const int* rectangle, bool larger) const;

    // The lines of the frame emitted last: empty (0 x 2) or 1 x 2 [intercept, slope].
    const JivMatrix<double>& leftLine() const { return _leftLine; }
    const JivMatrix<double>& rightLine() const { return _rightLine; }

private:
    // The properties; a pass works with a copy read when it enters.
    struct Settings
    {
        bool brighter = true;
        bool leftEnabled = true;
        bool rightEnabled = true;
        int leftMin = 0;
        int rightMin = 0;
        int leftMax = -1;
        int rightMax = -1;
        int leftSafetyMargin = 0;
        int rightSafetyMargin = 0;
        int windowWidth = 100;
        int threshold = 0;
        int stepCount = 15;
    };

    // Everything one pass changes; see "Life cycle".
    struct Workspace
    {
        Workspace();

        Settings settings;
        int frameWidth = -1;
        int frameHeight = -1;
        int preparedStepCount = -1;
        int rowStep = 1;
        JivImage::EdgeSums sums;
        JivMatrix<double> points;
        JivMatrix<double> leftLine;
        JivMatrix<double> rightLine;
        TarnEdgeRansac lineFitter;
    };

    // A workspace of the pool for the length of a pass.
    class WorkspaceLease
    {
    public:
        explicit WorkspaceLease(TarnEdgeDetector* detector);
        ~WorkspaceLease();
        WorkspaceLease(const WorkspaceLease&) = delete;
        WorkspaceLease& operator=(const WorkspaceLease&) = delete;
        Workspace& operator*() const { return *_workspace; }

    private:
        TarnEdgeDetector* _detector;
        std::unique_ptr<Workspace> _workspace;
    };

    template<class T>
    void analyze(TarnImageObservation& observation);
    static void prepareFrame(Workspace& w, int width, int height);
    static bool limitsAreWrong(const Settings& settings, int width);
    // The edge search of one side: fills line with [intercept, slope] when enough rows
    // show an edge (the caller empties it first). polarity true: the strongest rise from
    // the left window to the right one; false: the strongest fall.
    template<class T>
    static void findEdge(Workspace& w, const JivMatrix<T>& image, JivMatrix<double>& line, bool polarity, int first,
                         int length, Tarn::EdgeFinderOption options);
    // ROI narrowing to the workspace's lines; each returns true when nothing of it remains.
    static bool checkRectangleRoi(const Workspace& w, JivMatrix<int>& roi);
    static bool checkMaskLeft(const Workspace& w, JivMatrix<int>& roi, JivMatrix<uchar>& mask);
    static bool checkMaskRight(const Workspace& w, JivMatrix<int>& roi, JivMatrix<uchar>& mask);
    // Waits for the earlier frames' outputs (ordered passes), then tells the accessors.
    void beginEmitting(const Workspace* w);
    void emitFrame(const TarnImageObservation& observation, const TarnSideEdgeObservation& edges);
    void emitBounds(const Settings& settings, TarnImageObservation& observation, TarnSideEdgeObservation& edges);

    Settings _settings;

    // The frame emitted last (the accessors').
    int _frameWidth = -1;
    JivMatrix<double> _leftLine;
    JivMatrix<double> _rightLine;

    std::mutex _spareMutex;
    std::vector<std::unique_ptr<Workspace>> _spare;
};

#endif // TARNEDGEDETECTOR_H
