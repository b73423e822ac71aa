#include "jiverrormessages.h"

#include <QCoreApplication>

namespace Jiv {

QString sizeMismatchErrorMessage()
{
    return QCoreApplication::translate("Jiv", "Size mismatch.");
}

} // namespace Jiv
