#include "ui/tarnqualonuiregistration.h"

#include "platform/core/registry/jivregistrationtable.h"

namespace TarnQualonUi {

// One row per page, in the order the client's page table lists them:
//     table.addCreatable<TarnHomePage>("TarnHomePage", "QWidget");
void registerClasses(JivRegistrationTable& table)
{
    Q_UNUSED(table);
}

} // namespace TarnQualonUi
