/*
 * JivTestCameraDriver ("JivTestCameraDriver"): a synthetic camera for tests.
 *
 * Frames are 8-bit grey matrices of frameSize (default 64 x 16) whose pixel (r, c) of
 * frame i is (i + r + c) mod 256, so a test can tell which frame it holds. In free run a
 * thread of the driver delivers framesPerSecond frames a second with the nominal
 * interval as elapsed time; with manual set no thread runs and grab(n) delivers n frames
 * in the calling thread. dropEvery n > 0 loses every n-th frame index (reported through
 * framesMissed, as a real camera reports a full buffer).
 */
#ifndef JIVTESTCAMERADRIVER_H
#define JIVTESTCAMERADRIVER_H

#include "platform/keel/jivcameradriver.h"
#include <QSize>
#include <atomic>
#include <mutex>
#include <thread>

class JivTestCameraDriver : public JivCameraDriver
{
    Q_OBJECT
    Q_PROPERTY(QSize frameSize READ frameSize WRITE setFrameSize)
    Q_PROPERTY(double framesPerSecond READ framesPerSecond WRITE setFramesPerSecond)
    Q_PROPERTY(bool manual READ manual WRITE setManual)
    Q_PROPERTY(int dropEvery READ dropEvery WRITE setDropEvery)

public:
    JivTestCameraDriver();
    ~JivTestCameraDriver() override;

    const JivMetaObject* jivMetaObject() const override;
    void startCapture(bool reset) override;
    void stopCapture() override;
    bool isCapturing() const override { return _capturing.load(); }

    QSize frameSize() const;
    void setFrameSize(const QSize& size);
    double framesPerSecond() const { return _framesPerSecond; }
    void setFramesPerSecond(double fps) { _framesPerSecond = fps > 0 ? fps : 1.0; }
    bool manual() const { return _manual; }
    void setManual(bool manual) { _manual = manual; }
    int dropEvery() const { return _dropEvery; }
    void setDropEvery(int n) { _dropEvery = n < 0 ? 0 : n; }

    Q_INVOKABLE void grab(int count);

private:
    void produce();

    mutable std::mutex _mutex;
    QSize _frameSize{64, 16};
    double _framesPerSecond = 100.0;
    bool _manual = false;
    int _dropEvery = 0;
    int _nextIndex = 0;
    std::atomic<bool> _capturing{false};
    std::thread _thread;
};

#endif // JIVTESTCAMERADRIVER_H
