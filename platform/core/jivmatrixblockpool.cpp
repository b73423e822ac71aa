#include "platform/core/jivmatrixblockpool.h"

#include "platform/core/jivclock.h"

#include <algorithm>
#include <limits>
#include <mutex>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Kept memory is poisoned, so a use after the last holder let go is still reported.
#define JIV_POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), std::size_t(n))
#define JIV_POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), std::size_t(n))
#else
#define JIV_POOL_POISON(p, n) ((void)(p), (void)(n))
#define JIV_POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace {

struct Piece
{
    uchar* data;
    qint64 bytes;
    qint64 returned; // the store's count of returns when it came back
    qint64 returnedAt; // monotonic milliseconds when it came back
};

struct Store
{
    std::mutex mutex;
    std::vector<Piece> pieces; // oldest first
    qint64 kept = 0;
    qint64 limit = JivMatrixBlockPool::defaultLimit();
    qint64 reused = 0;
    qint64 fresh = 0;
    qint64 returns = 0; // pieces taken into the store since the start
};

Store& store()
{
    // Never destroyed: blocks owned by static objects come back after exit() began.
    static Store* s = new Store;
    return *s;
}

void freeMemory(uchar* data) noexcept
{
    ::operator delete(data, std::align_val_t(JivMatrixBlockPool::alignment()));
}

qint64 readLocked(qint64 Store::*field)
{
    Store& s = store();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.*field;
}

void freePieces(const std::vector<Piece>& pieces) noexcept
{
    for (const Piece& p : pieces) {
        JIV_POOL_UNPOISON(p.data, p.bytes);
        freeMemory(p.data);
    }
}

// Takes the oldest pieces out until kept + incoming fits the limit and none is older than
// the maximum age or idle longer than the maximum idle time; returns them so that they are
// freed outside the lock. The store is in the order the pieces came back, so the old ones
// lead it.
std::vector<Piece> evictFor(Store& s, qint64 incoming, qint64 now)
{
    std::vector<Piece> evicted;
    std::size_t n = 0;
    const auto tooOld = [&s, now](const Piece& p) {
        return s.returns - p.returned > JivMatrixBlockPool::maximumAge()
               || now - p.returnedAt > JivMatrixBlockPool::maximumIdleMilliseconds();
    };
    while (n < s.pieces.size() && (s.kept + incoming > s.limit || tooOld(s.pieces[n]))) {
        s.kept -= s.pieces[n].bytes;
        evicted.push_back(s.pieces[n]);
        ++n;
    }
    s.pieces.erase(s.pieces.begin(), s.pieces.begin() + std::ptrdiff_t(n));
    return evicted;
}

} // namespace

uchar* JivMatrixBlockPool::acquire(qint64 bytes)
{
    if (bytes <= 0 || quint64(bytes) > quint64(std::numeric_limits<std::size_t>::max()))
        throw std::bad_alloc();
    if (bytes >= minimumBytes()) {
        Store& s = store();
        const qint64 now = Jiv::monotonicMilliseconds();
        std::vector<Piece> evicted;
        uchar* data = nullptr;
        {
            std::lock_guard<std::mutex> lock(s.mutex);
            evicted = evictFor(s, 0, now);
            // The newest piece of the size is the likeliest to be still in the caches.
            for (auto it = s.pieces.rbegin(); it != s.pieces.rend(); ++it) {
                if (it->bytes != bytes)
                    continue;
                data = it->data;
                s.pieces.erase(std::next(it).base());
                s.kept -= bytes;
                ++s.reused;
                JIV_POOL_UNPOISON(data, bytes);
                break;
            }
            if (!data)
                ++s.fresh;
        }
        freePieces(evicted);
        if (data)
            return data;
    }
    try {
        return static_cast<uchar*>(::operator new(std::size_t(bytes), std::align_val_t(alignment())));
    } catch (const std::bad_alloc&) {
        // What is kept for other sizes may be just what the address space lacks.
        if (keptBytes() == 0)
            throw;
        trim();
        return static_cast<uchar*>(::operator new(std::size_t(bytes), std::align_val_t(alignment())));
    }
}

void JivMatrixBlockPool::recycle(uchar* data, qint64 bytes) noexcept
{
    if (!data)
        return;
    if (bytes < minimumBytes()) {
        freeMemory(data);
        return;
    }
    Store& s = store();
    std::vector<Piece> evicted;
    bool keep = false;
    const qint64 now = Jiv::monotonicMilliseconds();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (bytes <= s.limit) {
            // Poisoned before it is in the store: once the lock is open another thread may
            // take the piece and unpoison it, and a late poisoning would then fall on memory
            // that thread already uses.
            JIV_POOL_POISON(data, bytes);
            try {
                ++s.returns;
                evicted = evictFor(s, bytes, now);
                s.pieces.push_back(Piece{data, bytes, s.returns, now});
                s.kept += bytes;
                keep = true;
            } catch (...) {
                // No room to note the piece: it is freed like one over the limit.
                JIV_POOL_UNPOISON(data, bytes);
            }
        }
    }
    if (!keep)
        freeMemory(data);
    freePieces(evicted);
}

qint64 JivMatrixBlockPool::limit()
{
    return readLocked(&Store::limit);
}

void JivMatrixBlockPool::setLimit(qint64 bytes)
{
    Store& s = store();
    std::vector<Piece> evicted;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.limit = std::max<qint64>(bytes, 0);
        evicted = evictFor(s, 0, Jiv::monotonicMilliseconds());
    }
    freePieces(evicted);
}

void JivMatrixBlockPool::releaseIdle()
{
    Store& s = store();
    const qint64 now = Jiv::monotonicMilliseconds();
    std::vector<Piece> evicted;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        evicted = evictFor(s, 0, now);
    }
    freePieces(evicted);
}

qint64 JivMatrixBlockPool::keptBytes()
{
    return readLocked(&Store::kept);
}

qint64 JivMatrixBlockPool::reuseCount()
{
    return readLocked(&Store::reused);
}

qint64 JivMatrixBlockPool::freshCount()
{
    return readLocked(&Store::fresh);
}

void JivMatrixBlockPool::trim()
{
    Store& s = store();
    std::vector<Piece> all;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        all.swap(s.pieces);
        s.kept = 0;
    }
    freePieces(all);
}
