/*
 * Registers the emulated camera and its two texture generators, and archives the camera together
 * with the settings of its current generator. The two jivSerialize overloads must stay mirror
 * images: camera properties, a flag, then the generator's properties only if the flag is 1. Both
 * take their version words from form, which the table also gets for the generators.
 */
#include "platform/plugins/jivemulator/jivemulatorregistration.h"

#include "platform/core/registry/jivregistrationtable.h"
#include "platform/core/serialization/jivpropertyserialization.h"
#include "platform/plugins/jivemulator/jivlinescanemulator.h"
#include "platform/plugins/jivemulator/jivnonwovengenerator.h"
#include "platform/plugins/jivemulator/jivtiledimagegenerator.h"

namespace {
constexpr JivPropertyForm form{1, "Jiv"};
} // namespace

void jivSerialize(JivGenericOutputArchive& archive, JivLineScanEmulator& emulator, unsigned int)
{
    JivSerialization::saveVersionedProperties(archive, emulator, form.versionWords, form.logModule);
    JivTextureGenerator* generator = emulator.textureGenerator();
    archive.writeInt32(generator ? 1 : 0);
    if (generator)
        JivSerialization::saveProperties(archive, generator, form.logModule);
}

void jivSerialize(JivGenericInputArchive& archive, JivLineScanEmulator& emulator, unsigned int)
{
    // Must come first: setting textureGeneratorName among these properties creates the generator
    // that textureGenerator() returns below.
    JivSerialization::loadVersionedProperties(archive, emulator, form.versionWords, form.logModule);
    if (archive.readInt32() == 0)
        return;
    if (JivTextureGenerator* generator = emulator.textureGenerator()) {
        JivSerialization::loadProperties(archive, *generator, form.logModule);
    } else {
        // The generator class is gone (its name failed, with a warning): its settings
        // are read past and dropped.
        QObject scratch;
        // Returning without this read would leave the archive in the middle of the record, and
        // whatever follows would be read from the wrong place.
        JivSerialization::loadProperties(archive, scratch, form.logModule);
    }
}

void JivEmulator::registerClasses(JivRegistrationTable& table)
{
    table.setModule("JivEmulator");
    table.addClass<JivLineScanEmulator>("JivLineScanEmulator", "JivCameraDriver");
    table.addPropertyClass<JivTiledImageGenerator>("JivTiledImageGenerator", "JivTextureGenerator", form);
    table.addPropertyClass<JivNonWovenGenerator>("JivNonWovenGenerator", "JivTextureGenerator", form);
}
