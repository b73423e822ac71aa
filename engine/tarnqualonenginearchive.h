/*
 * The archive form of TarnQualonEngine, for the serializers the plug-in registers under
 * "TarnQualonEngine".
 *
 * Body: a version word 0 (the engine base), the engine base's part (its version word and
 * the compound part: children as tracked pointers with their own bodies, exposed
 * sockets, every child output's end points), then the engine's property list: objectName
 * and the nine stored settings (systemName, maximumSpeed, triggerRate,
 * maximumTriggerFrequency, customDefectMeasureName, imageUpdateInterval,
 * ioUpdateInterval, speedUpdateInterval, defectBandwidth). Forwarded settings travel
 * with the children. Probes are not operations and are not stored: loading makes them
 * again (createProbes()).
 *
 * Loading fills an engine made by the archive constructor; the stored settings go
 * through the engine's own setters (so ioUpdateInterval 50 comes back as 100, and a value
 * a setter refuses keeps the default, with a warning). A graph without a child or child
 * property that the engine forwards to is damage: JivSerializationException.
 * Unsupported value types are logged under "TarnQualon".
 */
#ifndef TARNQUALONENGINEARCHIVE_H
#define TARNQUALONENGINEARCHIVE_H

#include "engine/tarnqualonglobal.h"

class JivGenericInputArchive;
class JivGenericOutputArchive;
class TarnQualonEngine;

// Exported: an engine derived from this one (the demonstration engines) stores its
// graph and settings in the same form.
TARNQUALON_EXPORT void jivSerialize(JivGenericOutputArchive& archive, TarnQualonEngine& engine, unsigned int version);
TARNQUALON_EXPORT void jivSerialize(JivGenericInputArchive& archive, TarnQualonEngine& engine, unsigned int version);

#endif // TARNQUALONENGINEARCHIVE_H
