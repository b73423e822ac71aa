/*
 * TarnSideEdgeIterator: the iterator over TarnSideEdgeObservation elements of an observation model (see
 * tarngenericiterator.h). Registered with Qt's meta types as "TarnSideEdgeIterator" when tarngui
 * is loaded, so that it travels in signal arguments, also queued, and in QVariants.
 */
#ifndef TARNSIDEEDGEITERATOR_H
#define TARNSIDEEDGEITERATOR_H

#include "gui/models/tarngenericiterator.h"
#include "core/observation/tarnsideedgeobservation.h"

#include <QMetaType>

template<>
TARNGUI_EXPORT TarnGenericIterator<TarnSideEdgeObservation>::Impl* TarnGenericIterator<TarnSideEdgeObservation>::sharedNull();

typedef TarnGenericIterator<TarnSideEdgeObservation> TarnSideEdgeIterator;

Q_DECLARE_METATYPE(TarnSideEdgeIterator)

#endif // TARNSIDEEDGEITERATOR_H
