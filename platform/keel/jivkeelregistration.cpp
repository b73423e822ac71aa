// Registrations of the runtime's own classes: serializers, factories and class registry
// entries (in that order, so that unloading takes the registry entry away first), and the
// Qt meta types that cross libraries.
#include "platform/keel/jivcameradriver.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/keel/jivengine.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/keel/jiviodriver.h"
#include "platform/keel/jivoperationptr.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializertemplate.h"

#include <QMetaType>

// Both compound overloads are thin adapters: the archive templates find them by argument type, and
// the data layout is decided in save() and load().
void jivSerialize(JivGenericOutputArchive& archive, JivOperationCompound& compound, unsigned int version)
{
    compound.save(archive, version);
}

void jivSerialize(JivGenericInputArchive& archive, JivOperationCompound& compound, unsigned int version)
{
    compound.load(archive, version);
}

void jivSerialize(JivGenericOutputArchive& archive, JivEngine& engine, unsigned int version)
{
    // These words precede the engine's own data. The loading overload reads them back with the
    // same count, 1, before engine.load(); changing one side alone would shift everything read
    // after them.
    JivSerialization::writeVersionWords(archive, 1);
    engine.save(archive, version);
}

void jivSerialize(JivGenericInputArchive& archive, JivEngine& engine, unsigned int version)
{
    JivSerialization::readVersionWords(archive, 1);
    engine.load(archive, version);
}

namespace {
const char keelModule[] = "JivKeel";

// Each class repeats one name string in its serializers, factories and class entry, so a rename
// has to change them all.
const JivSerializerTemplate<JivGenericInputArchive, JivOperationCompound> compoundIn("JivOperationCompound");
const JivSerializerTemplate<JivGenericOutputArchive, JivOperationCompound> compoundOut("JivOperationCompound");
const JivSerializationFactory::Template<JivOperationCompound, JivGenericInputArchive> compoundLoader("JivOperationCompound");
const JivSerializationFactory::Template<JivOperationCompound, JivSerialization::Void> compoundFactory("JivOperationCompound");

const JivSerializerTemplate<JivGenericInputArchive, JivEngine> engineIn("JivEngine");
const JivSerializerTemplate<JivGenericOutputArchive, JivEngine> engineOut("JivEngine");
const JivSerializationFactory::Template<JivEngine, JivGenericInputArchive> engineLoader("JivEngine");
const JivSerializationFactory::Template<JivEngine, JivSerialization::Void> engineFactory("JivEngine");

// The third argument names the superclass, null for a root. The entries therefore form the chain
// JivEngine, JivOperationCompound, JivOperation, while the two driver interfaces stand as roots of
// their own.
const JivClassInfoRegisterer operationInfo(keelModule, "JivOperation", nullptr, 0);
const JivClassInfoRegisterer compoundInfo(keelModule, "JivOperationCompound", "JivOperation", 0);
const JivClassInfoRegisterer engineInfo(keelModule, "JivEngine", "JivOperationCompound", 0);
const JivClassInfoRegisterer cameraDriverInfo(keelModule, "JivCameraDriver", nullptr, 0);
const JivClassInfoRegisterer ioDriverInfo(keelModule, "JivIoDriver", nullptr, 0);

// Registering the types by name lets Qt copy such arguments into queued signal deliveries between
// threads.
void registerMetaTypes()
{
    qRegisterMetaType<JivOperation*>("JivOperation*");
    qRegisterMetaType<JivOperationPtr>("JivOperationPtr");
    qRegisterMetaType<JivOperation::State>("JivOperation::State");
}
} // namespace

// Runs the function during static initialization, when the library is loaded, so no explicit setup
// call is needed.
Q_CONSTRUCTOR_FUNCTION(registerMetaTypes)
