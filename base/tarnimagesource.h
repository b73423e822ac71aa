/*
 * TarnImageSource: the first operation of the inspection graph. It turns every camera
 * frame into a TarnImageObservation that carries the frame, its position along the
 * material and the capture time, and reports lost frames.
 *
 * Concept: a camera operation (JivCameraOperation) whose driver delivers the frames. The
 * position of a frame, in pixel rows since the start of the run, is the previous
 * position plus the frame's advance (its step) for every frame index since the previous
 * frame, so lost frames keep their rows. The step is, first rule that applies:
 *   - constantSpeed > 0 (m/s): speed x elapsed microseconds / pixel height (mm) / 1000
 *     plus the fraction carried from the previous frame, truncated; the new fraction is
 *     carried on, so no row is lost over many frames;
 *   - lengthStep > 0: lengthStep rows;
 *   - a valid roi: its height;
 *   - else the frame's row count.
 * The position is a 32-bit row counter that wraps. Every observation is a copy of one
 * prototype (x -1, y the position, the frame as image, the region of interest of roi,
 * the source sourceId and the resolutions of pixelSize); no pixel is copied.
 *
 * Sockets: output "image" (the camera operation's: one observation per frame) and
 * output "missed frames": one TarnLocationObservation per run of lost frames, x 0, y
 * where the first lost frame would lie, the camera's frame width and the lost rows as
 * length. The engine leaves "missed frames" unconnected.
 *
 * Properties (stored): roi (QRect, null at first; used from the next check()),
 * pixelSize (QSizeF mm per pixel, 1 x 1), lengthStep (int rows, 0 = off; negative
 * values are stored as 0), constantSpeed (double m/s, NaN = off, as are 0 and below),
 * sourceId (int, 0; used from the next check()). "driver.<key>" names reach the driver.
 *
 * check(reset): the camera operation's check, then with reset the running state
 * (position, last frame index, frame rows, last step, carry) is cleared; a valid roi
 * must lie inside "driver.frameSize", and a constant speed needs a positive, finite
 * pixel height, else JivExecutionException. check(false) keeps the position.
 *
 * Thread safety: processImage() and framesMissed() run in the driver's thread, check()
 * in the thread that starts the graph, never while frames are delivered. pixelSize,
 * lengthStep and constantSpeed may be set while frames arrive: the next frame uses
 * them.
 */
#ifndef TARNIMAGESOURCE_H
#define TARNIMAGESOURCE_H

#include "platform/keel/jivcameraoperation.h"
#include "core/observation/tarnimageobservation.h"

#include <QRect>
#include <QSizeF>
#include <atomic>

class JivOutputSocket;

class TarnImageSource : public JivCameraOperation
{
    Q_OBJECT
    Q_PROPERTY(QRect roi READ roi WRITE setRoi)
    Q_PROPERTY(QSizeF pixelSize READ pixelSize WRITE setPixelSize)
    Q_PROPERTY(int lengthStep READ lengthStep WRITE setLengthStep)
    Q_PROPERTY(double constantSpeed READ constantSpeed WRITE setConstantSpeed)
    Q_PROPERTY(int sourceId READ sourceId WRITE setSourceId)

public:
    explicit TarnImageSource(QObject* parent = nullptr);
    ~TarnImageSource() override;

    const JivMetaObject* jivMetaObject() const override;
    void check(bool reset) override;
    void framesMissed(int firstIndex, int lastIndex) override;
    JivVariant processImage(const JivVariant& frame, int frameIndex, qint64 elapsedMicroseconds) override;

    QRect roi() const { return _roi; }
    void setRoi(const QRect& roi) { _roi = roi; }
    QSizeF pixelSize() const { return QSizeF(_pixelWidth.load(), _pixelHeight.load()); }
    void setPixelSize(const QSizeF& size);
    int lengthStep() const { return _lengthStep.load(); }
    void setLengthStep(int rows) { _lengthStep.store(rows < 0 ? 0 : rows); }
    double constantSpeed() const { return _constantSpeed.load(); }
    void setConstantSpeed(double metresPerSecond) { _constantSpeed.store(metresPerSecond); }
    int sourceId() const { return _sourceId; }
    void setSourceId(int id) { _sourceId = id; }

private:
    // The advance of the frame being processed, by the rules above.
    int frameStep(qint64 elapsedMicroseconds);

    QRect _roi;
    std::atomic<double> _pixelWidth{1.0};
    std::atomic<double> _pixelHeight{1.0};
    std::atomic<int> _lengthStep{0};
    std::atomic<double> _constantSpeed;
    int _sourceId = 0;

    JivOutputSocket* _missedFramesOutput = nullptr;
    QRect _acceptedRoi;
    TarnImageObservation _prototype;
    quint32 _position = 0;
    int _lastFrameIndex = 0;
    int _frameRows = 0;
    int _lastStep = 0;
    double _carry = 0.0;
};

#endif // TARNIMAGESOURCE_H
