// A camera listener for the emulator's tests: keeps the frames it is handed (or only
// their indices, releasing the frames at once) and the runs of lost frames.
#ifndef EMULATORTESTLISTENER_H
#define EMULATORTESTLISTENER_H

#include "platform/keel/jivcameradriver.h"
#include "platform/core/jivmatrix.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPair>

// Records what a camera reports so that a test can look at it while the capture runs. The
// callbacks write under one mutex, and the getters take the same mutex and return copies, so a
// test never walks a list that is growing. Two getters called one after the other may see
// different moments, so lists that are to be compared should be read after stopCapture().
class EmulatorTestListener : public JivCameraDriver::Listener
{
public:
    explicit EmulatorTestListener(bool keepFrames = true) : _keepFrames(keepFrames) {}

    void frameDelivered(const JivVariant& frame, int frameIndex, qint64 elapsedMicroseconds) override
    {
        QMutexLocker lock(&_mutex);
        // A kept frame holds on to the camera's buffer, so a capture with few buffers waits or
        // loses frames until releaseFrames().
        if (_keepFrames)
            _frames.append(frame.value<JivMatrix<uchar>>());
        _indices.append(frameIndex);
        _elapsed = elapsedMicroseconds;
    }

    void framesMissed(int firstIndex, int lastIndex) override
    {
        QMutexLocker lock(&_mutex);
        _missed.append(qMakePair(firstIndex, lastIndex));
    }

    void captureFailed(const QString& reason) override
    {
        QMutexLocker lock(&_mutex);
        _failures.append(reason);
    }

    QStringList failures() const
    {
        QMutexLocker lock(&_mutex);
        return _failures;
    }
    QList<JivMatrix<uchar>> frames() const
    {
        QMutexLocker lock(&_mutex);
        return _frames;
    }
    QList<int> indices() const
    {
        QMutexLocker lock(&_mutex);
        return _indices;
    }
    QList<QPair<int, int>> missed() const
    {
        QMutexLocker lock(&_mutex);
        return _missed;
    }
    qint64 elapsed() const
    {
        QMutexLocker lock(&_mutex);
        return _elapsed;
    }
    int frameCount() const
    {
        // Counts the indices, not the kept frames, so it is right with keepFrames off and does not
        // drop after releaseFrames().
        QMutexLocker lock(&_mutex);
        return int(_indices.size());
    }
    void releaseFrames()
    {
        QMutexLocker lock(&_mutex);
        _frames.clear();
    }

private:
    mutable QMutex _mutex;
    bool _keepFrames;
    QList<JivMatrix<uchar>> _frames;
    QList<int> _indices;
    QList<QPair<int, int>> _missed;
    QStringList _failures;
    qint64 _elapsed = 0;
};

#endif // EMULATORTESTLISTENER_H
