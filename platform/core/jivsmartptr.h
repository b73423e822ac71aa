/*
 * JivSmartPtr<T>: sole ownership of a heap object that is deleted when the handle goes
 * out of scope (a scoped pointer). Not copyable; movable.
 *
 * Thread safety: none of its own; a plain value.
 */
#ifndef JIVSMARTPTR_H
#define JIVSMARTPTR_H

#include <memory>

template<class T>
class JivSmartPtr
{
public:
    constexpr JivSmartPtr() noexcept = default;
    explicit JivSmartPtr(T* object) noexcept : _object(object) {}

    T* data() const noexcept { return _object.get(); }
    T* get() const noexcept { return _object.get(); }
    T& operator*() const noexcept { return *_object; }
    T* operator->() const noexcept { return _object.get(); }
    explicit operator bool() const noexcept { return bool(_object); }
    bool operator!() const noexcept { return !_object; }

    void reset(T* object = nullptr) noexcept { _object.reset(object); }
    T* take() noexcept { return _object.release(); }

private:
    std::unique_ptr<T> _object;
};

#endif // JIVSMARTPTR_H
