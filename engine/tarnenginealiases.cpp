/*
 * Carries reads and writes of engine properties to the child operations that hold the values,
 * driven by one static table. read() and write() find the row by name and have target() decide, at
 * each call, whether a place applies, so children may come and go in between. resolve() walks the
 * same table ahead of use and throws on a gap in the graph, because read() and write() simply skip
 * a child that is missing.
 */
#include "engine/tarnenginealiases.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivrefusal.h"
#include "platform/keel/jivoperationcompound.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <cstring>

namespace {

const char logModule[] = "TarnQualon";

// InMode and IfDeclared both tolerate a missing child. They differ once it exists: an InMode child
// must then have the property or resolve() throws, while an IfDeclared child may lack it and is
// skipped.
enum Presence { Always, InMode, IfDeclared };

struct Place
{
    const char* child = nullptr;      // null: no further place
    const char* property = nullptr;
    Presence presence = Always;
};

struct Alias
{
    const char* name;
    // The order matters: read() takes its value from the first place, so edgeSafetyMargin reads as
    // leftSafetyMargin. Rows with fewer than three places leave the rest at their defaults, and
    // the null child ends the loops in write() and resolve().
    Place places[3];
};

// The engine's forwarded properties (the accessors that do more than forward, such as
// freeRun, frameSize's setter or the digital outputs, are the engine's own).
const Alias aliases[] = {
    {"cameraType", {{"imageSource", "driver.cameraType"}}},
    {"encoderPulseFrequency", {{"imageSource", "driver.inputPulseFrequency"}}},
    {"triggerRate", {{"imageSource", "driver.triggerRate"}}},
    {"exposureTime", {{"imageSource", "driver.exposureTime"}}},
    {"exposurePeriod", {{"imageSource", "driver.exposurePeriod"}}},
    {"gain", {{"imageSource", "driver.gain"}}},
    {"pixelSize", {{"imageSource", "pixelSize"}}},
    {"frameRect", {{"imageSource", "driver.frameRect"}}},
    {"frameSize", {{"imageSource", "driver.frameSize"}}},
    {"resolution", {{"imageSource", "driver.resolution"}}},
    {"productBrightness", {{"edgeDetector", "productBrightness"}, {"sheetDetector", "productBrightness", InMode}}},
    {"edgeThreshold", {{"edgeDetector", "threshold"}, {"sheetDetector", "threshold", InMode}}},
    {"edgeSafetyMargin",
     {{"edgeDetector", "leftSafetyMargin"}, {"edgeDetector", "rightSafetyMargin"}, {"sheetDetector", "safetyMargin", InMode}}},
    {"edgeWindowWidth", {{"edgeDetector", "windowWidth"}}},
    {"leftEdgeTracked", {{"edgeDetector", "leftEnabled"}}},
    {"rightEdgeTracked", {{"edgeDetector", "rightEnabled"}}},
    {"leftEdgeMin", {{"edgeDetector", "leftMin"}}},
    {"rightEdgeMin", {{"edgeDetector", "rightMin"}}},
    {"leftEdgeMax", {{"edgeDetector", "leftMax"}}},
    {"rightEdgeMax", {{"edgeDetector", "rightMax"}}},
    {"thresholdingWindowSize", {{"thresholdingDetector", "windowSize"}}},
    {"lowThreshold", {{"thresholdingDetector", "lowThreshold"}}},
    {"highThreshold", {{"thresholdingDetector", "highThreshold"}}},
    {"defectContextMargin", {{"thresholdingDetector", "contextMargin"}}},
    {"maxDefectsPerFrame", {{"thresholdingDetector", "maxDefectsPerFrame"}}},
    {"joiningDistance", {{"detectionJoiner", "distance"}}},
    {"defectRuleClassifier", {{"defectClassifier", "ruleClassifier"}, {"databaseWriter", "defectRuleClassifier", IfDeclared}}},
    {"productRuleClassifier",
     {{"productClassifier", "ruleClassifier"}, {"databaseWriter", "productRuleClassifier", IfDeclared}}},
    {"digitalOutputCount", {{"ioOutputOperation", "channelCount"}}},
    {"defectsBlocked", {{"combiner", "defectsBlocked", InMode}}},
    {"lanes", {{"laneMarker", "lanes"}}},
};

const Alias* find(const char* name)
{
    // Names are compared by content and case, so any C string will do, but not a null pointer.
    for (const Alias& alias : aliases)
        if (std::strcmp(alias.name, name) == 0)
            return &alias;
    return nullptr;
}

// Throws for an unknown name, so read() and write() use the row without a check of their own. The
// reference points into the static table and stays valid.
const Alias& get(const char* name)
{
    if (const Alias* alias = find(name))
        return *alias;
    throw JivExecutionException(QStringLiteral("The engine has no forwarded property %1.").arg(QLatin1String(name)));
}

bool declares(const JivOperation* operation, const char* property)
{
    return operation->metaObject()->indexOfProperty(property) >= 0;
}

bool isDriverProperty(const char* property)
{
    // 7 is the length of "driver.", so only the prefix counts: "driver.gain" matches, "driverName"
    // does not.
    return std::strncmp(property, "driver.", 7) == 0;
}

// The child a place names, or null when the place does not apply now.
JivOperation* target(const JivOperationCompound& engine, const Place& place)
{
    // Looked up at each call and not cached, since a mode switch or a new writer deletes and
    // creates these children.
    JivOperation* child = engine.childOperation(QLatin1String(place.child));
    if (child && place.presence == IfDeclared && !declares(child, place.property))
        return nullptr;
    return child;
}

QString missing(const char* alias, const QString& what)
{
    // Both texts go into one arg() call, so a "%1" or "%2" inside them is not taken for a place
    // marker.
    return QCoreApplication::translate("TarnQualonEngine", "The engine property %1 cannot be forwarded: %2")
        .arg(QLatin1String(alias), what);
}

} // namespace

namespace TarnEngineAliases {

bool contains(const char* name)
{
    return find(name) != nullptr;
}

// Only the first place is read, even where write() fills several: productBrightness comes from
// edgeDetector also while a sheetDetector exists.
QVariant read(const JivOperationCompound& engine, const char* name)
{
    const Place& first = get(name).places[0];
    const JivOperation* child = target(engine, first);
    return child ? child->property(first.property) : QVariant();
}

bool write(JivOperationCompound& engine, const char* name, const QVariant& value)
{
    // Stays true when no place applies: writing defectsBlocked without a combiner stores nothing
    // and still succeeds. With a sheetDetector, an edgeSafetyMargin of 10 goes to three
    // properties, without one to two.
    bool taken = true;
    for (const Place& place : get(name).places) {
        if (!place.child)
            break;
        JivOperation* child = target(engine, place);
        if (!child)
            continue;
        // Made anew for each place, so that refused() below speaks of this child's write and not
        // of an earlier one.
        JivRefusal refusal;
        if (child->setProperty(place.property, value))
            continue;
        taken = false;
        // The child said nothing (a driver without the key, a value that does not
        // convert): the writer still hears which place did not take it.
        if (!refusal.refused())
            JivRefusal::refuse(logModule, QCoreApplication::translate("TarnQualonEngine", "%1.%2 did not take the value %3 of %4.")
                                              .arg(QLatin1String(place.child), QLatin1String(place.property),
                                                   value.toString(), QLatin1String(name)));
    }
    return taken;
}

// Changes nothing and stops at the first mismatch in table order, so the exception names one alias
// even if several are broken.
void resolve(const JivOperationCompound& engine)
{
    for (const Alias& alias : aliases) {
        if (engine.metaObject()->indexOfProperty(alias.name) < 0)
            throw JivExecutionException(missing(alias.name, QCoreApplication::translate("TarnQualonEngine", "the engine does not declare it.")));
        for (const Place& place : alias.places) {
            if (!place.child)
                break;
            // Not through target(), which returns null both for a missing child and for one that
            // lacks an IfDeclared property; here the two cases lead to different outcomes.
            const JivOperation* child = engine.childOperation(QLatin1String(place.child));
            if (!child) {
                if (place.presence == Always)
                    throw JivExecutionException(
                        missing(alias.name, QCoreApplication::translate("TarnQualonEngine", "the engine has no operation %1.").arg(QLatin1String(place.child))));
                continue;
            }
            // A "driver." name is a path through the image source and not a property its
            // meta-object lists, so declares() would be false for it even when the driver has the
            // key.
            if (place.presence != IfDeclared && !isDriverProperty(place.property) && !declares(child, place.property))
                throw JivExecutionException(missing(alias.name, QCoreApplication::translate("TarnQualonEngine", "%1 has no property %2.")
                                                                    .arg(QLatin1String(place.child), QLatin1String(place.property))));
        }
    }
}

} // namespace TarnEngineAliases
