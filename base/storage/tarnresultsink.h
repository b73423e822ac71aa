/*
 * TarnResultSink: what a result writer's back end does with the results that reach it.
 *
 * Concept: TarnResultStorage reads a writer's two inputs and turns every pass and every
 * frame event into one of these calls, so that a back end (report files, the result
 * database, a new one) says only how it stores a product and its defects, never how the
 * stream is framed. The calls of one product come in this order: frameStarted(), then
 * productIdReceived() (before or inside the frame), defects, the finished product, and
 * frameEnded(); an id may also arrive ahead of its frame, while no frame is open.
 *
 * Defects of storage level 0 never reach the sink: the level says "keep nothing".
 *
 * Threads: every call comes from the writer's processing thread, inside its pass or its
 * syncEvent(); imageBaseUri() also from there, when the first image or folder deletion
 * of a run starts the image writer thread.
 */
#ifndef TARNRESULTSINK_H
#define TARNRESULTSINK_H

#include "core/tarn.h"

#include <QString>

class JivVariant;
class TarnLocationObservation;
class TarnProductObservation;
class TarnSideEdgeObservation;

class TarnResultSink
{
public:
    virtual ~TarnResultSink() = default;

    virtual void frameStarted() {}
    virtual void productIdReceived(Tarn::ProductId id) = 0;
    // defect is the observation held by object (an image observation for level 2 with
    // a picture); storageLevel is 1 (numbers only) or 2 (numbers and picture).
    virtual void defectReceived(const TarnLocationObservation& defect, const JivVariant& object, int storageLevel) = 0;
    virtual void sideEdgeReceived(const TarnSideEdgeObservation&) {}
    virtual void finishedProductReceived(const TarnProductObservation& product) = 0;
    virtual void frameEnded() = 0;

    // Where the defect images of this back end go ("file://" folder or WebDAV URL).
    virtual QString imageBaseUri() const = 0;
};

#endif // TARNRESULTSINK_H
