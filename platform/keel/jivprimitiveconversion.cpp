/*
 * Turns an input's first object into 32 bits by way of a 64-bit integer. A switch on the variant's
 * stored type picks the read: narrow signed values are widened first, and floating values pass a
 * clamping helper before the same cut to the low 32 bits. A null input is treated like one whose
 * object is a default-constructed variant.
 */
#include "platform/keel/jivprimitiveconversion.h"

#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"

#include <cmath>
#include <limits>

namespace {
// In C++ the cast of NaN or of a double outside qint64's range is undefined, so these cases return
// before it. For example 1e300 gives 2^63 - 1, which the caller cuts to 4294967295, while -1e300
// gives -2^63, which it cuts to 0.
qint64 truncateToInt64(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exactly representable; everything at or beyond it is clamped.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value <= -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(value);
}
} // namespace

namespace JivKeel {

template<>
unsigned int convertPrimitiveTo<unsigned int>(const JivInputSocket* input)
{
    const JivVariant v = input ? input->firstObject() : JivVariant();
    switch (v.type()) {
    case JivVariant::Char:
        return unsigned(qint64(v.value<char>()));
    case JivVariant::Short:
        return unsigned(qint64(v.value<short>()));
    case JivVariant::Int:
        return unsigned(qint64(v.value<int>()));
    case JivVariant::Int64:
        return unsigned(quint64(v.value<qint64>()));
    case JivVariant::UChar:
        return v.value<uchar>();
    case JivVariant::UShort:
        return v.value<ushort>();
    case JivVariant::UInt:
        return v.value<uint>();
    case JivVariant::UInt64:
        return unsigned(v.value<quint64>());
    case JivVariant::Float:
        return unsigned(quint64(truncateToInt64(double(v.value<float>()))));
    case JivVariant::Double:
        return unsigned(quint64(truncateToInt64(v.value<double>())));
    case JivVariant::Bool:
        return v.value<bool>() ? 1u : 0u;
    default:
        throw JivExecutionException(unknownTypeErrorMessage(input), QString());
    }
}

} // namespace JivKeel
