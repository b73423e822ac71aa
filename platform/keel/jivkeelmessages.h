/*
 * Message texts of processing failures that operations throw (namespace JivKeel).
 *
 * Operations report an object they cannot handle as
 *     throw JivExecutionException(JivKeel::unknownTypeErrorMessage(input), "");
 * and a matrix of the wrong size with wrongSizeErrorMessage(input, actual, expected),
 * actual and expected made from "%1 x %2". The texts are translated in the context
 * "Jiv"; only their arguments are fixed.
 */
#ifndef JIVKEELMESSAGES_H
#define JIVKEELMESSAGES_H

#include "platform/keel/jivkeelglobal.h"
#include <QString>

class JivInputSocket;

namespace JivKeel {

// "Unsupported object of type 0x<id> on input "<name>"." for the input's current object.
JIVKEEL_EXPORT QString unknownTypeErrorMessage(const JivInputSocket* input);
// "Input "<name>" has size <actual>, expected <expected>."
JIVKEEL_EXPORT QString wrongSizeErrorMessage(const JivInputSocket* input, const QString& actual, const QString& expected);

} // namespace JivKeel

#endif // JIVKEELMESSAGES_H
