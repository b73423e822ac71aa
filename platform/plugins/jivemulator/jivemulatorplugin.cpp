// The entry points of the emulator plug-in.
#include "platform/core/registry/jivplugin.h"
#include "platform/plugins/jivemulator/jivemulatorregistration.h"
#include "qualonversion.h"

JIV_PLUGIN("JivEmulatorPlugin", QUALON_FRAMEWORK_PLUGIN_VERSION, JivEmulator::registerClasses)
