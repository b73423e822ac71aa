// The plug-in "TarnDemoPlugin": its entry points and the registrations that make the
// three material demonstration engines creatable by class name (as JivEngine) and
// storable in archives while the library is loaded. The pictures register themselves
// (the resource trees compiled into the library).
//
// Static objects of this one source file, constructed in definition order at load and
// destroyed in reverse at unload: the plug-in entry, then per engine its archive
// factory, loader, saver, default factory and class-registry entry. The emulator engine,
// their common base, is not registered.
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/jivlog.h"
#include "platform/core/registry/jivplugin.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializertemplate.h"
#include "demo/tarndemoenginearchive.h"
#include "demo/tarngypsumdemoengine.h"
#include "demo/tarnnonwovendemoengine.h"
#include "demo/tarnplasticdemoengine.h"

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

JIV_PLUGIN("TarnDemoPlugin", "2.0.0-beta-3")

#define TARN_DEMO_ENGINE_REGISTER(Class)                                                                  \
    const JivSerializationFactory::Template<Class, JivGenericInputArchive> Class##Loader(#Class);         \
    const JivSerializerTemplate<JivGenericInputArchive, Class> Class##In(#Class);                          \
    const JivSerializerTemplate<JivGenericOutputArchive, Class> Class##Out(#Class);                        \
    const JivSerializationFactory::Template<Class, JivSerialization::Void> Class##Factory(#Class);         \
    const JivClassInfoRegisterer Class##Info(jivPluginNameText, #Class, "JivEngine", 0);

namespace {
TARN_DEMO_ENGINE_REGISTER(TarnPlasticDemoEngine)
TARN_DEMO_ENGINE_REGISTER(TarnGypsumDemoEngine)
TARN_DEMO_ENGINE_REGISTER(TarnNonWovenDemoEngine)
} // namespace
