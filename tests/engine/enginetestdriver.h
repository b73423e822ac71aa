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
#ifndef ENGINETESTDRIVER_H
#define ENGINETESTDRIVER_H

#include "platform/keel/jivcameradriver.h"
#include "platform/core/jivmatrix.h"

#include <QList>
#include <QRect>
#include <QSize>
#include <atomic>
#include <mutex>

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

    Q_INVOKABLE void grab(int count)
    {
        for (int i = 0; i < count && _capturing.load(); ++i) {
            const int index = _nextIndex++;
            deliverFrame(JivVariant(frame(index)), index, 10000);
        }
    }

    // A web without sheets repeats two frames (with and without the spot): they are made
    // once per size, so that feeding frames costs next to nothing.
    JivMatrix<uchar> frame(int index)
    {
        if (_sheetPeriod > 0)
            return makeFrame(index);
        const bool spot = _spotEvery > 0 && index % _spotEvery == 0;
        std::lock_guard<std::mutex> lock(_cacheMutex);
        JivMatrix<uchar>& cached = spot ? _spotFrame : _plainFrame;
        if (cached.rows() != frameSize().height() || cached.columns() != frameSize().width())
            cached = makeFrame(spot ? 0 : 1);
        return cached;
    }

    JivMatrix<uchar> makeFrame(int index) const
    {
        const QSize size = frameSize();
        JivMatrix<uchar> frame(size.height(), size.width(), Jiv::Uninitialized);
        const int left = size.width() / 8;
        const int right = size.width() - size.width() / 8;
        const bool spot = _spotEvery > 0 && index % _spotEvery == 0;
        for (int r = 0; r < frame.rows(); ++r) {
            uchar* row = frame.row(r);
            const qint64 line = qint64(index) * size.height() + r;
            const bool material = _sheetPeriod <= 0 || (line + _sheetOffset) % _sheetPeriod < _sheetLength;
            for (int c = 0; c < frame.columns(); ++c) {
                uchar value = (material && c >= left && c < right) ? 60 : 200;
                if (material && spot && r >= size.height() / 2 && r < size.height() / 2 + 6 && c >= left + 20 && c < left + 26)
                    value = 10;
                row[c] = value;
            }
        }
        return frame;
    }

private:
    mutable std::mutex _mutex;
    std::mutex _cacheMutex;
    JivMatrix<uchar> _spotFrame;
    JivMatrix<uchar> _plainFrame;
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
