// The plug-in "TarnQualonUiPlugin": its entry points and its registration table, which
// makes the client's pages creatable by class name. The icon tree "uiresources" is
// compiled into the library and registers itself when the library is loaded.
#include "platform/core/registry/jivplugin.h"
#include "ui/plugin/tarnqualonuiregistration.h"
#include "qualonversion.h"

JIV_PLUGIN("TarnQualonUiPlugin", QUALON_PLUGIN_VERSION, TarnQualonUi::registerClasses)
