/*
 * Admits or refuses a decoded value against the type its receiver declared, converting it in place
 * where that is allowed. Two predicates sort the built-in types into numbers and texts; the check
 * then goes from an exact match, through conversion within one of these groups, to the exception
 * at its end.
 */
#include "platform/remote/jivremotevalue.h"

#include "platform/core/jivexception.h"
#include "platform/core/jivvaluefit.h"

namespace {

bool isText(QMetaType type)
{
    return type.id() == QMetaType::QString || type.id() == QMetaType::QByteArray;
}

// Enumerations are not listed, so one can be the target of a conversion but not its source: a
// value already held as an enumeration passes only as that same type or into a QVariant.
bool isNumber(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
        return true;
    default:
        return false;
    }
}

} // namespace

void JivRemoteValue::check(QVariant& value, QMetaType expected, const QByteArray& what)
{
    if (!expected.isValid())
        throw JivException(QStringLiteral("%1 has a type this process does not know.").arg(QString::fromUtf8(what)));
    if (expected == QMetaType::fromType<QVariant>() || value.metaType() == expected)
        return;
    // Numbers meet numbers and enumerations, texts meet texts; nothing crosses over, so
    // "abc" never becomes a bool.
    const QMetaType given = value.metaType();
    const bool numeric = isNumber(given) && (isNumber(expected) || (expected.flags() & QMetaType::IsEnumeration));
    const bool textual = isText(given) && isText(expected);
    // The range test has to run before convert(), which would narrow a number such as 2^40 into an
    // int instead of failing.
    if (numeric && !Jiv::fitsType(value, expected))
        throw JivException(QStringLiteral("%1 cannot hold the value %2.").arg(QString::fromUtf8(what), value.toString()));
    if ((numeric || textual) && value.convert(expected))
        return;
    throw JivException(QStringLiteral("%1 must be a %2, not a %3.")
                           .arg(QString::fromUtf8(what), QString::fromLatin1(expected.name()),
                                value.isValid() ? QString::fromLatin1(value.metaType().name()) : QStringLiteral("invalid value")));
}
