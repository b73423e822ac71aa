/*
 * JivArchivePointerInfo: one record of an input archive's tracking table.
 *
 * Record n describes the object numbered n: where it lives, the pointer variables that were
 * aimed at it (so they can be re-aimed when a placeholder made for a pointer is replaced
 * by the object read later), and whether its contents have been read as a tracked object.
 *
 * Records are type-aware because the input is not trusted: an archive may name object n
 * where a pointer of another type is expected. A record keeps the dynamic type of its
 * object and a function that throws the object's address as a pointer of that type, so
 * that a pointer of any base type is recovered through the language's own handler matching
 * (a handler for Base* catches a thrown Derived*), and a mismatch gives null instead of a
 * reinterpreted address. The last conversion is cached.
 *
 * Owned by the archive's table; plain data, used by one thread.
 */
#ifndef JIVARCHIVEPOINTERINFO_H
#define JIVARCHIVEPOINTERINFO_H

#include <typeinfo>
#include <vector>

struct JivArchivePointerInfo
{
    using RaiseFunction = void (*)(void* object);
    using DestroyFunction = void (*)(void* object);

    // A pointer variable aimed at the object, with the function that re-aims it.
    struct Variable
    {
        void* variable = nullptr;                                   // a T** in disguise
        bool (*assign)(void* variable, const JivArchivePointerInfo& record) = nullptr;
    };

    void* object = nullptr;                   // address of the most derived object
    const std::type_info* type = nullptr;     // its dynamic type
    RaiseFunction raise = nullptr;            // throws the address as a pointer of that type
    DestroyFunction destroy = nullptr;        // deletes a placeholder; null: not the archive's to delete
    std::vector<Variable> pointers;
    bool loaded = false;

    // The object as a T*, or null when there is none or it is not a T.
    template<typename T> T* as() const
    {
        if (!object)
            return nullptr;
        if (type && *type == typeid(T))
            return static_cast<T*>(object);
        if (_castType && *_castType == typeid(T))
            return static_cast<T*>(_castPointer);
        if (!raise)
            return nullptr;
        T* converted = nullptr;
        try {
            raise(object);
        } catch (T* p) {
            converted = p;
        } catch (...) {
        }
        if (converted) {
            _castType = &typeid(T);
            _castPointer = converted;
        }
        return converted;
    }

    // Points the record at another object (after a placeholder or temporary was replaced).
    void setObject(void* newObject, const std::type_info* newType, RaiseFunction newRaise, DestroyFunction newDestroy)
    {
        object = newObject;
        type = newType;
        raise = newRaise;
        destroy = newDestroy;
        _castType = nullptr;
        _castPointer = nullptr;
    }

private:
    mutable const std::type_info* _castType = nullptr;
    mutable void* _castPointer = nullptr;
};

#endif // JIVARCHIVEPOINTERINFO_H
