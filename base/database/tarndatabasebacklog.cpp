/*
 * Queues the writer's work between the side that appends it and the drain that sends it. A take()
 * that returns work must be followed by finished() or giveBack(), which clear _sending; until then
 * the waits do not see the backlog as empty. _bytes is the sum of bytes() over the queued pieces,
 * so taken work counts again only when given back. _mutex guards the queue and the two drain
 * flags, while the loss and progress counters are atomic and can move without it.
 */
#include "base/database/tarndatabasebacklog.h"

#include <algorithm>
#include <chrono>

bool TarnDatabaseBacklog::append(TarnDatabaseWork work)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Measured before the move, while work still holds its contents.
    _bytes += work.bytes();
    _work.push_back(std::move(work));
    trimLocked();
    // The flag changes under the same lock with which take() ends a drain, so work cannot slip in
    // between without a new drain being asked for.
    const bool start = !_draining;
    _draining = true;
    return start;
}

QList<TarnDatabaseWork> TarnDatabaseBacklog::take(int maxCount)
{
    std::lock_guard<std::mutex> lock(_mutex);
    QList<TarnDatabaseWork> taken;
    while (!_work.empty() && taken.size() < maxCount) {
        _bytes -= _work.front().bytes();
        taken.append(std::move(_work.front()));
        _work.pop_front();
        // With a batch, a start and another batch queued, the last batch stays behind: if the
        // start fails, dropProduct() can still find it here.
        if (taken.last().kind == TarnDatabaseWork::ProductStart)
            break;
    }
    _sending = !taken.isEmpty();
    if (taken.isEmpty()) {
        _draining = false;
        _changed.notify_all();
    }
    return taken;
}

void TarnDatabaseBacklog::giveBack(QList<TarnDatabaseWork> work)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // Runs from the back to keep the order: [A, B] given back before C makes A, B, C.
    for (qsizetype i = work.size() - 1; i >= 0; --i) {
        _bytes += work.at(i).bytes();
        _work.push_front(std::move(work[i]));
    }
    _sending = false;
    trimLocked();
    _changed.notify_all();
}

void TarnDatabaseBacklog::finished()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _progress.fetch_add(1);
    _sending = false;
    _changed.notify_all();
}

void TarnDatabaseBacklog::dropProduct(const QByteArray& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
    // The start itself was taken already, so its loss is counted here and not by the scan of the
    // queue.
    _lostProducts.fetch_add(1);
    dropKeyLocked(key);
}

void TarnDatabaseBacklog::countLost(qint64 defects, qint64 products)
{
    _lostDefects.fetch_add(defects);
    _lostProducts.fetch_add(products);
}

void TarnDatabaseBacklog::dropAll()
{
    std::lock_guard<std::mutex> lock(_mutex);
    while (!_work.empty())
        dropFrontLocked();
    _changed.notify_all();
}

qint64 TarnDatabaseBacklog::pendingBytes() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return _bytes;
}

int TarnDatabaseBacklog::pendingCount() const
{
    std::lock_guard<std::mutex> lock(_mutex);
    return int(_work.size());
}

bool TarnDatabaseBacklog::waitUntilEmpty(int msecs)
{
    std::unique_lock<std::mutex> lock(_mutex);
    return _changed.wait_for(lock, std::chrono::milliseconds(msecs),
                             [this] { return _work.empty() && !_sending; });
}

bool TarnDatabaseBacklog::waitWhileProgressing(int idleMsecs)
{
    // In slices, so that progress made without a notification (the session's answers)
    // moves the deadline too.
    constexpr auto slice = std::chrono::milliseconds(50);
    std::unique_lock<std::mutex> lock(_mutex);
    qint64 seen = _progress.load();
    auto idleUntil = std::chrono::steady_clock::now() + std::chrono::milliseconds(idleMsecs);
    for (;;) {
        if (_work.empty() && !_sending)
            return true;
        const auto now = std::chrono::steady_clock::now();
        const qint64 progress = _progress.load();
        if (progress != seen) {
            seen = progress;
            // With idleMsecs 1000, an answer noticed at 900 ms moves the deadline to 1900 ms.
            idleUntil = now + std::chrono::milliseconds(idleMsecs);
        } else if (now >= idleUntil) {
            return false;
        }
        _changed.wait_for(lock, std::min<std::chrono::steady_clock::duration>(slice, idleUntil - now));
    }
}

void TarnDatabaseBacklog::pause(int msecs)
{
    std::unique_lock<std::mutex> lock(_mutex);
    _changed.wait_for(lock, std::chrono::milliseconds(msecs), [this] { return _aborted.load(); });
}

void TarnDatabaseBacklog::abort()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _aborted.store(true);
    _changed.notify_all();
}

bool TarnDatabaseBacklog::resume()
{
    std::lock_guard<std::mutex> lock(_mutex);
    _aborted.store(false);
    // The drain that abort() ended is gone; work that came since needs a new one.
    _sending = false;
    _draining = !_work.empty();
    return _draining;
}

// The total is tested again after each drop, since a dropped start can free several pieces. With a
// limit of 100, defect batches of 60, 30 and 40 bytes make 130; dropping the 60 leaves 70.
void TarnDatabaseBacklog::trimLocked()
{
    // The newest piece always stays: work larger than the limit is sent, not dropped
    // unsent.
    while (_bytes > _limit.load() && _work.size() > 1)
        dropFrontLocked();
}

void TarnDatabaseBacklog::dropFrontLocked()
{
    // Moved out before the pop, so that the key handed to dropKeyLocked() outlives the queue
    // entry.
    TarnDatabaseWork work = std::move(_work.front());
    _work.pop_front();
    _bytes -= work.bytes();
    switch (work.kind) {
    case TarnDatabaseWork::ProductStart:
        _lostProducts.fetch_add(1);
        dropKeyLocked(work.key);
        break;
    case TarnDatabaseWork::DefectBatch:
        _lostDefects.fetch_add(work.defects);
        break;
    case TarnDatabaseWork::ProductClose:
        _lostProducts.fetch_add(1);
        break;
    default:
        break;
    }
}

// Counts defects but no product: both callers have counted the product as lost already, so a close
// erased here must not count it twice.
void TarnDatabaseBacklog::dropKeyLocked(const QByteArray& key)
{
    for (auto it = _work.begin(); it != _work.end();) {
        if (it->key != key) {
            ++it;
            continue;
        }
        // A product start of the same key opens that product again: its work stays.
        if (it->kind == TarnDatabaseWork::ProductStart)
            break;
        if (it->kind == TarnDatabaseWork::DefectBatch)
            _lostDefects.fetch_add(it->defects);
        _bytes -= it->bytes();
        it = _work.erase(it);
    }
}
