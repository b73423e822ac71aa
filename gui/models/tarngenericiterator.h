/*
 * TarnGenericIterator<T>: the value handle through which views walk a model's products,
 * defects and side edges without holding pointers into the model's storage.
 *
 * Concept: one pointer to a reference-counted, polymorphic Impl that the model supplies
 * (it knows the model and the position). Copies share the Impl; a handle about to move
 * clones a shared Impl first (copy on write), so moving one copy never moves another.
 * A default handle points to the shared NullImpl of its type: invalid, immovable, equal
 * to every other default handle. Two handles are equal when Impl::diff() gives 0.
 *
 * Life cycle: an Impl lives as long as one handle refers to it; the element belongs to
 * the model, and an Impl whose element the model removed becomes invalid. The shared
 * null is made on first use and its first reference is never released.
 *
 * Thread safety: the count is atomic, so handles sharing an Impl may be copied and
 * released in different threads; moving and reading are not synchronised with the model
 * (the views do both in the GUI thread).
 */
#ifndef TARNGENERICITERATOR_H
#define TARNGENERICITERATOR_H

#include "gui/application/tarngui_global.h"
#include "platform/core/jivsharedobject.h"
#include "platform/core/jivsharedptr.h"

template<class T>
class TarnGenericIterator
{
public:
    class Impl : public JivSharedObject
    {
    public:
        ~Impl() override = default;
        // A new implementation at the same position, count 1.
        virtual Impl* clone() const = 0;
        // Moves by n elements; false when the move reached no element.
        virtual bool seek(int n) = 0;
        virtual T value() const = 0;
        // The element as the model holds it; null when invalid.
        virtual T* pointer() const = 0;
        virtual bool isValid() const = 0;
        // This position minus other's, in elements; 0 at the same element.
        virtual int diff(const Impl* other) const = 0;
    };

    class NullImpl final : public Impl
    {
    public:
        Impl* clone() const override
        {
            this->addRef();
            return const_cast<NullImpl*>(this);
        }
        bool seek(int) override { return false; }
        T value() const override { return T(); }
        T* pointer() const override { return nullptr; }
        bool isValid() const override { return false; }
        int diff(const Impl* other) const override { return other == sharedNull() ? 0 : -1; }
    };

    // The one null implementation of this type (defined in tarngui for the three
    // iterator types, so that every library and plug-in sees the same one).
    static Impl* sharedNull();

    TarnGenericIterator() : _impl(sharedNull(), JivSharedPtr<Impl>::Share) {}
    // Adopts a freshly made implementation (its count of 1 passes to the handle).
    explicit TarnGenericIterator(Impl* impl) : _impl(impl) {}
    TarnGenericIterator(const TarnGenericIterator& other) = default;
    TarnGenericIterator& operator=(const TarnGenericIterator& other) = default;
    ~TarnGenericIterator() = default;

    bool isValid() const { return _impl->isValid(); }
    T* operator->() const { return _impl->pointer(); }
    // A copy of the element (a default one for an invalid iterator).
    T value() const { return _impl->value(); }

    TarnGenericIterator& operator++() { return move(1); }
    TarnGenericIterator& operator--() { return move(-1); }
    TarnGenericIterator& operator+=(int n) { return move(n); }
    TarnGenericIterator& operator-=(int n) { return move(-n); }
    TarnGenericIterator operator++(int)
    {
        TarnGenericIterator old(*this);
        move(1);
        return old;
    }
    TarnGenericIterator operator--(int)
    {
        TarnGenericIterator old(*this);
        move(-1);
        return old;
    }
    TarnGenericIterator operator+(int n) const { return TarnGenericIterator(*this).move(n); }
    TarnGenericIterator operator-(int n) const { return TarnGenericIterator(*this).move(-n); }

    // The number of elements from other to this one.
    int operator-(const TarnGenericIterator& other) const { return _impl->diff(other._impl.data()); }

    bool operator==(const TarnGenericIterator& other) const { return _impl->diff(other._impl.data()) == 0; }
    bool operator!=(const TarnGenericIterator& other) const { return !(*this == other); }

    // The implementation, for the model that made it.
    const Impl* impl() const { return _impl.data(); }

private:
    TarnGenericIterator& move(int n)
    {
        if (_impl->isShared())
            _impl.reset(_impl->clone());
        _impl->seek(n);
        return *this;
    }

    JivSharedPtr<Impl> _impl;
};

#endif // TARNGENERICITERATOR_H
