/*
 * Translates at each call, so the text follows the translators installed then.
 */
#include "platform/core/jiverrormessages.h"

#include <QCoreApplication>

namespace Jiv {

QString sizeMismatchErrorMessage()
{
    return QCoreApplication::translate("Jiv", "Size mismatch.");
}

} // namespace Jiv
