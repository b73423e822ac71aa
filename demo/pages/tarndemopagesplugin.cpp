// The plug-in "TarnDemoPagesPlugin": its entry points and its registration table, which
// makes the three demonstration home pages creatable by class name with their services
// (as QWidget: default factory, page factory and class-registry entry). The pictures the pages show come with the
// demonstration's engines ("TarnDemoPlugin"); without it a page shows no picture.
#include "gui/application/tarnpageregistration.h"
#include "platform/core/registry/jivplugin.h"
#include "demo/pages/tarngypsumdemohomepage.h"
#include "demo/pages/tarnnonwovendemohomepage.h"
#include "demo/pages/tarnplasticdemohomepage.h"
#include "qualonversion.h"

namespace {
void registerClasses(JivRegistrationTable& table)
{
    TarnPageRegistration::addClass<TarnPlasticDemoHomePage>(table, "TarnPlasticDemoHomePage");
    TarnPageRegistration::addClass<TarnGypsumDemoHomePage>(table, "TarnGypsumDemoHomePage");
    TarnPageRegistration::addClass<TarnNonWovenDemoHomePage>(table, "TarnNonWovenDemoHomePage");
}
} // namespace

JIV_PLUGIN("TarnDemoPagesPlugin", QUALON_PLUGIN_VERSION, registerClasses)
