/*
 * JivPropertySerializer<Archive, T>: the serializer of a class whose archived form is
 * the versioned property list (JivPropertyForm, jivpropertyserialization.h): version
 * words, then the stored properties.
 *
 * A class stored that way needs no archive code of its own: its registration row names
 * the form (JivRegistrationTable::addPropertyClass). A class with more to store writes
 * jivSerialize overloads, usually starting with JivSerialization::saveVersionedProperties,
 * and is registered with addClass. Life cycle and thread rules as for every serializer
 * (jivserializer.h).
 */
#ifndef JIVPROPERTYSERIALIZER_H
#define JIVPROPERTYSERIALIZER_H

#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivserializer.h"

#include <type_traits>

template<typename Archive, typename T>
class JivPropertySerializer : public JivSerializer<Archive>
{
public:
    JivPropertySerializer(const char* className, JivPropertyForm form) : JivSerializer<Archive>(className), _form(form) {}

    void serialize(Archive& archive, void* object, unsigned int) const override
    {
        T& typed = *static_cast<T*>(object);
        if constexpr (std::is_same_v<Archive, JivGenericOutputArchive>)
            JivSerialization::saveVersionedProperties(archive, typed, _form.versionWords, _form.logModule);
        else
            JivSerialization::loadVersionedProperties(archive, typed, _form.versionWords, _form.logModule);
    }

private:
    JivPropertyForm _form;
};

#endif // JIVPROPERTYSERIALIZER_H
