// The archived form of TarnImageSource: three version words, the property list and the
// camera driver as a tracked pointer (tarnoperationarchive.h).
#include "base/serialization/tarnoperationarchive.h"

#include "platform/keel/jivcameradriver.h"
#include "platform/core/jivexception.h"
#include "platform/core/serialization/jivserializationlocation.h"
#include "platform/core/serialization/jivinputarchive.h"
#include "platform/core/serialization/jivoutputarchive.h"
#include "base/tarnimagesource.h"

void jivSerialize(JivGenericOutputArchive& archive, TarnImageSource& source, unsigned int)
{
    using TarnOperationArchive::imageSourceForm;
    JivSerialization::saveVersionedProperties(archive, source, imageSourceForm.versionWords, imageSourceForm.logModule);
    JivOutputArchive<JivGenericOutputArchive>::saveTrackedPointer<JivCameraDriver>(archive, source.driver());
}

void jivSerialize(JivGenericInputArchive& archive, TarnImageSource& source, unsigned int)
{
    // The properties come first, so a driver made from driverName is replaced by the
    // archived one with its own settings.
    using TarnOperationArchive::imageSourceForm;
    JivSerialization::loadVersionedProperties(archive, source, imageSourceForm.versionWords, imageSourceForm.logModule);
    JivCameraDriver* driver = nullptr;
    const bool created = JivInputArchive<JivGenericInputArchive>::loadTrackedPointer<JivCameraDriver>(archive, driver);
    // A driver read earlier belongs to the image source that read it: a second owner
    // would delete it under the first one's feet.
    if (driver && !created && driver != source.driver()) {
        throw JivSerializationException(JivSerializationException::BadNumber, QString(), JivSerializationLocation::inputArchive,
                                        JivSerializationLocation::pointerId);
    }
    // The image source becomes the driver's parent and listener; the driver held before
    // (one made from driverName) is released.
    source.setDriver(driver);
}
