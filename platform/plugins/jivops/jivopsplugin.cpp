// The entry points of the framework plug-in.
#include "platform/core/registry/jivplugin.h"
#include "platform/plugins/jivops/jivopsregistration.h"
#include "qualonversion.h"

JIV_PLUGIN("JivOpsPlugin", QUALON_FRAMEWORK_PLUGIN_VERSION, JivOps::registerClasses)
