/*
 * TarnOperationArchive: the archived form of the plug-in's operation classes, as their
 * serializers write and read it ahead of and around their stored properties.
 *
 *   plain class      uint32 0, uint32 0, the property list (plainForm)
 *   TarnImageSource  uint32 0, uint32 0, uint32 0, the property list, the camera driver as
 *                    a tracked pointer (-1 without driver)
 *   TarnImageMeasure its own form (tarnimagemeasure.h): uint32 0, the compound part, the
 *                    property list, the configuration map, the file name
 * The property list is JivSerialization::saveProperties' (objectName first), read back
 * through each operation's own setters, so a loaded operation is configured exactly as
 * one set by name. Version words are always written; a reader takes them only from an
 * archive whose format version is above 0 and consults none of their values.
 *
 * A plain class needs no archive code: its row in the registration table
 * (tarnregistration.cpp) is addPropertyClass with plainForm. A class with more to store
 * declares its jivSerialize() overloads here and defines them in this folder.
 *
 * Thread safety: runs in the caller's thread, like the archive; the objects read or
 * written belong to that thread for the length of the call.
 */
#ifndef TARNOPERATIONARCHIVE_H
#define TARNOPERATIONARCHIVE_H

#include "platform/core/serialization/jivpropertyserialization.h"

class TarnImageSource;

namespace TarnOperationArchive {

constexpr char logModule[] = "TarnBase";
constexpr JivPropertyForm plainForm{2, logModule};
constexpr JivPropertyForm imageSourceForm{3, logModule};

} // namespace TarnOperationArchive

// Three version words, the property list and the camera driver.
void jivSerialize(JivGenericOutputArchive& archive, TarnImageSource& source, unsigned int version);
void jivSerialize(JivGenericInputArchive& archive, TarnImageSource& source, unsigned int version);

#endif // TARNOPERATIONARCHIVE_H
