/*
 * JivClassName<T>: the name under which the registries know type T.
 *
 * JivKeel::createResource<T>(className) creates a class only when the class registry lists
 * it as derived from JivClassName<T>::value(), and a tracked pointer of type T whose object
 * has no meta object is written under that name. For every QObject-derived type with
 * Q_OBJECT the name is its meta-object class name ("JivOperation", "JivEngine", "QWidget"),
 * so operations, engines and widgets need nothing more. Other types declare theirs once,
 * next to the type:
 *
 *     JIV_DECLARE_CLASS_NAME(TarnClassificationTest, "TarnClassificationTest")
 *
 * (at global scope). A type with neither has no registry name and does not compile here.
 */
#ifndef JIVCLASSNAME_H
#define JIVCLASSNAME_H

#include <QObject>
#include <type_traits>

template<typename T>
struct JivClassName
{
    static const char* value()
    {
        static_assert(std::is_base_of_v<QObject, T>,
                      "declare the registry name of this type with JIV_DECLARE_CLASS_NAME");
        return T::staticMetaObject.className();
    }
};

#define JIV_DECLARE_CLASS_NAME(Type, name)                   \
    template<>                                               \
    struct JivClassName<Type>                                \
    {                                                        \
        static constexpr const char* value() { return name; } \
    };

#endif // JIVCLASSNAME_H
