/*
 * Keeps frames in a deque with a running byte total that push() raises and take() lowers under one
 * mutex. The wake flag set by a push stays up until take() empties the deque, so a consumer that
 * leaves frames behind must come back by itself.
 */
#include "platform/remote/jivremotesendqueue.h"

JivRemoteSendQueue::JivRemoteSendQueue(qint64 maxBytes) : _maxBytes(maxBytes)
{
}

JivRemoteSendQueue::PushResult JivRemoteSendQueue::push(QByteArray frame, bool droppable)
{
    QMutexLocker lock(&_mutex);
    PushResult result;
    if (_overflowed) {
        result.result = Overflowed;
        return result;
    }
    const qint64 size = frame.size();
    if (_bytes + size > _maxBytes) {
        if (droppable) {
            ++_dropped;
            result.result = Dropped;
            return result;
        }
        // With a bound of 100, droppable frames of 40 and 30 and a plain one of 20 queued, a new
        // plain frame of 50 drops only the 40.
        for (auto it = _entries.begin(); it != _entries.end() && _bytes + size > _maxBytes;) {
            if (it->droppable) {
                _bytes -= it->frame.size();
                ++_dropped;
                it = _entries.erase(it);
            } else {
                ++it;
            }
        }
        if (_bytes + size > _maxBytes) {
            // The flag is never cleared, so later pushes return early and ask for no further wake.
            _overflowed = true;
            _entries.clear();
            _bytes = 0;
            result.result = Overflowed;
            result.wake = true;   // the consumer closes the connection
            return result;
        }
    }
    _entries.push_back({std::move(frame), droppable});
    _bytes += size;
    result.wake = !_wakePending;
    _wakePending = true;
    return result;
}

QList<QByteArray> JivRemoteSendQueue::take(qint64 budget)
{
    QMutexLocker lock(&_mutex);
    QList<QByteArray> frames;
    qint64 taken = 0;
    // The first frame goes out whatever its size, or one larger than the budget would block the
    // queue for good.
    while (!_entries.empty() && (frames.isEmpty() || taken + _entries.front().frame.size() <= budget)) {
        taken += _entries.front().frame.size();
        frames.append(std::move(_entries.front().frame));
        _entries.pop_front();
    }
    _bytes -= taken;
    if (_entries.empty())
        _wakePending = false;
    return frames;
}

bool JivRemoteSendQueue::overflowed() const
{
    QMutexLocker lock(&_mutex);
    return _overflowed;
}

qint64 JivRemoteSendQueue::queuedBytes() const
{
    QMutexLocker lock(&_mutex);
    return _bytes;
}

qint64 JivRemoteSendQueue::droppedFrames() const
{
    QMutexLocker lock(&_mutex);
    return _dropped;
}
