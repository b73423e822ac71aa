/*
 * TarnDefectDensityMeasure: a placeholder operation. It has its sockets and can be created by
 * its class name, so that configurations and hosts naming it load, but it processes
 * nothing: every object that reaches it makes process() throw JivExecutionException
 * with the unsupported-type message of its input. Nothing is ever emitted.
 *
 * Sockets: input "input", output "output"; none optional, no groups. No properties, no state.
 *
 * Thread safety: as JivDefaultOperation.
 */
#ifndef TARNDEFECTDENSITYMEASURE_H
#define TARNDEFECTDENSITYMEASURE_H

#include "platform/keel/jivdefaultoperation.h"

class TarnDefectDensityMeasure : public JivDefaultOperation
{
    Q_OBJECT

public:
    explicit TarnDefectDensityMeasure(QObject* parent = nullptr);
    ~TarnDefectDensityMeasure() override;

    const JivMetaObject* jivMetaObject() const override;
    void process() override;
};

#endif // TARNDEFECTDENSITYMEASURE_H
