// Serializers (a version word and the property list), factories and class registry
// entries of the framework operations and drivers, in that order per class.
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/plugins/jivops/jivemulatoriodriver.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/plugins/jivops/jivioinputoperation.h"
#include "platform/plugins/jivops/jiviooutputoperation.h"
#include "platform/plugins/jivops/jivpisooperation.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializertemplate.h"
#include "platform/plugins/jivops/jivtestcameradriver.h"

namespace {
template<class T>
void saveConfiguration(JivGenericOutputArchive& archive, T& object)
{
    archive.writeUInt32(0);
    JivSerialization::saveProperties(archive, &object, "Jiv");
}

template<class T>
void loadConfiguration(JivGenericInputArchive& archive, T& object)
{
    if (archive.formatVersion() > 0)
        archive.readUInt32();
    JivSerialization::loadProperties(archive, object, "Jiv");
}
} // namespace

#define JIVOPS_SERIALIZE(Class)                                                                           \
    void jivSerialize(JivGenericOutputArchive& archive, Class& object, unsigned int) { saveConfiguration(archive, object); } \
    void jivSerialize(JivGenericInputArchive& archive, Class& object, unsigned int) { loadConfiguration(archive, object); }

JIVOPS_SERIALIZE(JivPisoOperation)
JIVOPS_SERIALIZE(JivIoOutputOperation)
JIVOPS_SERIALIZE(JivIoInputOperation)
JIVOPS_SERIALIZE(JivEmulatorIoDriver)
JIVOPS_SERIALIZE(JivTestCameraDriver)

#define JIVOPS_REGISTER(Class, super)                                                                     \
    const JivSerializerTemplate<JivGenericInputArchive, Class> Class##In(#Class);                          \
    const JivSerializerTemplate<JivGenericOutputArchive, Class> Class##Out(#Class);                        \
    const JivSerializationFactory::Template<Class, JivSerialization::Void> Class##Factory(#Class);         \
    const JivClassInfoRegisterer Class##Info(jivOpsModule, #Class, super, 0);

namespace {
const char jivOpsModule[] = "JivOps";
JIVOPS_REGISTER(JivPisoOperation, "JivOperation")
JIVOPS_REGISTER(JivIoOutputOperation, "JivOperation")
JIVOPS_REGISTER(JivIoInputOperation, "JivOperation")
JIVOPS_REGISTER(JivEmulatorIoDriver, "JivIoDriver")
JIVOPS_REGISTER(JivTestCameraDriver, "JivCameraDriver")
} // namespace
