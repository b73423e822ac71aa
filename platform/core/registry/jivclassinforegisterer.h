/*
 * JivClassInfoRegisterer: enters a class in the class registry for as long as it lives.
 *
 * The class registry knows, per class name, the module that registered it, the name of its
 * superclass and the offset of the superclass part in the class (0 in this system). It
 * answers JivKeel::pointerOffset() and so decides what JivKeel::createResource<T>() may
 * create. Each module defines one static registerer per class, after the class's
 * serializers and factory, so that unloading removes the class from the registry first:
 *
 *     static JivClassInfoRegisterer laneMarkerInfo("TarnBase", "TarnLaneMarker", "JivOperation", 0);
 *
 * A plug-in registers itself as ("plugins", pluginName, nullptr, 0) (JIV_PLUGIN does it).
 * All strings are borrowed from the registering module's static storage. A later registerer
 * under an equal class name replaces the entry; a destructor removes only its own entry.
 *
 * Thread safety: registration changes only while libraries load or unload; lookups may
 * come from any thread at other times. The registry is created on first use.
 */
#ifndef JIVCLASSINFOREGISTERER_H
#define JIVCLASSINFOREGISTERER_H

#include "platform/core/jivcoreglobal.h"

class JIVCORE_EXPORT JivClassInfoRegisterer
{
public:
    JivClassInfoRegisterer(const char* module, const char* className, const char* superClassName, int pointerOffset);
    ~JivClassInfoRegisterer();

    JivClassInfoRegisterer(const JivClassInfoRegisterer&) = delete;
    JivClassInfoRegisterer& operator=(const JivClassInfoRegisterer&) = delete;

    const char* module() const { return _module; }
    const char* className() const { return _className; }
    // Null for a class without superclass (and for plug-in entries).
    const char* superClassName() const { return _superClassName; }
    int pointerOffset() const { return _pointerOffset; }

private:
    const char* _module;
    const char* _className;
    const char* _superClassName;
    int _pointerOffset;
};

#endif // JIVCLASSINFOREGISTERER_H
