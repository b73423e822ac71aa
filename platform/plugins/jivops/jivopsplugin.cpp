// The entry points of the framework plug-in.
#include "jivplugin.h"

JIV_PLUGIN("JivOpsPlugin", "1.0.0")
