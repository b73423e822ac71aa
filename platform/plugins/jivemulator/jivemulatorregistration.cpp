// Serializers, factories and class registry entries of the emulated camera and its
// texture generators, in that order per class.
//
// Archive forms: a generator is a version word and its property list; the emulator is a
// version word, its property list (textureGeneratorName among it, which makes the
// generator again) and then the generator's settings: an int32 1 and the generator's
// property list, or an int32 0 without generator.
#include "platform/core/registry/jivclassinforegisterer.h"
#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/plugins/jivemulator/jivlinescanemulator.h"
#include "platform/plugins/jivemulator/jivnonwovengenerator.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/core/serialization/jivserializationfactory.h"
#include "platform/core/serialization/jivserializertemplate.h"
#include "platform/plugins/jivemulator/jivtiledimagegenerator.h"

namespace {
const char logModule[] = "Jiv";

void saveGenerator(JivGenericOutputArchive& archive, JivTextureGenerator& generator)
{
    archive.writeUInt32(0);
    JivSerialization::saveProperties(archive, &generator, logModule);
}

void loadGenerator(JivGenericInputArchive& archive, JivTextureGenerator& generator)
{
    if (archive.formatVersion() > 0)
        archive.readUInt32();
    JivSerialization::loadProperties(archive, generator, logModule);
}
} // namespace

void jivSerialize(JivGenericOutputArchive& archive, JivTiledImageGenerator& object, unsigned int)
{
    saveGenerator(archive, object);
}

void jivSerialize(JivGenericInputArchive& archive, JivTiledImageGenerator& object, unsigned int)
{
    loadGenerator(archive, object);
}

void jivSerialize(JivGenericOutputArchive& archive, JivNonWovenGenerator& object, unsigned int)
{
    saveGenerator(archive, object);
}

void jivSerialize(JivGenericInputArchive& archive, JivNonWovenGenerator& object, unsigned int)
{
    loadGenerator(archive, object);
}

void jivSerialize(JivGenericOutputArchive& archive, JivLineScanEmulator& emulator, unsigned int)
{
    archive.writeUInt32(0);
    JivSerialization::saveProperties(archive, &emulator, logModule);
    JivTextureGenerator* generator = emulator.textureGenerator();
    archive.writeInt32(generator ? 1 : 0);
    if (generator)
        JivSerialization::saveProperties(archive, generator, logModule);
}

void jivSerialize(JivGenericInputArchive& archive, JivLineScanEmulator& emulator, unsigned int)
{
    if (archive.formatVersion() > 0)
        archive.readUInt32();
    JivSerialization::loadProperties(archive, emulator, logModule);
    if (archive.readInt32() == 0)
        return;
    if (JivTextureGenerator* generator = emulator.textureGenerator()) {
        JivSerialization::loadProperties(archive, *generator, logModule);
    } else {
        // The generator class is gone (its name failed, with a warning): its settings
        // are read past and dropped.
        QObject scratch;
        JivSerialization::loadProperties(archive, scratch, logModule);
    }
}

#define JIVEMULATOR_REGISTER(Class, super)                                                                \
    const JivSerializerTemplate<JivGenericInputArchive, Class> Class##In(#Class);                          \
    const JivSerializerTemplate<JivGenericOutputArchive, Class> Class##Out(#Class);                        \
    const JivSerializationFactory::Template<Class, JivSerialization::Void> Class##Factory(#Class);         \
    const JivClassInfoRegisterer Class##Info(jivEmulatorModule, #Class, super, 0);

namespace {
const char jivEmulatorModule[] = "JivEmulator";
JIVEMULATOR_REGISTER(JivLineScanEmulator, "JivCameraDriver")
JIVEMULATOR_REGISTER(JivTiledImageGenerator, "JivTextureGenerator")
JIVEMULATOR_REGISTER(JivNonWovenGenerator, "JivTextureGenerator")
} // namespace
