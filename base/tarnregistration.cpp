/*
 * Fills the given registration table with one row per operation class, binding a C++ type to its
 * class name, its superclass name and the way it is archived. The module is set first and the rows
 * follow in a fixed order. The function keeps no state of its own, so each call fills just the
 * table it is given.
 */
#include "base/tarnregistration.h"

#include "platform/core/registry/jivregistrationtable.h"
#include "base/database/tarndatabasewriter.h"
#include "base/serialization/tarnoperationarchive.h"
#include "base/storage/tarntextfilewriter.h"
#include "base/tarndefectclassifier.h"
#include "base/tarndefectdensitymeasure.h"
#include "base/tarndefectshademeasure.h"
#include "base/tarndefectsizemeasure.h"
#include "base/tarndetectionjoiner.h"
#include "base/tarnedgedetector.h"
#include "base/tarnimagemeasure.h"
#include "base/tarnimageoverlapper.h"
#include "base/tarnimagesource.h"
#include "base/tarnlanemarker.h"
#include "base/tarnobservationindexer.h"
#include "base/tarnobservationpacker.h"
#include "base/tarnobservationunpacker.h"
#include "base/tarnproductclassifier.h"
#include "base/tarnrepetitioncounter.h"
#include "base/tarnrollchanger.h"
#include "base/tarnsheetdetector.h"
#include "base/tarnsheetobservationcombiner.h"
#include "base/tarnthresholdingdetector.h"
#include "base/tarnwebobservationcombiner.h"

void TarnBase::registerClasses(JivRegistrationTable& table)
{
    // Static storage keeps this string valid after the function has returned, whatever the table
    // does with the pointer.
    static constexpr char operation[] = "JivOperation";
    // The rows that share this form must stay in step with what their archives contain: stored
    // properties and nothing else.
    const JivPropertyForm plain = TarnOperationArchive::plainForm;
    table.setModule(pluginName);
    // The name is a separate string that the compiler does not check against the template
    // argument. Classes are created and archived by it, so changing a name cuts the link to
    // archives that use the old one.
    table.addPropertyClass<TarnDefectShadeMeasure>("TarnDefectShadeMeasure", operation, plain); // 1
    table.addPropertyClass<TarnDatabaseWriter>("TarnDatabaseWriter", operation, plain); // 2
    table.addPropertyClass<TarnDefectSizeMeasure>("TarnDefectSizeMeasure", operation, plain); // 3
    table.addPropertyClass<TarnDetectionJoiner>("TarnDetectionJoiner", operation, plain); // 4
    table.addPropertyClass<TarnEdgeDetector>("TarnEdgeDetector", operation, plain); // 5
    table.addPropertyClass<TarnImageOverlapper>("TarnImageOverlapper", operation, plain); // 6
    // No plain form is passed here, because this class has an archive form of its own. Switching
    // the row to addPropertyClass would change how it is archived.
    table.addClass<TarnImageSource>("TarnImageSource", operation); // 7
    table.addPropertyClass<TarnObservationPacker>("TarnObservationPacker", operation, plain); // 8
    table.addPropertyClass<TarnObservationUnpacker>("TarnObservationUnpacker", operation, plain); // 9
    table.addPropertyClass<TarnProductClassifier>("TarnProductClassifier", operation, plain); // 10
    table.addPropertyClass<TarnRollChanger>("TarnRollChanger", operation, plain); // 11
    table.addPropertyClass<TarnSheetDetector>("TarnSheetDetector", operation, plain); // 12
    table.addPropertyClass<TarnTextFileWriter>("TarnTextFileWriter", operation, plain); // 13
    table.addPropertyClass<TarnThresholdingDetector>("TarnThresholdingDetector", operation, plain); // 14
    table.addPropertyClass<TarnWebObservationCombiner>("TarnWebObservationCombiner", operation, plain); // 15
    table.addPropertyClass<TarnSheetObservationCombiner>("TarnSheetObservationCombiner", operation, plain); // 16
    table.addPropertyClass<TarnDefectClassifier>("TarnDefectClassifier", operation, plain); // 17
    table.addPropertyClass<TarnDefectDensityMeasure>("TarnDefectDensityMeasure", operation, plain); // 18
    table.addPropertyClass<TarnRepetitionCounter>("TarnRepetitionCounter", operation, plain); // 19
    table.addPropertyClass<TarnLaneMarker>("TarnLaneMarker", operation, plain); // 20
    table.addPropertyClass<TarnObservationIndexer>("TarnObservationIndexer", operation, plain); // 21
    // The one row with another superclass name: this class is a compound whose content comes from
    // the archive, so neither the plain form nor the shared superclass string fits it.
    table.addLoadedClass<TarnImageMeasure>("TarnImageMeasure", "JivOperationCompound"); // 22
}
