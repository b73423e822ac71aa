/*
 * JivSharedPtr<T>: a handle that shares an intrusively counted object.
 *
 * Concept: T has addRef() and release() with a count that is 1 when the object is made
 * (JivSharedObject, or JivSharedD through its ref()). Taking a freshly made object
 * adopts that first reference:
 *
 *     JivSharedPtr<JivOperation> p(new MyOperation);   // count 1, owned by p
 *     JivSharedPtr<JivOperation> q = p;                // count 2
 *
 * To share an object that someone else already holds, pass JivSharedPtr<T>::Share:
 * JivSharedPtr<T>(object, JivSharedPtr<T>::Share) adds a reference.
 *
 * Thread safety: like std::shared_ptr: one handle must not be written from two threads
 * at once; distinct handles of one object may be used in any thread.
 */
#ifndef JIVSHAREDPTR_H
#define JIVSHAREDPTR_H

#include <utility>
#include <type_traits>

namespace JivSharedPtrDetail {
template<class T>
concept HasAddRef = requires(const T& t) { t.addRef(); };

template<class T>
inline void addRef(const T* object) noexcept
{
    if constexpr (HasAddRef<T>)
        object->addRef();
    else
        object->ref();
}
} // namespace JivSharedPtrDetail

template<class T>
class JivSharedPtr
{
public:
    enum ShareTag { Share };

    constexpr JivSharedPtr() noexcept = default;
    constexpr JivSharedPtr(std::nullptr_t) noexcept {}
    // Adopts the creation reference of a freshly made object.
    explicit JivSharedPtr(T* object) noexcept : _object(object) {}
    // Adds a reference to an object held elsewhere.
    JivSharedPtr(T* object, ShareTag) noexcept : _object(object)
    {
        if (_object)
            JivSharedPtrDetail::addRef(_object);
    }
    JivSharedPtr(const JivSharedPtr& other) noexcept : _object(other._object)
    {
        if (_object)
            JivSharedPtrDetail::addRef(_object);
    }
    JivSharedPtr(JivSharedPtr&& other) noexcept : _object(std::exchange(other._object, nullptr)) {}
    template<class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    JivSharedPtr(const JivSharedPtr<U>& other) noexcept : _object(other.data())
    {
        if (_object)
            JivSharedPtrDetail::addRef(_object);
    }
    ~JivSharedPtr()
    {
        if (_object)
            _object->release();
    }

    JivSharedPtr& operator=(const JivSharedPtr& other) noexcept
    {
        JivSharedPtr copy(other);
        swap(copy);
        return *this;
    }
    JivSharedPtr& operator=(JivSharedPtr&& other) noexcept
    {
        JivSharedPtr moved(std::move(other));
        swap(moved);
        return *this;
    }

    void reset() noexcept { JivSharedPtr().swap(*this); }
    // Adopts the creation reference of object (as the constructor does).
    void reset(T* object) noexcept { JivSharedPtr(object).swap(*this); }
    // Gives up the reference without releasing it.
    T* take() noexcept { return std::exchange(_object, nullptr); }
    void swap(JivSharedPtr& other) noexcept { std::swap(_object, other._object); }

    T* data() const noexcept { return _object; }
    T* get() const noexcept { return _object; }
    T& operator*() const noexcept { return *_object; }
    T* operator->() const noexcept { return _object; }
    explicit operator bool() const noexcept { return _object != nullptr; }
    bool operator!() const noexcept { return _object == nullptr; }

    friend bool operator==(const JivSharedPtr& a, const JivSharedPtr& b) noexcept { return a._object == b._object; }
    friend bool operator==(const JivSharedPtr& a, std::nullptr_t) noexcept { return a._object == nullptr; }

private:
    T* _object = nullptr;
};

#endif // JIVSHAREDPTR_H
