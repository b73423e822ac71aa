/*
 * JivMatrixBlockPool: the process-wide store of pixel memory that matrix blocks have
 * given back, kept for the next block of the same size.
 *
 * Concept: frames and work buffers of a run all have a few sizes, and each lives for a
 * fraction of a second. Large allocations come straight from the kernel, which maps
 * fresh pages on first touch and takes them back on free; at camera rates that costs
 * more than the inspection itself. JivMatrixBlock therefore takes memory of at least
 * minimumBytes() from here and hands it back when its last holder lets go; the pool
 * gives it out again for a request of exactly the same size. Smaller blocks go to the
 * ordinary heap, which recycles them well already.
 *
 * Bound: the pool keeps at most limit() bytes (defaultLimit() unless set). When a
 * returned piece would exceed it, the pieces given back longest ago are freed first. A
 * limit of 0 frees everything at once and keeps nothing.
 *
 * Age: a piece nobody asked for while maximumAge() later pieces came back is freed. Sizes
 * that are asked for once only (a work buffer that grew by a few columns, a large defect
 * picture) would otherwise stay until the limit is reached, so that a line running for
 * days held up to the whole limit in memory that no block of the run can take; a size
 * in use comes back far more often than that and stays. Nor does a piece stay that nobody
 * asked for within maximumIdleMilliseconds(): after a burst of defect pictures (settings
 * that mark every frame) the line may go on without any piece coming back, and would
 * keep the burst's memory for good. Every acquire() and recycle() frees such pieces;
 * releaseIdle() does so for a host that calls it from a timer while nothing comes back.
 * An allocation that fails while pieces are kept frees them all and is tried again.
 *
 * Life cycle: one instance, made on first use and never destroyed (blocks held by
 * static objects may come back during exit). trim() frees what is kept.
 *
 * Thread safety: every function may be called from any thread; one mutex guards the
 * store and is never held while memory is zeroed or copied. Under the address sanitizer
 * kept memory is poisoned, and a piece is poisoned before it enters the store (under
 * the mutex), so that no other thread can take it while the poisoning is still to come.
 */
#ifndef JIVMATRIXBLOCKPOOL_H
#define JIVMATRIXBLOCKPOOL_H

#include "platform/core/jivcoreglobal.h"
#include <QtGlobal>

class JIVCORE_EXPORT JivMatrixBlockPool
{
public:
    // Pieces smaller than this are not pooled.
    static constexpr qint64 minimumBytes() { return 256 * 1024; }
    static constexpr qint64 defaultLimit() { return qint64(512) * 1024 * 1024; }
    // The pieces that may come back after one before it is freed unused.
    static constexpr qint64 maximumAge() { return 1024; }
    // How long a piece may wait unasked before it is freed.
    static constexpr qint64 maximumIdleMilliseconds() { return 5000; }

    // Memory of exactly bytes bytes aligned to alignment(): a kept piece of that size or
    // a new one. Not zeroed. Throws std::bad_alloc.
    static uchar* acquire(qint64 bytes);
    // Gives back memory from acquire() of bytes bytes; it is kept or freed.
    static void recycle(uchar* data, qint64 bytes) noexcept;

    static constexpr std::size_t alignment() { return 64; }

    static qint64 limit();
    static void setLimit(qint64 bytes);
    // Bytes kept now; how many acquire() calls of a pooled size were served from kept
    // memory, and how many took new memory, since the start (for tests and benchmarks).
    static qint64 keptBytes();
    static qint64 reuseCount();
    static qint64 freshCount();
    // Frees everything kept.
    static void trim();
    // Frees the pieces idle longer than maximumIdleMilliseconds(); cheap when none is.
    static void releaseIdle();
};

#endif // JIVMATRIXBLOCKPOOL_H
