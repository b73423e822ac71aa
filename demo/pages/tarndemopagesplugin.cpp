// The plug-in "TarnDemoPagesPlugin": its entry points and its registration table, which
// makes the three demonstration home pages creatable by class name (as QWidget: default
// factory and class-registry entry). The pictures the pages show come with the
// demonstration's engines ("TarnDemoPlugin"); without it a page shows no picture.
#include "platform/core/registry/jivplugin.h"
#include "demo/pages/tarngypsumdemohomepage.h"
#include "demo/pages/tarnnonwovendemohomepage.h"
#include "demo/pages/tarnplasticdemohomepage.h"
#include "qualonversion.h"

namespace {
void registerClasses(JivRegistrationTable& table)
{
    table.addCreatable<TarnPlasticDemoHomePage>("TarnPlasticDemoHomePage", "QWidget");
    table.addCreatable<TarnGypsumDemoHomePage>("TarnGypsumDemoHomePage", "QWidget");
    table.addCreatable<TarnNonWovenDemoHomePage>("TarnNonWovenDemoHomePage", "QWidget");
}
} // namespace

JIV_PLUGIN("TarnDemoPagesPlugin", QUALON_PLUGIN_VERSION, registerClasses)
