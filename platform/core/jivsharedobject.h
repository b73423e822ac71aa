/*
 * JivSharedObject: an object whose life is governed by an intrusive reference count.
 *
 * Concept: the count is 1 when the object is made, so its maker holds the first
 * reference. Every further holder calls addRef(); release() drops one reference and
 * deletes the object when the count reaches 0. JivSharedPtr<T> does this bookkeeping.
 * Operations shared between the engine and its clients (JivOperationPtr) are the main
 * users. The count is that of JivSharedD; addRef() is its ref().
 *
 * Thread safety: the count is atomic; the object's own state is the derived class's
 * business.
 */
#ifndef JIVSHAREDOBJECT_H
#define JIVSHAREDOBJECT_H

#include "platform/core/jivcoreglobal.h"
#include "platform/core/jivsharedd.h"

class JIVCORE_EXPORT JivSharedObject : public JivSharedD
{
public:
    JivSharedObject() noexcept = default;
    // A copied object is a new object with a count of its own.
    JivSharedObject(const JivSharedObject&) noexcept : JivSharedD() {}
    JivSharedObject& operator=(const JivSharedObject&) noexcept { return *this; }
    ~JivSharedObject() override;

    void addRef() const noexcept { ref(); }
};

#endif // JIVSHAREDOBJECT_H
