/*
 * Jiv::findNeighbors: the groups of indices that a list of pairs connects.
 *
 * Two indices are in one group when a chain of pairs joins them (the transitive closure
 * of the pairs). Only indices that occur in some pair appear; a pair (i, i) makes {i}.
 * Order (relied on: it decides which fragment's data survives a merge): groups ascend by
 * their smallest index, members ascend within a group.
 */
#ifndef JIVNEIGHBORS_H
#define JIVNEIGHBORS_H

#include "platform/core/jivcoreglobal.h"
#include <QList>
#include <QPair>

namespace Jiv {

JIVCORE_EXPORT QList<QList<int>> findNeighbors(const QList<QPair<int, int>>& pairs);

} // namespace Jiv

#endif // JIVNEIGHBORS_H
