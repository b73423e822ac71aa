/*
 * JivRemoteDescription: what a served object shows of itself, and the meta-object a proxy
 * builds from it.
 *
 * The server describes the members an object declares beyond QObject's: every property
 * (name, type name, writable or not), every signal and every public slot or invokable
 * method (normalised signature, return type name, parameter names), and all class infos.
 * Where a subclass redeclares a name, the most derived declaration wins. The proxy builds
 * a meta-object from it on top of its own base class, with signals first, so that a
 * signal's index among the members is its index among the signals.
 *
 * Encoded with the archive format: C string class name, then int32 counts and entries of
 * class infos (two C strings), properties (two C strings, bool), methods (two C strings,
 * uint8 kind, int32 count of parameter names and the names). Decoding refuses counts
 * beyond what the bytes can hold or above maxMembers and kinds other than signal, slot and
 * method (JivException).
 *
 * Thread safety: a value type. The built meta-object belongs to the caller (free()).
 */
#ifndef JIVREMOTEDESCRIPTION_H
#define JIVREMOTEDESCRIPTION_H

#include "platform/remote/jivremoteglobal.h"

#include <QByteArray>
#include <QList>
#include <QMetaMethod>
#include <QPair>

struct QMetaObject;

struct JIVREMOTE_EXPORT JivRemoteDescription
{
    struct Property
    {
        QByteArray name;
        QByteArray typeName;
        bool writable = false;
    };
    struct Method
    {
        QByteArray signature;
        QByteArray returnType;
        QList<QByteArray> parameterNames;
        QMetaMethod::MethodType kind = QMetaMethod::Slot;
    };

    static constexpr int maxMembers = 4096;

    QByteArray className;
    QList<QPair<QByteArray, QByteArray>> classInfos;
    QList<Property> properties;
    QList<Method> methods;

    static JivRemoteDescription fromMetaObject(const QMetaObject* metaObject);
    QByteArray encode() const;
    static JivRemoteDescription decode(const QByteArray& bytes);
    // A meta-object with these members on top of superClass (malloc'd: free() it).
    QMetaObject* buildMetaObject(const QMetaObject* superClass) const;
};

#endif // JIVREMOTEDESCRIPTION_H
