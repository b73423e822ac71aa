/*
 * Sets up the sockets of an operation that refuses its input: process() does nothing but throw, so
 * neither output socket is ever given an object here.
 */
#include "base/tarnsheetobservationcombiner.h"

#include "platform/core/jivexception.h"
#include "platform/keel/jivinputsocket.h"
#include "platform/keel/jivkeelmessages.h"
#include "platform/keel/jivoutputsocket.h"

TarnSheetObservationCombiner::TarnSheetObservationCombiner(QObject* parent)
    : JivDefaultOperation(parent)
{
    addSocket(new JivInputSocket(QStringLiteral("observation")));
    addSocket(new JivOutputSocket(QStringLiteral("product id")));
    addSocket(new JivOutputSocket(QStringLiteral("observation")));
}

TarnSheetObservationCombiner::~TarnSheetObservationCombiner() = default;

JIV_DEFINE_META_OBJECT(TarnSheetObservationCombiner, "TarnSheetObservationCombiner", 0)

void TarnSheetObservationCombiner::process()
{
    // The input object is not looked at; its socket serves to build the message.
    throw JivExecutionException(JivKeel::unknownTypeErrorMessage(inputAt(0)), QString());
}
