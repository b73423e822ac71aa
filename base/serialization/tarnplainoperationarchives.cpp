// The archived form of the classes that keep nothing but their stored properties: two
// version words and the property list (tarnoperationarchive.h).
#include "base/serialization/tarnoperationarchive.h"

#include "base/database/tarndatabasewriter.h"
#include "base/tarndefectclassifier.h"
#include "base/tarndefectdensitymeasure.h"
#include "base/tarndefectshademeasure.h"
#include "base/tarndefectsizemeasure.h"
#include "base/tarndetectionjoiner.h"
#include "base/tarnedgedetector.h"
#include "base/tarnimageoverlapper.h"
#include "base/tarnlanemarker.h"
#include "base/tarnobservationindexer.h"
#include "base/tarnobservationpacker.h"
#include "base/tarnobservationunpacker.h"
#include "base/tarnproductclassifier.h"
#include "base/tarnrepetitioncounter.h"
#include "base/tarnrollchanger.h"
#include "base/tarnsheetdetector.h"
#include "base/tarnsheetobservationcombiner.h"
#include "base/storage/tarntextfilewriter.h"
#include "base/tarnthresholdingdetector.h"
#include "base/tarnwebobservationcombiner.h"

// Defines the saving and the loading overload for one class, both with the same word count, so the
// two directions cannot drift apart. The class must be complete here and derive from QObject,
// because the object is passed on as a QObject reference; a forward declaration is not enough. The
// functions are ordinary, not inline, so a class may be listed once in the whole program. Keep
// line comments out of the body: the backslash joins the lines, and the rest of the macro would
// become part of the comment.
#define TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(Class)                                                       \
    void jivSerialize(JivGenericOutputArchive& archive, Class& object, unsigned int)                      \
    {                                                                                                     \
        TarnOperationArchive::saveVersionedProperties(archive, object, TarnOperationArchive::plainVersionWords);                \
    }                                                                                                     \
    void jivSerialize(JivGenericInputArchive& archive, Class& object, unsigned int)                       \
    {                                                                                                     \
        TarnOperationArchive::loadVersionedProperties(archive, object, TarnOperationArchive::plainVersionWords);                \
    }

// The order of these lines has no effect, as each one defines its own pair of functions and runs
// nothing. A class belongs here only if its properties are all it has to keep: for
// TarnDatabaseWriter the save interval is archived, but the buffered defects and the open product
// are not.
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnDefectShadeMeasure)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnDatabaseWriter)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnDefectSizeMeasure)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnDetectionJoiner)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnEdgeDetector)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnImageOverlapper)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnObservationPacker)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnObservationUnpacker)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnProductClassifier)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnRollChanger)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnSheetDetector)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnTextFileWriter)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnThresholdingDetector)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnWebObservationCombiner)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnSheetObservationCombiner)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnDefectClassifier)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnDefectDensityMeasure)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnRepetitionCounter)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnLaneMarker)
TARN_DEFINE_PLAIN_OPERATION_ARCHIVE(TarnObservationIndexer)
