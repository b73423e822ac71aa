#include "ui/tarndisplaydefectspage.h"
#include "ui/tarnqualonuiregistration.h"

#include "platform/core/registry/jivregistrationtable.h"
#include "ui/tarndefectclassifierpage.h"
#include "ui/tarndefineoutputspage.h"
#include "ui/tarnexportsettingspage.h"
#include "ui/tarnproductclassifierpage.h"

namespace TarnQualonUi {

// One row per page, in the order the client's page table lists them:
//     table.addCreatable<TarnHomePage>("TarnHomePage", "QWidget");
void registerClasses(JivRegistrationTable& table)
{
    table.addCreatable<TarnDisplayDefectsPage>("TarnDisplayDefectsPage", "QWidget");
    table.addCreatable<TarnDefectClassifierPage>("TarnDefectClassifierPage", "QWidget");
    table.addCreatable<TarnProductClassifierPage>("TarnProductClassifierPage", "QWidget");
    table.addCreatable<TarnDefineOutputsPage>("TarnDefineOutputsPage", "QWidget");
    table.addCreatable<TarnExportSettingsPage>("TarnExportSettingsPage", "QWidget");
}

} // namespace TarnQualonUi
