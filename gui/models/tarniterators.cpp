// The shared null implementations of the three iterator types and their meta-type
// registration at library load. Each registration obtains the id under the iterator's
// own name, so that the type has exactly one id and string signatures find it.
#include "gui/models/tarndefectiterator.h"
#include "gui/models/tarnproductiterator.h"
#include "gui/models/tarnsideedgeiterator.h"

namespace {

template<class T>
typename TarnGenericIterator<T>::Impl* sharedNullOf()
{
    // Built once under the compiler's guard with the count 1, which is never released,
    // so no handle ever deletes it.
    static typename TarnGenericIterator<T>::NullImpl* null = new typename TarnGenericIterator<T>::NullImpl;
    return null;
}

} // namespace

template<>
TarnGenericIterator<TarnProductInfo>::Impl* TarnGenericIterator<TarnProductInfo>::sharedNull()
{
    return sharedNullOf<TarnProductInfo>();
}

template<>
TarnGenericIterator<TarnImageObservation>::Impl* TarnGenericIterator<TarnImageObservation>::sharedNull()
{
    return sharedNullOf<TarnImageObservation>();
}

template<>
TarnGenericIterator<TarnSideEdgeObservation>::Impl* TarnGenericIterator<TarnSideEdgeObservation>::sharedNull()
{
    return sharedNullOf<TarnSideEdgeObservation>();
}

namespace {

void registerIteratorMetaTypes()
{
    qRegisterMetaType<TarnProductIterator>("TarnProductIterator");
    qRegisterMetaType<TarnDefectIterator>("TarnDefectIterator");
    qRegisterMetaType<TarnSideEdgeIterator>("TarnSideEdgeIterator");
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(registerIteratorMetaTypes)
