/*
 * Judges a value for an engine property before it is kept or forwarded, and words the reason when
 * it is turned down. accept() first tests enumerations against their declared values, then takes
 * the property's rule from the table and has refusal() apply it. The reason travels as a string
 * whose null state means "fine", and shown() puts the value into the final message. Nothing is
 * stored between calls; the camera's image size comes in as an argument.
 */
#include "engine/tarnenginevalues.h"

#include "platform/core/jivrefusal.h"
#include "platform/core/jivvaluefit.h"

#include <QCoreApplication>
#include <QRect>
#include <QSizeF>
#include <cmath>
#include <cstring>

namespace {

const char logModule[] = "TarnQualon";

// Each constant selects a branch of refusal(). One without a branch would fall through to the last
// return there and accept everything.
enum Rule {
    Any,
    Finite,
    AboveZero,
    NotBelowZero,
    AtLeastOne,
    ColumnOrFirstFrame,
    SizeAboveZero,
    WindowSides,
    FrameRectangle,
    FrameSize,
    FiniteNumbers,
};

struct Meaning
{
    const char* property;
    Rule rule;
};

// Every property the engine lets anybody write, in the engine's declaration order.
const Meaning meanings[] = {
    {"systemName", Any},
    {"databaseUri", Any},   // the storage check judges an address before it is written
    {"freeRun", Any},
    {"maximumSpeed", AboveZero},
    {"triggerRate", AboveZero},
    {"maximumTriggerFrequency", NotBelowZero},
    {"exposureTime", NotBelowZero},
    {"exposurePeriod", NotBelowZero},
    {"gain", Finite},   // its range is the camera driver's
    {"pixelSize", SizeAboveZero},
    {"frameRect", FrameRectangle},
    {"frameSize", FrameSize},
    {"detectSheets", Any},
    {"productBrightness", Any},   // declared values only, as for every enumeration
    {"edgeThreshold", NotBelowZero},
    {"edgeSafetyMargin", NotBelowZero},
    {"edgeWindowWidth", AtLeastOne},
    {"leftEdgeTracked", Any},
    {"rightEdgeTracked", Any},
    {"leftEdgeMin", NotBelowZero},
    {"rightEdgeMin", NotBelowZero},
    {"leftEdgeMax", ColumnOrFirstFrame},
    {"rightEdgeMax", ColumnOrFirstFrame},
    {"thresholdingWindowSize", WindowSides},
    {"lowThreshold", Finite},
    {"highThreshold", Finite},
    {"defectContextMargin", NotBelowZero},
    {"maxDefectsPerFrame", NotBelowZero},
    {"joiningDistance", NotBelowZero},
    {"customDefectMeasure", Any},   // the image measure judges the operation
    {"customDefectMeasureName", Any},
    {"defectRuleClassifier", Any},
    {"productRuleClassifier", Any},
    {"imageUpdateInterval", NotBelowZero},
    {"ioUpdateInterval", NotBelowZero},
    {"speedUpdateInterval", NotBelowZero},
    {"defectBandwidth", Any},
    {"digitalOutputs", Any},   // the output channels judge the list
    {"defectsBlocked", Any},
    {"lanes", FiniteNumbers},
};

const Meaning* find(const char* property)
{
    // The first row with the name wins, so a second row for the same property would have no
    // effect.
    for (const Meaning& meaning : meanings)
        if (std::strcmp(meaning.property, property) == 0)
            return &meaning;
    return nullptr;
}

// Refusals are the engine's texts, in its context, so that lupdate finds them.
class EngineTexts
{
    Q_DECLARE_TR_FUNCTIONS(TarnQualonEngine)
};

bool isFiniteNumber(const QVariant& value)
{
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok && std::isfinite(number);
}

QString sizeText(const QSize& size)
{
    return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
}

// A side of frameRect: above 0, or -1 for "up to the far edge of the camera's image".
bool isRectangleSide(int side)
{
    return side > 0 || side == -1;
}

QString frameRectangleRefusal(const QRect& rect, const QSize& cameraImage)
{
    // Comes before the camera test, so a negative origin or a side of 0 or -2 is refused even when
    // the camera tells no size. Past this line only the far edges remain to be judged.
    if (rect.x() < 0 || rect.y() < 0 || !isRectangleSide(rect.width()) || !isRectangleSide(rect.height()))
        return EngineTexts::tr("its left and top must be 0 or above, its width and height above 0 or -1 for the full image.");
    // isEmpty() is true as soon as one side is 0 or below, which includes the default QSize(): no
    // camera limit applies then.
    if (cameraImage.isEmpty())
        return QString();
    // With a limit of 2048 and an origin of 2000, a side of 48 just fits and 49 does not; a side
    // of -1 needs an origin of at most 2047, so that one pixel is left. The sum is made in 64 bits
    // because two large ints could overflow.
    const auto reaches = [](int origin, int side, int limit) {
        return side == -1 ? origin < limit : qint64(origin) + side <= limit;
    };
    if (!reaches(rect.x(), rect.width(), cameraImage.width()) || !reaches(rect.y(), rect.height(), cameraImage.height()))
        return EngineTexts::tr("it must lie in the camera's full image (%1).").arg(sizeText(cameraImage));
    return QString();
}

// Why value means nothing under rule; a null string when it is fine.
QString refusal(Rule rule, const QVariant& value, const QSize& cameraImage)
{
    // Accepting branches must return QString() and not an empty text: accept() tests isNull(), and
    // an empty but non-null string would count as a refusal.
    switch (rule) {
    case Any:
        return QString();
    case Finite:
        return isFiniteNumber(value) ? QString() : EngineTexts::tr("it must be a finite number.");
    case AboveZero:
        return isFiniteNumber(value) && value.toDouble() > 0 ? QString() : EngineTexts::tr("it must be a finite number above 0.");
    case NotBelowZero:
        return isFiniteNumber(value) && value.toDouble() >= 0 ? QString() : EngineTexts::tr("it must be a finite number, 0 or above.");
    case AtLeastOne:
        return isFiniteNumber(value) && value.toDouble() >= 1 ? QString() : EngineTexts::tr("it must be 1 or above.");
    case ColumnOrFirstFrame:
        return isFiniteNumber(value) && value.toDouble() >= -1
                   ? QString()
                   : EngineTexts::tr("it must be a column, 0 or above, or -1 for the limit the first frame sets.");
    case SizeAboveZero: {
        const QSizeF size = value.toSizeF();
        // Infinity is above 0, so the comparisons alone would let it through. A value that is no
        // size converts to an invalid one with negative sides and is refused as well.
        const bool fine = std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
        return fine ? QString() : EngineTexts::tr("its width and height must be finite numbers above 0.");
    }
    case WindowSides: {
        // 0 and the negative sides are resolved against each frame; a positive side is
        // a side in pixels, which a frame of this camera must be able to hold.
        const QSize window = value.toSize();
        // On a 2048 x 1024 camera 5 x -1 passes and 3000 x 5 is refused. Sides of 0 or below need
        // no case of their own, being smaller than either side of a non-empty image. Without the
        // isEmpty() test, an unknown size of -1 x -1 would refuse windows that have a side above
        // -1.
        if (cameraImage.isEmpty() || (window.width() <= cameraImage.width() && window.height() <= cameraImage.height()))
            return QString();
        return EngineTexts::tr("a side above 0 must fit in the camera's full image (%1).").arg(sizeText(cameraImage));
    }
    case FrameRectangle:
        return frameRectangleRefusal(value.toRect(), cameraImage);
    case FrameSize: {
        const QSize size = value.toSize();
        // One side is enough: 0 x 512 passes and 0 x 0 is refused, as is a value that does not
        // convert to a size.
        return size.width() > 0 || size.height() > 0
                   ? QString()
                   : EngineTexts::tr("its width or height must be above 0 (a side of 0 or below keeps the frame's side).");
    }
    case FiniteNumbers:
        // Texts are converted as the child converts them; a floating NaN or infinity
        // would be kept as it is.
        for (const QVariant& entry : value.toList()) {
            const int type = entry.metaType().id();
            if ((type == QMetaType::Double || type == QMetaType::Float) && !std::isfinite(entry.toDouble()))
                return EngineTexts::tr("its numbers must be finite.");
        }
        return QString();
    }
    return QString();
}

// Sizes, rectangles and lists get their own cases because QVariant::toString() gives an empty text
// for them, and the refusal would not show what was written.
QString shown(const QVariant& value)
{
    switch (value.metaType().id()) {
    case QMetaType::QSizeF: {
        const QSizeF size = value.toSizeF();
        return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    }
    case QMetaType::QSize:
        return sizeText(value.toSize());
    case QMetaType::QRect: {
        const QRect rect = value.toRect();
        return QStringLiteral("(%1, %2, %3 x %4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
    }
    case QMetaType::QVariantList: {
        QStringList entries;
        for (const QVariant& entry : value.toList())
            entries.append(entry.toString());
        return QStringLiteral("(%1)").arg(entries.join(QStringLiteral(", ")));
    }
    default:
        return value.toString();
    }
}

} // namespace

namespace TarnEngineValues {

bool covers(const char* property)
{
    return find(property) != nullptr;
}

// True leaves it to the caller to store the value; false means the refusal has already been
// reported, so the caller only has to return.
bool accept(const char* property, const QVariant& value, const QSize& cameraImage)
{
    QString why;
    // The value is judged by its own type, not by the property's row, so this also covers
    // enumerations whose rule is Any.
    if ((value.metaType().flags() & QMetaType::IsEnumeration) && !Jiv::fitsType(value, value.metaType()))
        why = EngineTexts::tr("it is none of the declared values.");
    // Skipped once the enumeration test has failed, so that its reason is kept. A property without
    // a row has no rule and is accepted.
    if (why.isNull())
        if (const Meaning* meaning = find(property))
            why = refusal(meaning->rule, value, cameraImage);
    if (why.isNull())
        return true;
    // One arg() call fills all three markers, so a "%3" inside a written text is shown as it is
    // and not replaced by the reason.
    JivRefusal::refuse(logModule, EngineTexts::tr("%1 cannot be %2: %3").arg(QLatin1String(property), shown(value), why));
    return false;
}

} // namespace TarnEngineValues
