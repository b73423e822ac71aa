/*
 * TarnDataMapArchive: the data-map body, the archive form of a TarnDataMap.
 *
 * Every archived observation, class description and output description embeds it after
 * its own header fields, and the map's registered serializers ("TarnDataMap") read and
 * write it standalone and for every sub-map. It has no version word of its own.
 *
 *   C string   "0" when the map has no node list (the body ends here), else ""
 *   uint8      0
 *   int32      N, the node count
 *   N nodes, each a tracked object of the archive:
 *     int32    object number; when this node's storage was written to the archive
 *              before, nothing else follows
 *     uint8 0, int32 role, the value in variant form (uint8 0, uint32 type id, payload)
 *     sub-map  a tracked pointer: int32 -1 for none; else the number and, the first time
 *              that map is written, C string "TarnDataMap", uint8 0 and its body
 *
 * Reading replaces the nodes the map had; it detaches first. It is bounded like every
 * read of outside data: a node count larger than the bytes left can hold, object numbers
 * out of range, nesting deeper than the archive allows, a bad marker or version byte all
 * throw JivSerializationException (codes of jivexception.h), leaving the map with what
 * was read up to that point. A node number that names a node read before gives a copy of
 * that node (the writer produces this when two maps sharing one record go to one
 * archive), and a sub-map number that names a map read completely before gives a new
 * sub-map sharing that map's record, so no object ever has two owners; a number that
 * names anything else (a map still being read, an observation) is refused, so no map can
 * come to contain itself.
 *
 * Writing pins the map's record in the archive until the archive is destroyed, so node
 * addresses are not reused within one archive.
 *
 * Thread safety: that of the archive.
 */
#ifndef TARNDATAMAPARCHIVE_H
#define TARNDATAMAPARCHIVE_H

#include "core/tarncore_global.h"
#include "core/tarndatamap.h"

#include "platform/core/registry/jivclassname.h"

class JivGenericInputArchive;
class JivGenericOutputArchive;

class TARNCORE_EXPORT TarnDataMapArchive
{
public:
    // The archive class name of a data map.
    static constexpr const char* className = "TarnDataMap";

    static void save(JivGenericOutputArchive& archive, const TarnDataMap& map);
    static void load(JivGenericInputArchive& archive, TarnDataMap& map);
};

JIV_DECLARE_CLASS_NAME(TarnDataMap, "TarnDataMap")

// The registered serializers' entry points (argument-dependent lookup).
TARNCORE_EXPORT void jivSerialize(JivGenericOutputArchive& archive, TarnDataMap& map, unsigned int version);
TARNCORE_EXPORT void jivSerialize(JivGenericInputArchive& archive, TarnDataMap& map, unsigned int version);

#endif // TARNDATAMAPARCHIVE_H
