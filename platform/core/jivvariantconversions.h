/*
 * Conversions between QVariantList property values and typed lists.
 *
 * variantsToList<T> / variantsToVector<T>: one element per entry, in order; an entry
 * that holds a T is taken unchanged, any other goes through Qt's QVariant conversion to
 * T, and an entry that does not convert gives T() (0, 0.0). A converted double that is
 * not finite ("1e400") also gives 0.0. collectionToVariants: one QVariant per element.
 */
#ifndef JIVVARIANTCONVERSIONS_H
#define JIVVARIANTCONVERSIONS_H

#include <QList>
#include <QMetaType>
#include <QVariant>
#include <QVector>
#include <cmath>
#include <type_traits>

namespace Jiv {

template<class T>
T variantToValue(const QVariant& v)
{
    if (v.metaType() == QMetaType::fromType<T>())
        return v.value<T>();
    if (!v.canConvert<T>())
        return T();
    bool ok = false;
    T value{};
    if constexpr (std::is_same_v<T, double>) {
        value = v.toDouble(&ok);
        if (ok && !std::isfinite(value))
            ok = false;
    } else if constexpr (std::is_same_v<T, int>) {
        value = v.toInt(&ok);
    } else {
        QVariant copy = v;
        ok = copy.convert(QMetaType::fromType<T>());
        if (ok)
            value = copy.value<T>();
    }
    return ok ? value : T();
}

template<class T>
QList<T> variantsToList(const QVariantList& list)
{
    QList<T> out;
    out.reserve(list.size());
    for (const QVariant& v : list)
        out.append(variantToValue<T>(v));
    return out;
}

template<class T>
QVector<T> variantsToVector(const QVariantList& list)
{
    return variantsToList<T>(list);
}

template<class T, class Collection>
QVariantList collectionToVariants(const Collection& collection)
{
    QVariantList out;
    out.reserve(qsizetype(collection.size()));
    for (const auto& element : collection)
        out.append(QVariant::fromValue<T>(element));
    return out;
}

template<class Collection>
QVariantList collectionToVariants(const Collection& collection)
{
    return collectionToVariants<typename Collection::value_type, Collection>(collection);
}

} // namespace Jiv

#endif // JIVVARIANTCONVERSIONS_H
