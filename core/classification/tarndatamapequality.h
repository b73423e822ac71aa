/*
 * Value equality of data maps, for the operator== of the classification values (class
 * and output descriptions, classifiers), which Qt 6 needs to tell a changed property
 * from an unchanged one (QVariant compares user types only through operator==).
 *
 * Two maps are equal when they share a record, or hold the same roles in the same order
 * with equal values and equal sub-maps. Values are compared for the primitive, string and
 * matrix kinds; a value of any other kind (an observation held in a map) compares equal
 * only to itself, so "changed" is the answer whenever equality cannot be told.
 *
 * Pure functions; thread safety that of reading the maps.
 */
#ifndef TARNDATAMAPEQUALITY_H
#define TARNDATAMAPEQUALITY_H

#include "core/tarncore_global.h"

class JivVariant;
class TarnDataMap;

namespace TarnClassificationDetail {

bool sameValue(const JivVariant& a, const JivVariant& b);
bool sameEntries(const TarnDataMap& a, const TarnDataMap& b);

} // namespace TarnClassificationDetail

#endif // TARNDATAMAPEQUALITY_H
