/*
 * Gives the three demonstration engines one shared save routine and one shared load routine, with
 * a macro producing the typed overloads that forward to them. Both routines visit the same
 * sections in the same order, so a change to one needs its counterpart in the other.
 */
#include "demo/tarndemoenginearchive.h"

#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "demo/tarngypsumdemoengine.h"
#include "demo/tarnnonwovendemoengine.h"
#include "demo/tarnplasticdemoengine.h"

namespace {
const char logModule[] = "TarnQualonDemo";

void saveEngine(JivGenericOutputArchive& archive, TarnEmulatorEngine& engine)
{
    JivSerialization::writeVersionWords(archive, 3);
    // Qualifying the call with JivEngine switches off virtual dispatch: an override of save() in a
    // class derived from JivEngine is not run.
    engine.JivEngine::save(archive, 0);
    JivSerialization::saveProperties(archive, &engine, logModule);
}

void loadEngine(JivGenericInputArchive& archive, TarnEmulatorEngine& engine)
{
    JivSerialization::readVersionWords(archive, 3);
    // Comes before the properties because the forwarding ones reach into the children restored
    // here.
    engine.JivEngine::load(archive, 0);
    JivSerialization::loadProperties(archive, engine, logModule);
    engine.createProbes();
}
} // namespace

// The version argument stays unnamed and unused; the number of version words is fixed in the two
// routines above.
#define TARN_DEMO_ENGINE_ARCHIVE(Class)                                                           \
    void jivSerialize(JivGenericOutputArchive& archive, Class& engine, unsigned int)              \
    {                                                                                             \
        saveEngine(archive, engine);                                                              \
    }                                                                                             \
    void jivSerialize(JivGenericInputArchive& archive, Class& engine, unsigned int)               \
    {                                                                                             \
        loadEngine(archive, engine);                                                              \
    }

TARN_DEMO_ENGINE_ARCHIVE(TarnPlasticDemoEngine)
TARN_DEMO_ENGINE_ARCHIVE(TarnGypsumDemoEngine)
TARN_DEMO_ENGINE_ARCHIVE(TarnNonWovenDemoEngine)
