/*
 * TarnThresholdingDetector: turns frame images into defect candidates.
 *
 * Concept: the pixels of a frame's region of interest (ROI) are marked darker (1) or
 * brighter (2) than a fixed grey level or than a multiple of the mean of a window around
 * them (the window clipped to the ROI); a ROI mask takes part in the window means and
 * is ANDed into the marks. Marked pixels are grouped in connected components
 * (8-connectivity, labels in raster order of each component's first pixel), at most
 * `maxDefectsPerFrame` of them are kept (the largest, when there are more) and each is
 * emitted as one TarnImageObservation: a view of the frame around the component's box
 * widened by `contextMargin` on every side and clipped to the frame, located in the
 * frame (y counted from the received y), with the box as ROI and the marks inside it as
 * ROI mask (other components' marks included). The frame itself is never passed on.
 *
 * Modes (windowSize, lowThreshold, highThreshold):
 *  - a zero side of windowSize: fixed levels; dark below 255 x min(low, 1) when low > 0,
 *    bright above 255 x max(high, 0) when high < 1; neither on, or the bright level not
 *    above the dark one: nothing is marked.
 *  - otherwise the local mean: dark below mean x min(low, 1) when low > 0, bright above
 *    mean x max(high, 1) always; window sides > 0 are pixels (at most the frame's side),
 *    -n is max(3, frame side / n), a height of -1 spans every row of the ROI.
 * The kernels are those of jivimage (jivdefectfinder.h, jivdefectextraction.h): exact
 * integer window sums that cannot overflow, and no copy of any pixel.
 *
 * Sockets: input "image" (an image observation with an 8-bit or int image and a ROI),
 * output "image" (one image observation per kept defect). An observation without a ROI
 * is dropped. Errors leave process() as exceptions and nothing of the frame is emitted:
 * another object type or pixel type (JivExecutionException, the unsupported-type
 * message), a ROI mask of another size than the ROI (JivInvalidArgumentException, size
 * mismatch), checked before anything else in every mode. A ROI reaching beyond the
 * frame is clipped to it.
 *
 * Threads: the detector declares threading capabilities 7 and starts with one thread.
 * With threadCount() above 1 at the last check(), process() may run in several threads
 * at once; each pass then takes a workspace of its own from a pool (at most one per
 * concurrent pass, kept until the detector is destroyed), so passes never share a
 * buffer and never wait for each other beyond taking and returning one. With one thread
 * the detector's own workspace is used without any lock. Workspaces keep their memory
 * from frame to frame, so a steady stream allocates nothing but what it emits.
 *
 * Properties may be written while frames are processed (the engine changes thresholds,
 * the window and maxDefectsPerFrame by name at any time): each is an atomic value, and a
 * pass reads them once at its start, so a change applies from the next frame on.
 */
#ifndef TARNTHRESHOLDINGDETECTOR_H
#define TARNTHRESHOLDINGDETECTOR_H

#include "platform/keel/jivdefaultoperation.h"
#include "platform/image/jivimageworkspace.h"
#include "core/observation/tarnimageobservation.h"

#include <QSize>
#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TarnThresholdingDetector : public JivDefaultOperation
{
    Q_OBJECT
    Q_PROPERTY(QSize windowSize READ windowSize WRITE setWindowSize STORED true)
    Q_PROPERTY(double lowThreshold READ lowThreshold WRITE setLowThreshold STORED true)
    Q_PROPERTY(double highThreshold READ highThreshold WRITE setHighThreshold STORED true)
    Q_PROPERTY(int contextMargin READ contextMargin WRITE setContextMargin STORED true)
    Q_PROPERTY(int maxDefectsPerFrame READ maxDefectsPerFrame WRITE setMaxDefectsPerFrame STORED true)

public:
    explicit TarnThresholdingDetector(QObject* parent = nullptr);
    ~TarnThresholdingDetector() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void process() override;

    QSize windowSize() const;
    void setWindowSize(const QSize& size);
    double lowThreshold() const { return _lowThreshold.load(std::memory_order_relaxed); }
    void setLowThreshold(double threshold);
    double highThreshold() const { return _highThreshold.load(std::memory_order_relaxed); }
    void setHighThreshold(double threshold);
    int contextMargin() const { return _contextMargin.load(std::memory_order_relaxed); }
    void setContextMargin(int pixels);
    int maxDefectsPerFrame() const { return _maxDefectsPerFrame.load(std::memory_order_relaxed); }
    void setMaxDefectsPerFrame(int count) { _maxDefectsPerFrame.store(count, std::memory_order_relaxed); }

    // Whether the last check() chose per-pass workspaces (threadCount() above 1).
    bool isMultiThreaded() const { return _multiThreaded; }

    // The per-frame work on one received observation (its image of pixel type T):
    // emits the defects on output "image". Safe to call from several threads at once
    // while isMultiThreaded().
    template<class T>
    void analyze(const TarnImageObservation& observation);

private:
    class WorkspaceLease;
    friend class WorkspaceLease;

    std::atomic<qint64> _windowSize;
    std::atomic<double> _lowThreshold{0.0};
    std::atomic<double> _highThreshold{1.0};
    std::atomic<int> _contextMargin{16};
    std::atomic<int> _maxDefectsPerFrame{64};

    bool _multiThreaded = false;
    // The workspace of single-threaded processing.
    JivImage::Workspace _sharedWorkspace;
    // Idle workspaces of multi-threaded processing; every one made is either here or
    // leased to a running pass.
    std::mutex _poolMutex;
    std::vector<std::unique_ptr<JivImage::Workspace>> _pool;
};

#endif // TARNTHRESHOLDINGDETECTOR_H
