// The plug-in "TarnQualonPlugin": its entry points and the registrations that make the
// engine creatable by class name and storable in archives while the library is loaded.
//
// Static objects of this one source file, constructed in definition order when the
// library loads and destroyed in reverse order when it unloads: the plug-in entry, the
// factory for archive readers (an engine without graph, for an archive to fill), the
// input and output serializers, the default factory (an engine with its whole graph),
// and last the class-registry entry that makes "TarnQualonEngine" a JivEngine, so that
// an unload takes the entry away before the factories.
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/jivlog.h"
#include "platform/core/registry/jivplugin.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializertemplate.h"
#include "engine/tarnqualonengine.h"
#include "engine/tarnqualonenginearchive.h"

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

JIV_PLUGIN("TarnQualonPlugin", "2.0.0-beta-3")

namespace {
const char className[] = "TarnQualonEngine";

const JivSerializationFactory::Template<TarnQualonEngine, JivGenericInputArchive> engineLoader(className);
const JivSerializerTemplate<JivGenericInputArchive, TarnQualonEngine> engineIn(className);
const JivSerializerTemplate<JivGenericOutputArchive, TarnQualonEngine> engineOut(className);
const JivSerializationFactory::Template<TarnQualonEngine, JivSerialization::Void> engineFactory(className);
const JivClassInfoRegisterer engineInfo(jivPluginNameText, className, "JivEngine", 0);
} // namespace
