/*
 * Puts a run of version words in front of an object's property list and takes it off again on
 * loading. Both directions need the same word count, since nothing in the archive marks where the
 * list starts.
 */
#include "base/serialization/tarnoperationarchive.h"

#include "platform/core/serialization/jivgenericinputarchive.h"
#include "platform/core/serialization/jivgenericoutputarchive.h"
#include "platform/core/serialization/jivpropertyserialization.h"

namespace {
const char logModule[] = "TarnBase";
}

namespace TarnOperationArchive {

void writeVersionWords(JivGenericOutputArchive& archive, int count)
{
    for (int i = 0; i < count; ++i)
        archive.writeUInt32(0);
}

void readVersionWords(JivGenericInputArchive& archive, int count)
{
    // Such an archive holds no version words; reading them here would eat the first bytes of the
    // property list.
    if (archive.formatVersion() <= 0)
        return;
    for (int i = 0; i < count; ++i)
        archive.readUInt32();
}

void saveVersionedProperties(JivGenericOutputArchive& archive, const QObject& object, int versionWords)
{
    writeVersionWords(archive, versionWords);
    JivSerialization::saveProperties(archive, &object, logModule);
}

void loadVersionedProperties(JivGenericInputArchive& archive, QObject& object, int versionWords)
{
    readVersionWords(archive, versionWords);
    JivSerialization::loadProperties(archive, object, logModule);
}

} // namespace TarnOperationArchive
