/*
 * TarnProductIterator: the iterator over TarnProductInfo elements of an observation model (see
 * tarngenericiterator.h). Registered with Qt's meta types as "TarnProductIterator" when tarngui
 * is loaded, so that it travels in signal arguments, also queued, and in QVariants.
 */
#ifndef TARNPRODUCTITERATOR_H
#define TARNPRODUCTITERATOR_H

#include "gui/models/tarngenericiterator.h"
#include "gui/models/tarnproductinfo.h"

#include <QMetaType>

template<>
TARNGUI_EXPORT TarnGenericIterator<TarnProductInfo>::Impl* TarnGenericIterator<TarnProductInfo>::sharedNull();

typedef TarnGenericIterator<TarnProductInfo> TarnProductIterator;

Q_DECLARE_METATYPE(TarnProductIterator)

#endif // TARNPRODUCTITERATOR_H
