/*
 * The archived form of an operation class that has no archive code of its own: the plain
 * form of the plug-in's operations, two version words 0 (read back only from an archive
 * whose format version is above 0, their values not consulted) and the stored properties
 * (JivSerialization::saveProperties / loadProperties, log module "TarnBase").
 *
 * JivSerializerTemplate<Archive, T> calls jivSerialize(archive, T&, version) by
 * argument-dependent lookup. These two templates answer that call for every operation
 * class, so a class registered without archive code of its own is still archived in the
 * form readers expect. A class with a form of its own declares plain (non-template)
 * overloads
 *
 *     void jivSerialize(JivGenericOutputArchive& archive, TarnLaneMarker& marker, unsigned int version);
 *     void jivSerialize(JivGenericInputArchive& archive, TarnLaneMarker& marker, unsigned int version);
 *
 * in a header that tarnbaseplugin.cpp includes before its registration table (the
 * plug-in's own are in serialization/tarnoperationarchive.h); a plain function that
 * matches as well as a template is preferred to it, so the overloads take over without
 * any change to the table.
 *
 * Thread safety: runs in the caller's thread, like the archive.
 */
#ifndef TARNPROPERTYARCHIVE_H
#define TARNPROPERTYARCHIVE_H

#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/keel/jivoperation.h"
#include "platform/core/serialization/jivpropertyserialization.h"

#include <concepts>

template<typename T>
    requires std::derived_from<T, JivOperation>
void jivSerialize(JivGenericOutputArchive& archive, T& operation, unsigned int /*version*/)
{
    archive.writeUInt32(0);
    archive.writeUInt32(0);
    JivSerialization::saveProperties(archive, &operation, "TarnBase");
}

template<typename T>
    requires std::derived_from<T, JivOperation>
void jivSerialize(JivGenericInputArchive& archive, T& operation, unsigned int /*version*/)
{
    if (archive.formatVersion() > 0) {
        archive.readUInt32();
        archive.readUInt32();
    }
    JivSerialization::loadProperties(archive, operation, "TarnBase");
}

#endif // TARNPROPERTYARCHIVE_H
