#include "core/tarn.h"

#include <QCoreApplication>
#include <QMetaType>

namespace Tarn {

const char* const dateTimeFormat = "yyyyMMddhhmmsszzz";
int iProductIdMetaType = 0;

namespace {

// Registered while the library loads, before any other library can queue a signal that
// carries a product id: signatures name the type "Tarn::ProductId", and Qt resolves
// such names only through a registration of exactly that spelling.
struct ProductIdMetaTypeRegistration
{
    ProductIdMetaTypeRegistration() { iProductIdMetaType = qRegisterMetaType<qint64>("Tarn::ProductId"); }
};
const ProductIdMetaTypeRegistration productIdMetaTypeRegistration;

// The engine's property "productBrightness" has this enumeration as its type. A client
// that reads it through the remote proxy looks the type up by name, and Qt knows the
// name only once the type has been used in the process: registered with tarncore, so
// that no client meets the property before its type.
struct ProductBrightnessMetaTypeRegistration
{
    ProductBrightnessMetaTypeRegistration() { qRegisterMetaType<Tarn::ProductBrightness>(); }
};
const ProductBrightnessMetaTypeRegistration productBrightnessMetaTypeRegistration;

} // namespace

const char* typeName(unsigned int type)
{
    switch (type) {
    case Observation: return "TarnObservation";
    case LengthObservation: return "TarnLengthObservation";
    case ProductObservation: return "TarnProductObservation";
    case LocationObservation: return "TarnLocationObservation";
    case SideEdgeObservation: return "TarnSideEdgeObservation";
    case EndEdgeObservation: return "TarnEndEdgeObservation";
    case ImageObservation: return "TarnImageObservation";
    default: return "Unknown";
    }
}

const char* observationRoleName(int role)
{
    switch (role) {
    case ClassificationRole: return "classification";
    case StorageLevelRole: return "storage level";
    case OutputChannelRole: return "output channel";
    case DatabaseClassIdRole: return "database class id";
    case SheetEdgeRole: return "sheet edge";
    case LaneIndexRole: return "lane index";
    case DefectShadeClassRole: return "defect shade";
    case DefectContrastRole: return "defect contrast";
    case DefectDiameterRole: return "defect diameter";
    case DefectAreaRole: return "defect area";
    case DefectWidthRole: return "defect width";
    case DefectLengthRole: return "defect length";
    case RepetitionCountRole: return "repetition count";
    case RepetitionDistanceRole: return "repetition distance";
    case AspectRatioRole: return "aspect ratio";
    case DistanceToLeftProductEdgeRole: return "distance to product left edge";
    case DistanceToRightProductEdgeRole: return "distance to product right edge";
    case DistanceToLeftLaneEdgeRole: return "distance to lane left edge";
    case DistanceToRightLaneEdgeRole: return "distance to lane right edge";
    case ProductLengthRole: return "product length";
    case MeanProductWidthRole: return "mean product width";
    case MinProductWidthRole: return "min product width";
    case MaxProductWidthRole: return "max product width";
    case ProductWidthDifferenceRole: return "product width difference";
    case DefectCountRole: return "total defect count";
    case MeanDefectDensityRole: return "mean defect density";
    case LeftEdgeMeanRole: return "left edge mean";
    case RightEdgeMeanRole: return "right edge mean";
    case LeftSafetyMarginRole: return "left safety margin";
    case RightSafetyMarginRole: return "right safety margin";
    default: return nullptr;
    }
}

const char* observationUnitName(int role)
{
    switch (role) {
    case DefectShadeClassRole: return "[\"dark\",\"light\",\"mixed\"]";
    case DefectContrastRole: return "%";
    case DefectDiameterRole:
    case DefectWidthRole:
    case DefectLengthRole:
    case RepetitionDistanceRole:
    case DistanceToLeftProductEdgeRole:
    case DistanceToRightProductEdgeRole:
    case DistanceToLeftLaneEdgeRole:
    case DistanceToRightLaneEdgeRole:
    case ProductLengthRole:
    case MeanProductWidthRole:
    case MinProductWidthRole:
    case MaxProductWidthRole:
    case ProductWidthDifferenceRole:
    case LeftEdgeMeanRole:
    case RightEdgeMeanRole:
    case LeftSafetyMarginRole:
    case RightSafetyMarginRole: return "mm";
    case DefectAreaRole: return "mm2";
    default: return "";
    }
}

QString shadeClassName(int shadeClass)
{
    switch (shadeClass) {
    case DarkShade: return QCoreApplication::translate("Tarn", "Dark");
    case LightShade: return QCoreApplication::translate("Tarn", "Light");
    case MixedShade: return QCoreApplication::translate("Tarn", "Mixed");
    default: return QString();
    }
}

QString storageLevelName(int storageLevel)
{
    switch (storageLevel) {
    case ForcedDiscard: return QCoreApplication::translate("Tarn", "Forces discarding");
    case Discarded: return QCoreApplication::translate("Tarn", "Discarded");
    case NumericalDataStored: return QCoreApplication::translate("Tarn", "Numerical data stored");
    case NumericalDataAndImageStored: return QCoreApplication::translate("Tarn", "Numerical data and image stored");
    default: return QString();
    }
}

} // namespace Tarn
