/*
 * Decides whether a QVariant can become a value of a given meta type and still say the same
 * number. fitsType sorts the value's type and the target into a Kind each, turns the value into a
 * long double and compares that with the target's range. For an enumeration, metaEnum then looks
 * up the declaration and isDeclaredValue tests the number against it. What cannot be classed as a
 * number is reported as fitting, which leaves the decision to Qt's conversion.
 */
#include "platform/core/jivvaluefit.h"

#include <QMetaObject>
#include <cmath>
#include <limits>

namespace {

// Bool is kept apart from the integers because it matters only as a source, where it counts as 0
// or 1; a bool target accepts everything.
enum class Kind { Other, Signed, Unsigned, Floating, Bool };

Kind kindOf(QMetaType type)
{
    switch (type.id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
        return Kind::Signed;
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
        return Kind::Unsigned;
    case QMetaType::Double:
    case QMetaType::Float:
        return Kind::Floating;
    case QMetaType::Bool:
        return Kind::Bool;
    default:
        // Enumerations have type ids of their own and so end up here; they count as signed
        // whatever their underlying type.
        return (type.flags() & QMetaType::IsEnumeration) ? Kind::Signed : Kind::Other;
    }
}

// The range of an integral type (an enumeration by its size, signed).
struct Range
{
    long double low;
    long double high;
};

Range rangeOf(QMetaType type)
{
    const bool isUnsigned = kindOf(type) == Kind::Unsigned;
    const int bits = 8 * int(type.sizeOf());
    if (isUnsigned)
        return {0.0L, std::ldexp(1.0L, bits) - 1.0L};
    // One bit is the sign: 16 bits give -32768 to 32767, where the unsigned branch gives 0 to
    // 65535.
    return {-std::ldexp(1.0L, bits - 1), std::ldexp(1.0L, bits - 1) - 1.0L};
}

// The number a value holds, exactly for integers up to 64 bits; false for a floating value
// that is not finite.
bool numberOf(const QVariant& value, Kind kind, long double* number)
{
    switch (kind) {
    case Kind::Unsigned:
        *number = static_cast<long double>(value.toULongLong());
        return true;
    case Kind::Signed:
    case Kind::Bool:
        *number = static_cast<long double>(value.toLongLong());
        return true;
    case Kind::Floating: {
        const double d = value.toDouble();
        // Rounding comes before the range test: 255.4 becomes 255 and fits a uchar, 255.5 becomes
        // 256 and does not.
        if (!std::isfinite(d))
            return false;
        *number = std::round(static_cast<long double>(d));
        return true;
    }
    case Kind::Other:
        break;
    }
    return false;
}

} // namespace

namespace Jiv {

QMetaEnum metaEnum(QMetaType type)
{
    if (!(type.flags() & QMetaType::IsEnumeration) || !type.metaObject())
        return QMetaEnum();
    QByteArray name = type.name();
    const bool flags = name.startsWith("QFlags<") && name.endsWith('>');
    // Drops the 7 characters of "QFlags<" and the closing bracket: "QFlags<Qt::AlignmentFlag>"
    // becomes "Qt::AlignmentFlag", and the scope goes next.
    if (flags)
        name = name.mid(7, name.size() - 8);
    const qsizetype separator = name.lastIndexOf("::");
    if (separator >= 0)
        name = name.mid(separator + 2);
    const QMetaObject* meta = type.metaObject();
    for (int i = 0; i < meta->enumeratorCount(); ++i) {
        const QMetaEnum e = meta->enumerator(i);
        // A flag type can be listed under a name that differs from its enum's, so both names are
        // compared.
        if (e.isFlag() == flags && (name == e.name() || name == e.enumName()))
            return e;
    }
    return QMetaEnum();
}

bool isDeclaredValue(const QMetaEnum& e, qint64 number)
{
    if (e.isFlag()) {
        // Keys 1, 2 and 4 give the mask 7: 5 and 0 pass, 8 does not. The cast through quint32
        // keeps a negative key from setting the upper 32 bits.
        quint64 all = 0;
        for (int i = 0; i < e.keyCount(); ++i)
            all |= quint64(quint32(e.value(i)));
        return number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max()
               && (quint64(quint32(int(number))) & ~all) == 0;
    }
    for (int i = 0; i < e.keyCount(); ++i)
        if (e.value(i) == number)
            return true;
    return false;
}

bool fitsType(const QVariant& value, QMetaType type)
{
    const Kind target = kindOf(type);
    const Kind given = kindOf(value.metaType());
    const bool enumeration = type.flags() & QMetaType::IsEnumeration;
    if (target == Kind::Other || target == Kind::Bool)
        return true;
    // A text that reads as a number is that number (Qt reads it so and then narrows); any
    // other text is Qt's to convert or to refuse.
    const int textType = value.metaType().id();
    if (textType == QMetaType::QString || textType == QMetaType::QByteArray) {
        const QString text = value.toString().trimmed();
        bool ok = false;
        // The signed reading comes first; the unsigned one then catches 2^63 up to 2^64 - 1. The
        // recursion ends there, since the new value is no text.
        if (const qlonglong number = text.toLongLong(&ok); ok)
            return fitsType(QVariant(number), type);
        if (const qulonglong number = text.toULongLong(&ok); ok)
            return fitsType(QVariant(number), type);
        if (type.id() == QMetaType::Float)
            if (const double number = text.toDouble(&ok); ok)
                return fitsType(QVariant(number), type);
        return true;
    }
    if (given == Kind::Other)
        return true;
    // An enumeration is not let through here, because a variable of its type can hold a number
    // that it does not declare.
    if (value.metaType() == type && !enumeration)
        return true;
    if (type.id() == QMetaType::Double)
        return true;
    if (type.id() == QMetaType::Float) {
        const double d = value.toDouble();
        return !std::isfinite(d) || std::fabs(d) <= double(std::numeric_limits<float>::max());
    }
    long double number = 0;
    if (!numberOf(value, given, &number))
        return false;
    const Range range = rangeOf(type);
    if (number < range.low || number > range.high)
        return false;
    if (enumeration) {
        const QMetaEnum e = metaEnum(type);
        // The cast to qint64 relies on the range test above having passed.
        return !e.isValid() || isDeclaredValue(e, qint64(number));
    }
    return true;
}

} // namespace Jiv
