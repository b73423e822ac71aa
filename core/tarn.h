/*
 * Tarn: the vocabulary every library and plug-in of the system shares.
 *
 * The data roles under which values are kept in a data map (and so in every
 * observation), the variant type ids of the observation kinds, the small enumerations
 * that operations and the engine use as property types, the storage levels and shade
 * classes, the product identifier type and its constants, and the functions that name
 * these numbers for people (translated, context "Tarn") and for stores (plain ASCII).
 *
 * The namespace carries a Qt meta-object (Tarn::staticMetaObject) with the five
 * enumerations ObservationDataRole, ObservationType, ProductBrightness,
 * EdgeFinderOption and EdgeFinderOptions (a flag type), in that order, so that
 * properties of these types convert between enumerator names and numbers. Operations
 * and the engine list it among their related meta-objects.
 *
 * State: none beyond the meta type "Tarn::ProductId", which the library registers when
 * it is loaded (iProductIdMetaType is 0 before that). Every function here is pure and
 * may be called from any thread.
 */
#ifndef TARN_H
#define TARN_H

#include "core/tarncore_global.h"

#include <QFlags>
#include <QObject>
#include <QString>

namespace Tarn {
Q_NAMESPACE_EXPORT(TARNCORE_EXPORT)

// Role numbers of data-map values. Ranges: core roles 0 to 5, defect measurements
// 1000 to 1012, custom defect measurements from 1500, product measurements 2000 to 2010,
// application roles from 50000 (the client keeps its display roles just above it).
enum ObservationDataRole {
    ClassificationRole = 0,
    StorageLevelRole = 1,
    OutputChannelRole = 2,
    DatabaseClassIdRole = 3,
    SheetEdgeRole = 4,
    LaneIndexRole = 5,
    LastCoreRole = 5,
    FirstDefectMeasurementRole = 1000,
    DefectShadeClassRole = 1000,
    DefectContrastRole = 1001,
    DefectDiameterRole = 1002,
    DefectAreaRole = 1003,
    DefectWidthRole = 1004,
    DefectLengthRole = 1005,
    RepetitionCountRole = 1006,
    RepetitionDistanceRole = 1007,
    AspectRatioRole = 1008,
    DistanceToLeftProductEdgeRole = 1009,
    DistanceToRightProductEdgeRole = 1010,
    DistanceToLeftLaneEdgeRole = 1011,
    DistanceToRightLaneEdgeRole = 1012,
    LastDefectMeasurementRole = 1012,
    FirstCustomDefectMeasurementRole = 1500,
    FirstProductMeasurementRole = 2000,
    ProductLengthRole = 2000,
    MeanProductWidthRole = 2001,
    MinProductWidthRole = 2002,
    MaxProductWidthRole = 2003,
    ProductWidthDifferenceRole = 2004,
    DefectCountRole = 2005,
    MeanDefectDensityRole = 2006,
    LeftEdgeMeanRole = 2007,
    RightEdgeMeanRole = 2008,
    LeftSafetyMarginRole = 2009,
    RightSafetyMarginRole = 2010,
    LastProductMeasurementRole = 2010,
    UserRole = 50000
};
Q_ENUM_NS(ObservationDataRole)

// Variant type ids of the observation kinds. All share the upper 23 bits of Observation;
// the low nine bits are three 3-bit fields, one per level of the class tree below the
// abstract base (bits 6 to 8, 3 to 5, 0 to 2). A class takes its parent's id and fills
// the first zero field, so "is C or derived from C" is a masked compare (the family
// tests below); users rely on exactly this layout.
enum ObservationType {
    Observation = 0x19117600,
    LengthObservation = 0x19117640,
    ProductObservation = 0x19117680,
    LocationObservation = 0x19117648,
    SideEdgeObservation = 0x19117650,
    EndEdgeObservation = 0x19117658,
    ImageObservation = 0x19117649
};
Q_ENUM_NS(ObservationType)

// The family tests on observation type ids: (id & mask) == the id of the family's class.
constexpr unsigned int observationTypeMask = 0xfffffe00u;   // any observation kind
constexpr unsigned int firstLevelTypeMask = 0xffffffc0u;    // length and product families
constexpr unsigned int secondLevelTypeMask = 0xfffffff8u;   // location, side-edge and end-edge families

constexpr bool isObservationType(unsigned int type) { return (type & observationTypeMask) == Observation; }
constexpr bool isLengthObservationType(unsigned int type) { return (type & firstLevelTypeMask) == LengthObservation; }
constexpr bool isProductObservationType(unsigned int type) { return (type & firstLevelTypeMask) == ProductObservation; }
constexpr bool isLocationObservationType(unsigned int type) { return (type & secondLevelTypeMask) == LocationObservation; }
constexpr bool isSideEdgeObservationType(unsigned int type) { return (type & secondLevelTypeMask) == SideEdgeObservation; }
constexpr bool isEndEdgeObservationType(unsigned int type) { return (type & secondLevelTypeMask) == EndEdgeObservation; }

// Whether the material is brighter or darker than the background beside it. Its type is
// fixed, so that any number a file or a peer holds is a defined value that a setter can
// refuse (an enum without one holds only 0 and 1).
enum ProductBrightness : int {
    BrighterThanBackground = 0,
    DarkerThanBackground = 1
};
Q_ENUM_NS(ProductBrightness)

// How the edge finder pads a scan line so that an edge at the image border is found:
// PadLeftEdge repeats the first pixel over the search window at the left end,
// PadRightEdge the last pixel at the right end.
enum EdgeFinderOption {
    NoEdgePadding = 0,
    PadLeftEdge = 1,
    PadRightEdge = 2
};
Q_ENUM_NS(EdgeFinderOption)
Q_DECLARE_FLAGS(EdgeFinderOptions, EdgeFinderOption)
Q_FLAG_NS(EdgeFinderOptions)

// The value of StorageLevelRole and the storage level of a class description.
enum StorageLevel {
    ForcedDiscard = -1,              // makes the observation's level 0 whatever its other classes say
    Discarded = 0,                   // nothing is stored, shown or passed on to outputs
    NumericalDataStored = 1,         // measurements stored, image not
    NumericalDataAndImageStored = 2  // measurements and image stored (a class's default)
};

// The value of DefectShadeClassRole.
enum ShadeClass {
    DarkShade = 0,
    LightShade = 1,
    MixedShade = 2
};

// A product's start time in milliseconds since 1970-01-01T00:00:00.000 UTC.
typedef qint64 ProductId;

// No product; the product id of every observation until one is set.
constexpr ProductId invalidProductId = -1;
// The class index with which a classification rule rejects an observation.
constexpr int iRejectedClassIndex = -2;
// "yyyyMMddhhmmsszzz": the text form of product identifiers and times.
extern TARNCORE_EXPORT const char* const dateTimeFormat;
// The Qt meta type id of "Tarn::ProductId"; 0 until the library's load-time registration ran.
extern TARNCORE_EXPORT int iProductIdMetaType;

// The class name of an observation type id; "Unknown" for any other number.
TARNCORE_EXPORT const char* typeName(unsigned int type);
// The role's name for roles 0 to 5, 1000 to 1012 and 2000 to 2010; null for every other role.
TARNCORE_EXPORT const char* observationRoleName(int role);
// The role's unit text; an empty text (never null) for roles without a unit.
TARNCORE_EXPORT const char* observationUnitName(int role);
// "Dark", "Light", "Mixed" translated; a null QString for other values.
TARNCORE_EXPORT QString shadeClassName(int shadeClass);
// The translated storage level text for -1 to 2; a null QString for other values.
TARNCORE_EXPORT QString storageLevelName(int storageLevel);

} // namespace Tarn

Q_DECLARE_OPERATORS_FOR_FLAGS(Tarn::EdgeFinderOptions)

#endif // TARN_H
