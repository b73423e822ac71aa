/*
 * TarnRegistration<T>: makes one operation class of the plug-in known by its class name
 * for as long as the plug-in is loaded.
 *
 * One object per class, at namespace scope in tarnbaseplugin.cpp, in the order of the
 * registration table. Its members are constructed in declaration order and destroyed in
 * the reverse order, so a class is entered as
 *
 *   1. its input-archive serializer   JivSerializerTemplate<JivGenericInputArchive, T>
 *   2. its output-archive serializer  JivSerializerTemplate<JivGenericOutputArchive, T>
 *   3. its default factory            JivSerializationFactory::Template<T, JivSerialization::Void>
 *   4. its class-info entry           ("TarnBasePlugin", class name, superclass name, 0)
 *
 * and unloading takes the class-info entry away first, so that no lookup finds a class
 * whose factory is already gone. TarnCompoundRegistration<T> does the same for a compound
 * that is read from archives into an empty object: its input-archive factory,
 * JivSerializationFactory::Template<T, JivGenericInputArchive> (creating T with
 * T(JivSerialization::Void())), comes before everything else, and its superclass is
 * "JivOperationCompound".
 *
 * The class name must be a string literal: the maps and the registry borrow it. The
 * serializers call jivSerialize(archive, T&, version), found next to T; see
 * tarnpropertyarchive.h for the form used by classes without archive code of their own.
 *
 * Thread safety: constructed and destroyed only while the library is loaded or unloaded,
 * in the loading thread.
 */
#ifndef TARNREGISTRATION_H
#define TARNREGISTRATION_H

#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializertemplate.h"
#include "base/tarnpropertyarchive.h"

namespace TarnBase {
// The plug-in's identity; the name is also the module of its class-info entries.
constexpr char pluginName[] = "TarnBasePlugin";
constexpr char pluginVersion[] = "2.0.0-beta-3";
} // namespace TarnBase

template<typename T>
class TarnRegistration
{
public:
    explicit TarnRegistration(const char* className, const char* superClassName = "JivOperation")
        : _input(className)
        , _output(className)
        , _factory(className)
        , _info(TarnBase::pluginName, className, superClassName, 0)
    {
    }

    TarnRegistration(const TarnRegistration&) = delete;
    TarnRegistration& operator=(const TarnRegistration&) = delete;

private:
    JivSerializerTemplate<JivGenericInputArchive, T> _input;
    JivSerializerTemplate<JivGenericOutputArchive, T> _output;
    JivSerializationFactory::Template<T, JivSerialization::Void> _factory;
    JivClassInfoRegisterer _info;
};

template<typename T>
class TarnCompoundRegistration
{
public:
    explicit TarnCompoundRegistration(const char* className)
        : _loader(className)
        , _registration(className, "JivOperationCompound")
    {
    }

    TarnCompoundRegistration(const TarnCompoundRegistration&) = delete;
    TarnCompoundRegistration& operator=(const TarnCompoundRegistration&) = delete;

private:
    JivSerializationFactory::Template<T, JivGenericInputArchive> _loader;
    TarnRegistration<T> _registration;
};

#endif // TARNREGISTRATION_H
