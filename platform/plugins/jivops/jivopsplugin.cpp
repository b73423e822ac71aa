// The entry points of the framework plug-in.
#include "platform/core/registry/jivplugin.h"

JIV_PLUGIN("JivOpsPlugin", "1.0.0")
