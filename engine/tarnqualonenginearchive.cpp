/*
 * Writes an engine to an archive and fills one from it in the same order: version words, base
 * part, properties. A step changed in one function needs its counterpart changed in the other.
 */
#include "engine/tarnqualonenginearchive.h"

#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "engine/tarnqualonengine.h"
#include "platform/core/jivexception.h"

namespace {
const char logModule[] = "TarnQualon";
} // namespace

void jivSerialize(JivGenericOutputArchive& archive, TarnQualonEngine& engine, unsigned int)
{
    JivSerialization::writeVersionWords(archive, 1);
    engine.JivEngine::save(archive, 0);
    JivSerialization::saveProperties(archive, &engine, logModule);
}

void jivSerialize(JivGenericInputArchive& archive, TarnQualonEngine& engine, unsigned int)
{
    JivSerialization::readVersionWords(archive, 1);
    engine.JivEngine::load(archive, 0);
    JivSerialization::loadProperties(archive, engine, logModule);
    engine.createProbes();
    // An archive whose graph lacks what the engine forwards to is a damaged one.
    try {
        // Runs last, when children and settings are in place. Only JivExecutionException is
        // translated, keeping its message; by then the engine is already filled, so a throw leaves
        // it loaded.
        engine.resolveAliases();
    } catch (const JivExecutionException& e) {
        throw JivSerializationException(JivSerializationException::NoFactory, e.message(), __FILE__, __LINE__);
    }
}
