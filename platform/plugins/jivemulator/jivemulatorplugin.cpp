// The entry points of the emulator plug-in.
#include "platform/core/registry/jivplugin.h"

JIV_PLUGIN("JivEmulatorPlugin", "1.0.0")
