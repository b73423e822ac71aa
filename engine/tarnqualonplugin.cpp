// The plug-in "TarnQualonPlugin": its entry points and its registration table, which
// makes the engine creatable by class name and storable in archives while the library is
// loaded: the factory for archive readers (an engine without graph, for an archive to
// fill), the input and output serializers, the default factory (an engine with its whole
// graph), and last the class-registry entry that makes "TarnQualonEngine" a JivEngine, so
// that an unload takes the entry away before the factories.
#include "platform/core/jivexception.h"
#include "platform/core/jivlog.h"
#include "platform/core/registry/jivplugin.h"
#include "engine/tarnqualonengine.h"
#include "engine/tarnqualonenginearchive.h"
#include "qualonversion.h"

// An engine whose graph cannot be built (a plug-in with its operations is not loaded) is
// no engine: the factory gives none and says why, so a host reports a failed creation
// instead of crashing.
template<>
TarnQualonEngine* JivSerializationDetail::construct<TarnQualonEngine, JivSerialization::Void>()
{
    try {
        return new TarnQualonEngine();
    } catch (const JivException& e) {
        jivLog("TarnQualon", QtWarningMsg, "%s", qPrintable(e.message()));
        return nullptr;
    }
}

namespace {
void registerClasses(JivRegistrationTable& table)
{
    table.addLoadedClass<TarnQualonEngine>("TarnQualonEngine", "JivEngine");
}
} // namespace

JIV_PLUGIN("TarnQualonPlugin", QUALON_PLUGIN_VERSION, registerClasses)
