/*
 * JivKeel::convertPrimitiveTo<T>(input): the current object of an input as a number.
 *
 * For unsigned int: any integer, float, double or bool object; floating values are
 * truncated toward zero to 64 bits and the low 32 bits taken (so -1 gives 4294967295).
 * NaN gives 0 and values beyond the 64-bit range are clamped to it first, instead of
 * the undefined conversion. Any other object throws
 * JivExecutionException(JivKeel::unknownTypeErrorMessage(input), "").
 */
#ifndef JIVPRIMITIVECONVERSION_H
#define JIVPRIMITIVECONVERSION_H

#include "platform/keel/jivkeelglobal.h"
#include <QtGlobal>

class JivInputSocket;

namespace JivKeel {

template<typename T>
T convertPrimitiveTo(const JivInputSocket* input);

template<>
JIVKEEL_EXPORT unsigned int convertPrimitiveTo<unsigned int>(const JivInputSocket* input);

} // namespace JivKeel

#endif // JIVPRIMITIVECONVERSION_H
