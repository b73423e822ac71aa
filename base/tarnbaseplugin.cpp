// The plug-in module of tarnbase: its two entry points and the registrations that make
// its operation classes creatable and archivable by class name while it is loaded.
//
// Everything here is a static object of this one source file, so the order of definition
// is the order of construction when the library is loaded, and unloading destroys them in
// reverse: the plug-in entry first of all, then each class in table order (see
// tarnregistration.h for what one row registers and in which order).
//
// Adding a class: include its header below and enable its row in the table, one line
// per class. A class that archives more than its properties declares its own
// jivSerialize overloads in a header included here (see tarnpropertyarchive.h).
#include "platform/core/registry/jivclassinforegisterer.h"
#include "base/tarnregistration.h"
#include "base/serialization/tarnoperationarchive.h"

#include "base/database/tarndatabasewriter.h"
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
#include "base/tarnsheetobservationcombiner.h"
#include "base/tarnsheetdetector.h"
#include "base/storage/tarntextfilewriter.h"
#include "base/tarnthresholdingdetector.h"
#include "base/tarnwebobservationcombiner.h"

extern "C" Q_DECL_EXPORT const char* jiv_get_plugin_name()
{
    return TarnBase::pluginName;
}

extern "C" Q_DECL_EXPORT const char* jiv_get_plugin_version()
{
    return TarnBase::pluginVersion;
}

namespace {

const JivClassInfoRegisterer pluginInfo("plugins", TarnBase::pluginName, nullptr, 0);

// The registration table, in registration order (the number behind each row). Every
// superclass name is "JivOperation" (also for the camera and database operations) except
// the image measure's. A row still commented out is a class not written yet: remove the
// "// " in front of it once the class compiles.
const TarnRegistration<TarnDefectShadeMeasure> defectShadeMeasure("TarnDefectShadeMeasure"); // 1
const TarnRegistration<TarnDatabaseWriter> databaseWriter("TarnDatabaseWriter"); // 2
const TarnRegistration<TarnDefectSizeMeasure> defectSizeMeasure("TarnDefectSizeMeasure"); // 3
const TarnRegistration<TarnDetectionJoiner> detectionJoiner("TarnDetectionJoiner"); // 4
const TarnRegistration<TarnEdgeDetector> edgeDetector("TarnEdgeDetector"); // 5
const TarnRegistration<TarnImageOverlapper> imageOverlapper("TarnImageOverlapper"); // 6
const TarnRegistration<TarnImageSource> imageSource("TarnImageSource"); // 7
const TarnRegistration<TarnObservationPacker> observationPacker("TarnObservationPacker"); // 8
const TarnRegistration<TarnObservationUnpacker> observationUnpacker("TarnObservationUnpacker"); // 9
const TarnRegistration<TarnProductClassifier> productClassifier("TarnProductClassifier"); // 10
const TarnRegistration<TarnRollChanger> rollChanger("TarnRollChanger"); // 11
const TarnRegistration<TarnSheetDetector> sheetDetector("TarnSheetDetector"); // 12
const TarnRegistration<TarnTextFileWriter> textFileWriter("TarnTextFileWriter"); // 13
const TarnRegistration<TarnThresholdingDetector> thresholdingDetector("TarnThresholdingDetector"); // 14
const TarnRegistration<TarnWebObservationCombiner> webObservationCombiner("TarnWebObservationCombiner"); // 15
const TarnRegistration<TarnSheetObservationCombiner> sheetObservationCombiner("TarnSheetObservationCombiner"); // 16
const TarnRegistration<TarnDefectClassifier> defectClassifier("TarnDefectClassifier"); // 17
const TarnRegistration<TarnDefectDensityMeasure> defectDensityMeasure("TarnDefectDensityMeasure"); // 18
const TarnRegistration<TarnRepetitionCounter> repetitionCounter("TarnRepetitionCounter"); // 19
const TarnRegistration<TarnLaneMarker> laneMarker("TarnLaneMarker"); // 20
const TarnRegistration<TarnObservationIndexer> observationIndexer("TarnObservationIndexer"); // 21
const TarnCompoundRegistration<TarnImageMeasure> imageMeasure("TarnImageMeasure"); // 22

} // namespace
