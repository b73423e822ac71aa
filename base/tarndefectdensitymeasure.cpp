#include "tarndefectdensitymeasure.h"

#include "jivexception.h"
#include "jivinputsocket.h"
#include "jivkeelmessages.h"
#include "jivoutputsocket.h"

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
