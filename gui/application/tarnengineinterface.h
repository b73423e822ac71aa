/*
 * The inspection engine as the client reaches it: every property, signal and slot that
 * the application, the views and the pages use, by name. The engine object may be in
 * this process or a remote proxy with a mirrored meta-object, so the client knows it only
 * through Qt's meta-object system; these names are the one place where it is spelled.
 *
 *     services.writeEngine(TarnEngine::exposureTime, exposure);   // a page (TarnPageServices)
 *     connect(engine, TarnEngine::Signals::image.code, page, SLOT(setImage(JivVariant)));
 *     QMetaObject::invokeMethod(engine, TarnEngine::Slots::generateUniqueId.name, ...);
 *
 * Each row also says what the client expects of the engine: a property's type as the
 * engine declares it and whether the client writes it. A dynamic property is one the
 * engine does not declare: the client keeps it on the engine object (or the proxy) for
 * itself. tst_tarnengineinterface checks every row against the real engine's
 * meta-object, and the test engines refuse names that are not here, so a name that
 * drifts from the engine fails a test instead of becoming a silent dynamic property.
 *
 * A new name: one row in the lists below.
 *
 * Writes: write() is the one way the client writes a property of the engine (pages reach
 * it through TarnPageServices::writeEngine, which also tells the operator why a value was
 * not taken). It never throws and says whether the engine took the value and, when not,
 * why: the reason of the setter's refusal (JivRefusal) of an engine in this process, the
 * Error reply of a remote engine (which carries its setter's reason) or the failure of
 * its channel.
 *
 * Constants, and write(), which runs in the engine object's thread.
 */
#ifndef TARNENGINEINTERFACE_H
#define TARNENGINEINTERFACE_H

#include "gui/application/tarngui_global.h"

#include <QString>
#include <cstring>

class QObject;
class QVariant;

// name, type as the engine declares it, access
#define TARN_ENGINE_PROPERTIES(P)                                                                                    \
    P(version, QString, Read)                                                                                        \
    P(databaseUri, QString, Read)                                                                                    \
    P(time, QDateTime, Read)                                                                                         \
    P(cameraType, int, Read)                                                                                         \
    P(resolution, QSize, Read)                                                                                       \
    P(freeRun, bool, Write)                                                                                          \
    P(currentSpeed, double, Read)                                                                                    \
    P(maximumSpeed, double, Write)                                                                                   \
    P(encoderPulseFrequency, double, Read)                                                                           \
    P(triggerRate, double, Write)                                                                                    \
    P(maximumTriggerFrequency, int, Read)                                                                            \
    P(exposureTime, int, Write)                                                                                      \
    P(exposurePeriod, int, Write)                                                                                    \
    P(gain, double, Write)                                                                                           \
    P(pixelSize, QSizeF, Write)                                                                                      \
    P(frameRect, QRect, Write)                                                                                       \
    P(productBrightness, Tarn::ProductBrightness, Write)                                                             \
    P(edgeSafetyMargin, int, Write)                                                                                  \
    P(leftEdgeTracked, bool, Write)                                                                                  \
    P(rightEdgeTracked, bool, Write)                                                                                 \
    P(leftEdgeMin, int, Write)                                                                                       \
    P(rightEdgeMin, int, Write)                                                                                      \
    P(leftEdgeMax, int, Write)                                                                                       \
    P(rightEdgeMax, int, Write)                                                                                      \
    P(lowThreshold, double, Write)                                                                                   \
    P(highThreshold, double, Write)                                                                                  \
    P(customDefectMeasure, JivSharedPtr<JivOperation>, Read)                                                         \
    P(defectRuleClassifier, TarnRuleClassifier, Write)                                                               \
    P(productRuleClassifier, TarnRuleClassifier, Write)                                                              \
    P(lanes, QVariantList, Write)                                                                                    \
    P(digitalOutputs, QVariantList, Write)                                                                           \
    P(digitalOutputStates, QVariantList, Read)                                                                       \
    P(marlaClassifier, JivOperation*, Dynamic)                                                                       \
    P(marlaClassifierName, QString, Dynamic)

// name, argument list as moc normalises it
#define TARN_ENGINE_SIGNALS(S)                                                                                       \
    S(image, (JivVariant))                                                                                           \
    S(observation, (JivVariant))                                                                                     \
    S(digitalOutputStates, (QVariantList))                                                                           \
    S(currentSpeed, (double))

#define TARN_ENGINE_SLOTS(S)                                                                                         \
    S(setDigitalOutputState, (int,bool))                                                                             \
    S(setProductCode, (Tarn::ProductId,QString))                                                                     \
    S(generateUniqueId, ())

namespace TarnEngine {

enum Access {
    Read,   // declared; the client only reads it
    Write,  // declared and writable; the client writes it
    Dynamic // not declared: the client's own dynamic property of the engine object
};

struct Property
{
    const char* name;
    const char* typeName;
    Access access;

    constexpr operator const char*() const { return name; }
};

struct Method
{
    const char* name;
    const char* signature; // "image(JivVariant)"
    const char* code;      // what SIGNAL() or SLOT() would give: "2image(JivVariant)"
};

#define TARN_ENGINE_DECLARE_PROPERTY(name, type, access) inline constexpr Property name{#name, #type, access};
TARN_ENGINE_PROPERTIES(TARN_ENGINE_DECLARE_PROPERTY)
#undef TARN_ENGINE_DECLARE_PROPERTY

#define TARN_ENGINE_LIST_PROPERTY(name, type, access) name,
inline constexpr Property properties[] = {TARN_ENGINE_PROPERTIES(TARN_ENGINE_LIST_PROPERTY)};
#undef TARN_ENGINE_LIST_PROPERTY

namespace Signals {
#define TARN_ENGINE_DECLARE_SIGNAL(name, arguments) \
    inline constexpr Method name{#name, #name #arguments, "2" #name #arguments};
TARN_ENGINE_SIGNALS(TARN_ENGINE_DECLARE_SIGNAL)
#undef TARN_ENGINE_DECLARE_SIGNAL
#define TARN_ENGINE_LIST_METHOD(name, arguments) name,
inline constexpr Method all[] = {TARN_ENGINE_SIGNALS(TARN_ENGINE_LIST_METHOD)};
} // namespace Signals

namespace Slots {
#define TARN_ENGINE_DECLARE_SLOT(name, arguments) \
    inline constexpr Method name{#name, #name #arguments, "1" #name #arguments};
TARN_ENGINE_SLOTS(TARN_ENGINE_DECLARE_SLOT)
#undef TARN_ENGINE_DECLARE_SLOT
inline constexpr Method all[] = {TARN_ENGINE_SLOTS(TARN_ENGINE_LIST_METHOD)};
#undef TARN_ENGINE_LIST_METHOD
} // namespace Slots

// What became of a write: taken, or not, with the reason for the operator.
struct Written
{
    bool taken = false;
    QString reason; // empty when taken

    explicit operator bool() const { return taken; }
};

// Writes value to the engine's property (engine not null). A name the object does not
// declare (the client's own dynamic properties, or every property of a test engine that
// keeps its values dynamic) is kept on the object, for which Qt answers false: that
// counts as taken unless a refusal was heard; only a declared property can refuse a
// value. Not taken: a setter refused it (a JivRefusal heard during the write), a remote
// engine answered with an Error or its channel failed (the JivException is caught here),
// or Qt could not convert the value to the declared type.
TARNGUI_EXPORT Written write(QObject* engine, const char* name, const QVariant& value);

// The row of a property name; null for a name that is not part of the interface.
inline const Property* findProperty(const char* name)
{
    for (const Property& property : properties) {
        if (std::strcmp(property.name, name) == 0)
            return &property;
    }
    return nullptr;
}

} // namespace TarnEngine

#endif // TARNENGINEINTERFACE_H
