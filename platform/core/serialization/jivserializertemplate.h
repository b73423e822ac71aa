/*
 * JivSerializerTemplate<Archive, T>: the serializer of class T for one archive type.
 *
 * Define one static object per class and archive type in the class's source file:
 *
 *     static JivSerializerTemplate<JivGenericOutputArchive, TarnRangeTest> rangeOut("TarnRangeTest");
 *
 * serialize() casts the object to T and calls jivSerialize(archive, T&, version), found by
 * argument-dependent lookup next to T; a class may instead specialise
 * JivSerializerTemplate<Archive, T>::serialize. Nothing else is stored: the name stays in
 * the registering module's static storage. See jivserializer.h for the life cycle.
 */
#ifndef JIVSERIALIZERTEMPLATE_H
#define JIVSERIALIZERTEMPLATE_H

#include "platform/core/serialization/jivserializer.h"

template<typename Archive, typename T>
class JivSerializerTemplate : public JivSerializer<Archive>
{
public:
    explicit JivSerializerTemplate(const char* className) : JivSerializer<Archive>(className) {}

    void serialize(Archive& archive, void* object, unsigned int version) const override
    {
        jivSerialize(archive, *static_cast<T*>(object), version);
    }
};

#endif // JIVSERIALIZERTEMPLATE_H
