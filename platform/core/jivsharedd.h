/*
 * JivSharedD: the base of shared records (the "d" of an implicitly shared handle).
 *
 * Concept: a record holds the state that several handles share. Its count is 1 when it
 * is made, so the handle that creates it owns it without a further increment; each
 * further handle calls ref(), each handle that lets go calls release(), and the release
 * that brings the count to 0 deletes the record through its virtual destructor, so a
 * handle may hold a derived record through a pointer to this base.
 *
 * Life cycle: new Record (count 1) -> ref()/release() by handles -> deleted at 0.
 * A copy of a record (for a detach) starts again at count 1.
 *
 * Thread safety: the count is atomic; handles in different threads may share one record.
 * The record's other state is not protected: handles detach before they write.
 *
 * Hand-over: a record that isShared() reports unshared may be written at once, in place,
 * although another thread read it a moment ago: its release() (ordered) and the acquire
 * load of isShared() and refCount() order every access made through the released handle
 * before whatever the sole holder does next. A frame buffer that a camera reuses once the
 * pipeline has let go of it relies on exactly this.
 */
#ifndef JIVSHAREDD_H
#define JIVSHAREDD_H

#include "platform/core/jivcoreglobal.h"
#include <QAtomicInt>

class JIVCORE_EXPORT JivSharedD
{
public:
    JivSharedD() noexcept : _count(1) {}
    // A copy is a new record: it starts with a count of its own.
    JivSharedD(const JivSharedD&) noexcept : _count(1) {}
    JivSharedD& operator=(const JivSharedD&) = delete;
    virtual ~JivSharedD();

    void ref() const noexcept { _count.ref(); }
    // Drops one reference; the last one deletes the record. Returns true when it did.
    bool release() const noexcept
    {
        if (!_count.deref()) {
            delete this;
            return true;
        }
        return false;
    }
    int refCount() const noexcept { return _count.loadAcquire(); }
    bool isShared() const noexcept { return _count.loadAcquire() != 1; }

private:
    mutable QAtomicInt _count;
};

#endif // JIVSHAREDD_H
