/*
 * Writes one engine property by name and folds what can go wrong, an exception, a refusal or a
 * failed conversion, into a single result with its reason.
 */
#include "gui/application/tarnengineinterface.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivrefusal.h"

#include <QCoreApplication>
#include <QObject>
#include <QVariant>

TarnEngine::Written TarnEngine::write(QObject* engine, const char* name, const QVariant& value)
{
    JivRefusal refusal;
    bool converted = false;
    try {
        converted = engine->setProperty(name, value);
    } catch (const JivException& e) {
        return {false, e.message()};
    }
    // Asked before the conversion result, because setProperty() can answer true although the
    // setter refused the value.
    if (refusal.refused())
        return {false, refusal.reason()};
    if (converted || engine->metaObject()->indexOfProperty(name) < 0)
        return {true, QString()};
    return {false, QCoreApplication::translate("TarnEngine", "The engine cannot take a value of the type %1 for %2.")
                       .arg(QLatin1String(value.typeName() ? value.typeName() : "invalid"), QLatin1String(name))};
}
