/*
 * Message texts of the platform's failures that callers compare or pass on.
 *
 * Translated in the context "Jiv"; the texts are ours, only their use is fixed.
 */
#ifndef JIVERRORMESSAGES_H
#define JIVERRORMESSAGES_H

#include "platform/core/jivcoreglobal.h"
#include <QString>

namespace Jiv {

// "Size mismatch.": matrices, views and rectangles that do not fit each other.
// Thrown as JivInvalidArgumentException(Jiv::sizeMismatchErrorMessage(), "").
JIVCORE_EXPORT QString sizeMismatchErrorMessage();

} // namespace Jiv

#endif // JIVERRORMESSAGES_H
