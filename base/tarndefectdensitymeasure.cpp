/*
 * Sets up one input and one output socket but no processing: a graph that contains this operation
 * can be built, and the first object to reach process() ends in an execution exception with
 * nothing emitted.
 */
#include "base/tarndefectdensitymeasure.h"

#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"

TarnDefectDensityMeasure::TarnDefectDensityMeasure(QObject* parent)
    : JivDefaultOperation(parent)
{
    addSocket(new JivInputSocket(QStringLiteral("input")));
    addSocket(new JivOutputSocket(QStringLiteral("output")));
}

TarnDefectDensityMeasure::~TarnDefectDensityMeasure() = default;

JIV_DEFINE_META_OBJECT(TarnDefectDensityMeasure, "TarnDefectDensityMeasure", 0)

void TarnDefectDensityMeasure::process()
{
    throw JivExecutionException(JivKeel::unknownTypeErrorMessage(inputAt(0)), QString());
}
