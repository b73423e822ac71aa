#include "base/database/tarndatabasebacklog.h"

#include <chrono>

bool TarnDatabaseBacklog::append(TarnDatabaseWork work)
{
    std::lock_guard<std::mutex> lock(_mutex);
    _bytes += work.bytes();
    _work.push_back(std::move(work));
    trimLocked();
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
    _sending = false;
    _changed.notify_all();
}

void TarnDatabaseBacklog::dropProduct(const QByteArray& key)
{
    std::lock_guard<std::mutex> lock(_mutex);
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

void TarnDatabaseBacklog::trimLocked()
{
    // The newest piece always stays: work larger than the limit is sent, not dropped
    // unsent.
    while (_bytes > _limit.load() && _work.size() > 1)
        dropFrontLocked();
}

void TarnDatabaseBacklog::dropFrontLocked()
{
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
