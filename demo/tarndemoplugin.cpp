// The plug-in "TarnDemoPlugin": its entry points and its registration table, which makes
// the three material demonstration engines creatable by class name (as JivEngine) and
// storable in archives while the library is loaded: per engine its archive factory,
// loader, saver, default factory and class-registry entry. The emulator engine, their
// common base, is not registered. The pictures register themselves (the resource trees
// compiled into the library). The home pages are the plug-in "TarnDemoPagesPlugin".
#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/registry/jivplugin.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "demo/tarndemoenginearchive.h"
#include "demo/tarngypsumdemoengine.h"
#include "demo/tarnnonwovendemoengine.h"
#include "demo/tarnplasticdemoengine.h"
#include "qualonversion.h"

// An engine whose graph cannot be built (a plug-in with its operations is not loaded)
// is no engine: the factory gives none and says why, and the host reports a failed
// creation instead of crashing.
#define TARN_DEMO_ENGINE_CONSTRUCT(Class)                                                  \
    template<>                                                                             \
    Class* JivSerializationDetail::construct<Class, JivSerialization::Void>()              \
    {                                                                                      \
        try {                                                                              \
            return new Class();                                                            \
        } catch (const JivException& e) {                                                  \
            jivLog("TarnQualonDemo", QtWarningMsg, "%s", qPrintable(e.message()));         \
            return nullptr;                                                                \
        }                                                                                  \
    }

TARN_DEMO_ENGINE_CONSTRUCT(TarnPlasticDemoEngine)
TARN_DEMO_ENGINE_CONSTRUCT(TarnGypsumDemoEngine)
TARN_DEMO_ENGINE_CONSTRUCT(TarnNonWovenDemoEngine)

namespace {
void registerClasses(JivRegistrationTable& table)
{
    table.addLoadedClass<TarnPlasticDemoEngine>("TarnPlasticDemoEngine", "JivEngine");
    table.addLoadedClass<TarnGypsumDemoEngine>("TarnGypsumDemoEngine", "JivEngine");
    table.addLoadedClass<TarnNonWovenDemoEngine>("TarnNonWovenDemoEngine", "JivEngine");
}
} // namespace

JIV_PLUGIN("TarnDemoPlugin", QUALON_PLUGIN_VERSION, registerClasses)
