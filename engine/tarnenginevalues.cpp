#include "engine/tarnenginevalues.h"

#include "platform/core/jivrefusal.h"
#include "platform/core/jivvaluefit.h"

#include <QCoreApplication>
#include <QSizeF>
#include <cmath>
#include <cstring>

namespace {

const char logModule[] = "TarnQualon";

enum Rule { Finite, AboveZero, NotBelowZero, SizeAboveZero, FiniteNumbers };

struct Meaning
{
    const char* property;
    Rule rule;
};

const Meaning meanings[] = {
    {"maximumSpeed", AboveZero},
    {"triggerRate", AboveZero},
    {"exposurePeriod", NotBelowZero},
    {"exposureTime", NotBelowZero},
    {"gain", Finite},
    {"pixelSize", SizeAboveZero},
    {"lowThreshold", Finite},
    {"highThreshold", Finite},
    {"joiningDistance", Finite},
    {"lanes", FiniteNumbers},
};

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

// Why value means nothing under rule; a null string when it is fine.
QString refusal(Rule rule, const QVariant& value)
{
    switch (rule) {
    case Finite:
        return isFiniteNumber(value) ? QString() : EngineTexts::tr("it must be a finite number.");
    case AboveZero:
        return isFiniteNumber(value) && value.toDouble() > 0 ? QString() : EngineTexts::tr("it must be a finite number above 0.");
    case NotBelowZero:
        return isFiniteNumber(value) && value.toDouble() >= 0 ? QString() : EngineTexts::tr("it must be a finite number, 0 or above.");
    case SizeAboveZero: {
        const QSizeF size = value.toSizeF();
        const bool fine = std::isfinite(size.width()) && std::isfinite(size.height()) && size.width() > 0 && size.height() > 0;
        return fine ? QString() : EngineTexts::tr("its width and height must be finite numbers above 0.");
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

QString shown(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::QSizeF) {
        const QSizeF size = value.toSizeF();
        return QStringLiteral("%1 x %2").arg(size.width()).arg(size.height());
    }
    if (value.metaType().id() == QMetaType::QVariantList) {
        QStringList entries;
        for (const QVariant& entry : value.toList())
            entries.append(entry.toString());
        return QStringLiteral("(%1)").arg(entries.join(QStringLiteral(", ")));
    }
    return value.toString();
}

} // namespace

namespace TarnEngineValues {

bool accept(const char* property, const QVariant& value)
{
    QString why;
    if ((value.metaType().flags() & QMetaType::IsEnumeration) && !Jiv::fitsType(value, value.metaType()))
        why = EngineTexts::tr("it is none of the declared values.");
    for (const Meaning& meaning : meanings)
        if (why.isNull() && std::strcmp(meaning.property, property) == 0)
            why = refusal(meaning.rule, value);
    if (why.isNull())
        return true;
    JivRefusal::refuse(logModule, EngineTexts::tr("%1 cannot be %2: %3").arg(QLatin1String(property), shown(value), why));
    return false;
}

} // namespace TarnEngineValues
