/*
 * Makes numbered test frames and hands them to the base class, paced by a thread of its own or on
 * demand through grab(). Both ways end in produce() and run only while _capturing is set, so
 * startCapture() has to come first.
 */
#include "platform/plugins/jivops/jivtestcameradriver.h"

#include "platform/core/jivmatrix.h"
#include "platform/core/jivvariant.h"

#include <chrono>

JivTestCameraDriver::JivTestCameraDriver() = default;

JivTestCameraDriver::~JivTestCameraDriver()
{
    stopCapture();
}

const JivMetaObject* JivTestCameraDriver::jivMetaObject() const
{
    static constexpr JivMetaObject meta{"JivTestCameraDriver", 0, true};
    return &meta;
}

QSize JivTestCameraDriver::frameSize() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _frameSize;
}

void JivTestCameraDriver::setFrameSize(const QSize& size)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _frameSize = size.isValid() ? size : QSize(64, 16);
}

void JivTestCameraDriver::startCapture(bool reset)
{
    // Joins the old thread first: assigning to a std::thread that is still joinable ends the
    // program, and _nextIndex has no lock of its own.
    stopCapture();
    if (reset)
        _nextIndex = 0;
    _capturing.store(true);
    if (!_manual)
        _thread = std::thread([this] {
            const auto period = std::chrono::duration<double>(1.0 / _framesPerSecond);
            auto next = std::chrono::steady_clock::now();
            while (_capturing.load()) {
                produce();
                // Counting from the planned time, not from now, keeps the time spent in produce()
                // from adding up.
                next += std::chrono::duration_cast<std::chrono::steady_clock::duration>(period);
                std::this_thread::sleep_until(next);
            }
        });
}

void JivTestCameraDriver::stopCapture()
{
    _capturing.store(false);
    if (_thread.joinable())
        _thread.join();
}

void JivTestCameraDriver::grab(int count)
{
    for (int i = 0; i < count && _capturing.load(); ++i)
        produce();
}

void JivTestCameraDriver::produce()
{
    const int index = _nextIndex++;
    // With dropEvery 3 the indices 2, 5 and 8 are lost; each is used up all the same.
    if (_dropEvery > 0 && (index + 1) % _dropEvery == 0) {
        reportMissed(index, index);
        return;
    }
    const QSize size = frameSize();
    JivMatrix<uchar> frame(size.height(), size.width(), Jiv::Uninitialized);
    for (int r = 0; r < frame.rows(); ++r) {
        uchar* row = frame.row(r);
        for (int c = 0; c < frame.columns(); ++c)
            row[c] = uchar((index + r + c) & 0xff);
    }
    deliverFrame(JivVariant(frame), index, qint64(1e6 / _framesPerSecond));
}
