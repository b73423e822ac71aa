/*
 * TarnSheetObservationCombiner: a placeholder operation. It has its sockets and can be created by
 * its class name, so that configurations and hosts naming it load, but it processes
 * nothing: every object that reaches it makes process() throw JivExecutionException
 * with the unsupported-type message of its input. Nothing is ever emitted.
 *
 * Sockets: input "observation", outputs "product id" and "observation"; none optional, no groups. No properties, no state.
 *
 * Thread safety: as JivDefaultOperation.
 */
#ifndef TARNSHEETOBSERVATIONCOMBINER_H
#define TARNSHEETOBSERVATIONCOMBINER_H

#include "platform/keel/jivdefaultoperation.h"

class TarnSheetObservationCombiner : public JivDefaultOperation
{
    Q_OBJECT

public:
    explicit TarnSheetObservationCombiner(QObject* parent = nullptr);
    ~TarnSheetObservationCombiner() override;

    const JivMetaObject* jivMetaObject() const override;
    void process() override;
};

#endif // TARNSHEETOBSERVATIONCOMBINER_H
