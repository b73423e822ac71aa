/*
 * Tests numeric setting values and turns down those that are not finite or, for whole-number
 * settings, too large. The scalar and size tests join their condition to refuse() with a logical
 * or, so a refusal is reported only when the condition fails and its false becomes the result.
 * Nothing is stored here; the caller acts on the answer.
 */
#include "base/tarnsettingcheck.h"

#include "platform/core/jivrefusal.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <cmath>
#include <limits>

namespace {

// A null operation is allowed and leaves the name in the message empty.
bool refuse(const QObject* operation, const char* property, const QString& value, const char* why)
{
    JivRefusal::refuse("TarnBase", QCoreApplication::translate("TarnSettingCheck", "%1.%2 cannot be %3: %4")
                                       .arg(operation ? operation->objectName() : QString(), QLatin1String(property), value,
                                            QCoreApplication::translate("TarnSettingCheck", why)));
    return false;
}

} // namespace

namespace TarnSettingCheck {

bool finite(const QObject* operation, const char* property, double value)
{
    return std::isfinite(value) || refuse(operation, property, QString::number(value), "it is not a finite number.");
}

bool intMagnitude(const QObject* operation, const char* property, double value)
{
    // The bound is 2147483648, exclusive: 2147483647.9 passes because it truncates to the largest
    // int, while -2147483648 is refused for its magnitude.
    return (std::isfinite(value) && std::fabs(value) < double(std::numeric_limits<int>::max()) + 1.0)
           || refuse(operation, property, QString::number(value), "it is not a finite number an int can hold.");
}

bool finite(const QObject* operation, const char* property, const QSizeF& size)
{
    return (std::isfinite(size.width()) && std::isfinite(size.height()))
           || refuse(operation, property, QStringLiteral("%1 x %2").arg(size.width()).arg(size.height()),
                     "its sides are not finite numbers.");
}

bool finiteNumbers(const QObject* operation, const char* property, const QVariantList& values)
{
    // Stops at the first bad entry and counts from 1, so a NaN at index 2 is reported as entry 3.
    // An empty list passes.
    for (qsizetype i = 0; i < values.size(); ++i) {
        const int type = values[i].metaType().id();
        if ((type == QMetaType::Double || type == QMetaType::Float) && !std::isfinite(values[i].toDouble()))
            return refuse(operation, property,
                          QCoreApplication::translate("TarnSettingCheck", "a list whose entry %1 is %2")
                              .arg(i + 1)
                              .arg(values[i].toDouble()),
                          "its numbers must be finite.");
    }
    return true;
}

} // namespace TarnSettingCheck
