// EngineTestDriver ("EngineTestDriver"): a synthetic line-scan camera for the engine's
// tests, with the driver keys the engine forwards (triggerMode, exposurePeriod,
// inputPulseFrequency, triggerRate, frameRect, frameSize, resolution, cameraType, gain,
// exposureTime, autoExposureTarget).
//
// Frames are delivered by grab(n) in the calling thread while capturing (no thread of
// its own, so a test decides how many frames a run sees). Every start of capture is
// recorded with its reset flag, so a test sees whether the engine was stopped and
// started again (true) or paused and resumed (false). Each frame is frameRect's size:
// bright background (200) with a dark web (60) between the columns width/8 and
// width - width/8, and, on every frame whose index is a multiple of spotEvery, a dark
// spot (10) of 6 x 6 pixels in the web's left third. With sheetPeriod > 0 the material
// is a run of sheets instead of a web: line L of the run (frame index x height + row)
// shows material when (L + sheetOffset) mod sheetPeriod < sheetLength, background
// across the whole width otherwise.
//
// Frames are written into a ring of frameBufferCount buffers (JivFrameRing), as a frame
// grabber writes them, so that consecutive frames lie back to back in memory; a buffer
// is written only when it does not show the frame's picture already (a web repeats two
// pictures), so that feeding frames costs next to nothing. The driver waits up to 20 ms
// for the next buffer in order, then takes any free one, and after 200 ms delivers a
// frame of its own memory instead, so that a test that keeps every frame does not stall. With a
// frameBufferCount of 0 every frame is such a frame: no two lie back to back.
#ifndef ENGINETESTDRIVER_H
#define ENGINETESTDRIVER_H

#include "platform/keel/jivcameradriver.h"
#include "platform/core/jivframering.h"
#include "platform/core/jivmatrix.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

class EngineTestDriver : public JivCameraDriver
{
    Q_OBJECT
    Q_PROPERTY(int autoExposureTarget READ autoExposureTarget WRITE setAutoExposureTarget)
    Q_PROPERTY(int cameraType READ cameraType STORED false)
    Q_PROPERTY(int triggerMode READ triggerMode WRITE setTriggerMode)
    Q_PROPERTY(int exposurePeriod READ exposurePeriod WRITE setExposurePeriod)
    Q_PROPERTY(int exposureTime READ exposureTime WRITE setExposureTime)
    Q_PROPERTY(double gain READ gain WRITE setGain)
    Q_PROPERTY(double triggerRate READ triggerRate WRITE setTriggerRate)
    Q_PROPERTY(double inputPulseFrequency READ inputPulseFrequency WRITE setInputPulseFrequency)
    Q_PROPERTY(QRect frameRect READ frameRect WRITE setFrameRect)
    Q_PROPERTY(QSize frameSize READ frameSize WRITE setFrameSize STORED false)
    Q_PROPERTY(QSize resolution READ resolution STORED false)
    Q_PROPERTY(int spotEvery READ spotEvery WRITE setSpotEvery)
    Q_PROPERTY(int sheetPeriod READ sheetPeriod WRITE setSheetPeriod)
    Q_PROPERTY(int sheetLength READ sheetLength WRITE setSheetLength)
    Q_PROPERTY(int sheetOffset READ sheetOffset WRITE setSheetOffset)
    Q_PROPERTY(int frameBufferCount READ frameBufferCount WRITE setFrameBufferCount)

public:
    EngineTestDriver() = default;
    ~EngineTestDriver() override { stopCapture(); }

    const JivMetaObject* jivMetaObject() const override
    {
        static constexpr JivMetaObject meta{"EngineTestDriver", 0, true};
        return &meta;
    }

    void startCapture(bool reset) override
    {
        if (reset)
            _nextIndex = 0;
        _capturing.store(true);
        ++_starts;
        std::lock_guard<std::mutex> lock(_mutex);
        _startResets.append(reset);
    }
    void stopCapture() override { _capturing.store(false); }
    bool isCapturing() const override { return _capturing.load(); }
    // How often capture was started (each start of the engine starts it).
    int starts() const { return _starts.load(); }
    // The reset flag of every start: true for a start from stopped, false for a resume.
    QList<bool> startResets() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _startResets;
    }

    int autoExposureTarget() const { return _autoExposureTarget; }
    void setAutoExposureTarget(int target) { _autoExposureTarget = target; }
    int cameraType() const { return 7; }
    int triggerMode() const { return _triggerMode; }
    void setTriggerMode(int mode) { _triggerMode = mode; }
    int exposurePeriod() const { return _exposurePeriod; }
    void setExposurePeriod(int microseconds) { _exposurePeriod = microseconds; }
    int exposureTime() const { return _exposureTime; }
    void setExposureTime(int microseconds) { _exposureTime = microseconds; }
    double gain() const { return _gain; }
    void setGain(double gain) { _gain = gain; }
    double triggerRate() const { return _triggerRate; }
    void setTriggerRate(double rate) { _triggerRate = rate; }
    double inputPulseFrequency() const { return _inputPulseFrequency; }
    void setInputPulseFrequency(double hertz) { _inputPulseFrequency = hertz; }
    QRect frameRect() const
    {
        std::lock_guard<std::mutex> lock(_mutex);
        return _frameRect;
    }
    void setFrameRect(const QRect& rect)
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _frameRect = rect;
    }
    QSize frameSize() const { return frameRect().size(); }
    void setFrameSize(const QSize& size) { setFrameRect(QRect(frameRect().topLeft(), size)); }
    QSize resolution() const { return QSize(2048, 1024); }
    int spotEvery() const { return _spotEvery; }
    void setSpotEvery(int frames) { _spotEvery = frames; }
    int sheetPeriod() const { return _sheetPeriod; }
    void setSheetPeriod(int rows) { _sheetPeriod = rows; }
    int sheetLength() const { return _sheetLength; }
    void setSheetLength(int rows) { _sheetLength = rows; }
    int sheetOffset() const { return _sheetOffset; }
    void setSheetOffset(int rows) { _sheetOffset = rows; }
    int frameBufferCount() const { return _frameBufferCount; }
    void setFrameBufferCount(int count) { _frameBufferCount = std::max(count, 0); }
    // Buffers of the ring that somebody holds now.
    int heldFrameBuffers()
    {
        std::lock_guard<std::mutex> lock(_ringMutex);
        return _ring.heldCount();
    }

    Q_INVOKABLE void grab(int count)
    {
        for (int i = 0; i < count && _capturing.load(); ++i) {
            const int index = _nextIndex++;
            deliverFrame(JivVariant(frame(index)), index, 10000);
        }
    }

    // The frame of index, in the next buffer of the ring when one is free in time.
    JivMatrix<uchar> frame(int index)
    {
        const QSize size = frameSize();
        // What the frame shows: a sheet's frames differ, a web has two pictures.
        const int picture = _sheetPeriod > 0 ? -2 : (_spotEvery > 0 && index % _spotEvery == 0 ? 0 : 1);
        std::lock_guard<std::mutex> lock(_ringMutex);
        _ring.setFormat(_frameBufferCount, size.height(), size.width(), 1);
        if (_ring.count() == 0)
            return makeFrame(index);
        // The oldest frame goes first as a rule; waiting for it keeps the frames in order
        // when the graph's threads finish them out of order.
        const auto started = std::chrono::steady_clock::now();
        JivMatrix<uchar> slot = JivMatrix<uchar>::fromTypeless(_ring.acquireNext());
        while (slot.isEmpty()) {
            const auto waited = std::chrono::steady_clock::now() - started;
            if (waited > std::chrono::milliseconds(200))
                break;
            if (waited > std::chrono::milliseconds(20))
                slot = JivMatrix<uchar>::fromTypeless(_ring.acquire());
            if (slot.isEmpty()) {
                std::this_thread::sleep_for(std::chrono::microseconds(20));
                slot = JivMatrix<uchar>::fromTypeless(_ring.acquireNext());
            }
        }
        if (slot.isEmpty())
            return makeFrame(index);
        if (_slotPictures.size() != std::size_t(_ring.count()) || _slotSize != size) {
            _slotPictures.assign(std::size_t(_ring.count()), -1);
            _slotSize = size;
        }
        int& shown = _slotPictures[std::size_t(_ring.lastSlot())];
        if (picture == -2 || shown != picture) {
            JivMatrix<uchar> canvas = slot.createReference(0, 0, -1, -1);
            draw(canvas, index);
            shown = picture;
        }
        return slot;
    }

    JivMatrix<uchar> makeFrame(int index) const
    {
        const QSize size = frameSize();
        JivMatrix<uchar> frame(size.height(), size.width(), Jiv::Uninitialized);
        draw(frame, index);
        return frame;
    }

    void draw(JivMatrix<uchar>& frame, int index) const
    {
        const QSize size(frame.columns(), frame.rows());
        const int left = size.width() / 8;
        const int right = size.width() - size.width() / 8;
        const bool spot = _spotEvery > 0 && index % _spotEvery == 0;
        const int spotLeft = std::min(left + 20, size.width());
        const int spotRight = std::min(left + 26, size.width());
        // Row by row in runs of one grey: background, web (with the spot), background.
        for (int r = 0; r < frame.rows(); ++r) {
            uchar* row = frame.row(r);
            const qint64 line = qint64(index) * size.height() + r;
            const bool material = _sheetPeriod <= 0 || (line + _sheetOffset) % _sheetPeriod < _sheetLength;
            std::memset(row, 200, std::size_t(size.width()));
            if (!material)
                continue;
            std::memset(row + left, 60, std::size_t(std::max(right - left, 0)));
            if (spot && r >= size.height() / 2 && r < size.height() / 2 + 6 && spotRight > spotLeft)
                std::memset(row + spotLeft, 10, std::size_t(spotRight - spotLeft));
        }
    }

private:
    mutable std::mutex _mutex;
    std::mutex _ringMutex;
    JivFrameRing _ring;
    // The picture each buffer of the ring shows (-1 none yet), for frames of _slotSize.
    std::vector<int> _slotPictures;
    QSize _slotSize;
    int _frameBufferCount = 16;
    QRect _frameRect{0, 0, 256, 64};
    int _autoExposureTarget = -1;
    int _triggerMode = 1;
    int _exposurePeriod = 500;
    int _exposureTime = 100;
    double _gain = 0.5;
    double _triggerRate = 1.0;
    double _inputPulseFrequency = 2000.0;
    int _spotEvery = 4;
    int _sheetPeriod = 0;
    int _sheetLength = 0;
    int _sheetOffset = 0;
    int _nextIndex = 0;
    std::atomic<bool> _capturing{false};
    std::atomic<int> _starts{0};
    QList<bool> _startResets;
};

#endif // ENGINETESTDRIVER_H
