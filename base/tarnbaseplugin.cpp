// The entry points of the tarnbase plug-in; its classes are in its registration table
// (tarnregistration.cpp).
#include "platform/core/registry/jivplugin.h"
#include "base/tarnregistration.h"
#include "qualonversion.h"

JIV_PLUGIN("TarnBasePlugin", QUALON_PLUGIN_VERSION, TarnBase::registerClasses)
