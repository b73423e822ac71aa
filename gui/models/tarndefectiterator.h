/*
 * TarnDefectIterator: the iterator over TarnImageObservation elements of an observation model (see
 * tarngenericiterator.h). Registered with Qt's meta types as "TarnDefectIterator" when tarngui
 * is loaded, so that it travels in signal arguments, also queued, and in QVariants.
 */
#ifndef TARNDEFECTITERATOR_H
#define TARNDEFECTITERATOR_H

#include "gui/models/tarngenericiterator.h"
#include "core/observation/tarnimageobservation.h"

#include <QMetaType>

template<>
TARNGUI_EXPORT TarnGenericIterator<TarnImageObservation>::Impl* TarnGenericIterator<TarnImageObservation>::sharedNull();

typedef TarnGenericIterator<TarnImageObservation> TarnDefectIterator;

Q_DECLARE_METATYPE(TarnDefectIterator)

#endif // TARNDEFECTITERATOR_H
