/*
 * Decides whether two data maps hold the same content by walking both in step and descending into
 * their sub-maps. sameEntries() handles the structure and asks sameValue() about each pair of
 * values, which compares types before contents. The first difference ends the walk.
 */
#include "core/classification/tarndatamapequality.h"

#include "core/tarndatamap.h"
#include "platform/core/jivvariant.h"

#include <cmath>

namespace TarnClassificationDetail {

namespace {

template<class T>
bool sameAs(const JivVariant& a, const JivVariant& b)
{
    return a.value<T>() == b.value<T>();
}

// NaN is unequal to itself under ==, so without the second half a separate copy of a map holding
// NaN would count as changed.
bool sameFloating(double a, double b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

} // namespace

bool sameValue(const JivVariant& a, const JivVariant& b)
{
    // An Int 1 and a Double 1.0 differ here, although their numbers agree.
    if (a.type() != b.type())
        return false;
    if (!a.isValid())
        return true;
    switch (a.type()) {
    case JivVariant::Char: return sameAs<char>(a, b);
    case JivVariant::Short: return sameAs<short>(a, b);
    case JivVariant::Int: return sameAs<int>(a, b);
    case JivVariant::Int64: return sameAs<qint64>(a, b);
    case JivVariant::UChar: return sameAs<uchar>(a, b);
    case JivVariant::UShort: return sameAs<ushort>(a, b);
    case JivVariant::UInt: return sameAs<uint>(a, b);
    case JivVariant::UInt64: return sameAs<quint64>(a, b);
    // Widening a float to double is exact, so it changes no result.
    case JivVariant::Float: return sameFloating(a.value<float>(), b.value<float>());
    case JivVariant::Double: return sameFloating(a.value<double>(), b.value<double>());
    case JivVariant::Bool: return sameAs<bool>(a, b);
    case JivVariant::String: return sameAs<QString>(a, b);
    case JivVariant::StringList: return sameAs<QStringList>(a, b);
    case JivVariant::DateTime: return sameAs<QDateTime>(a, b);
    case JivVariant::IntMatrix: return sameAs<JivMatrix<int>>(a, b);
    case JivVariant::UCharMatrix: return sameAs<JivMatrix<uchar>>(a, b);
    case JivVariant::FloatMatrix: return sameAs<JivMatrix<float>>(a, b);
    case JivVariant::DoubleMatrix: return sameAs<JivMatrix<double>>(a, b);
    // Even one value passed as both arguments gives false here; maps holding such a value are
    // equal only through the shared-record shortcut in sameEntries().
    default:
        return false;
    }
}

bool sameEntries(const TarnDataMap& a, const TarnDataMap& b)
{
    if (a.isSharedWith(b))
        return true;
    // With equal counts the loop needs to test only the end of a.
    if (a.count() != b.count())
        return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i.role() != j.role() || !sameValue(i.value(), j.value()))
            return false;
        const TarnDataMap* subA = i.map();
        const TarnDataMap* subB = j.map();
        if (bool(subA) != bool(subB) || (subA && !sameEntries(*subA, *subB)))
            return false;
    }
    return true;
}

} // namespace TarnClassificationDetail
