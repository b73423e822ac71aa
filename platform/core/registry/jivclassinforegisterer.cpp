/*
 * Ties a class's entry in the class registry to the lifetime of one object.
 */
#include "platform/core/registry/jivclassinforegisterer.h"

#include "platform/core/registry/jivclassregistry.h"

// Null module and class names become empty strings; a null superclass stays null and ends the walk
// in JivKeel::pointerOffset.
JivClassInfoRegisterer::JivClassInfoRegisterer(const char* module, const char* className, const char* superClassName,
                                               int pointerOffset)
    : _module(module ? module : ""),
      _className(className ? className : ""),
      _superClassName(superClassName),
      _pointerOffset(pointerOffset)
{
    JivClassRegistry::enter(this);
}

JivClassInfoRegisterer::~JivClassInfoRegisterer()
{
    JivClassRegistry::remove(this);
}
