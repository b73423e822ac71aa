/*
 * Fills a registration table with the plug-in's three operations and two drivers. The module name
 * is set first, then each class is entered with its name, the name of its base and one shared
 * property form.
 */
#include "platform/plugins/jivops/jivopsregistration.h"

#include "platform/core/registry/jivregistrationtable.h"
#include "platform/plugins/jivops/jivemulatoriodriver.h"
#include "platform/plugins/jivops/jivioinputoperation.h"
#include "platform/plugins/jivops/jiviooutputoperation.h"
#include "platform/plugins/jivops/jivpisooperation.h"
#include "platform/plugins/jivops/jivtestcameradriver.h"

void JivOps::registerClasses(JivRegistrationTable& table)
{
    constexpr JivPropertyForm form{1, "Jiv"};
    table.setModule("JivOps");
    // The name string repeats the one in the class's own JivMetaObject, so a rename has to touch
    // both.
    table.addPropertyClass<JivPisoOperation>("JivPisoOperation", "JivOperation", form);
    table.addPropertyClass<JivIoOutputOperation>("JivIoOutputOperation", "JivOperation", form);
    table.addPropertyClass<JivIoInputOperation>("JivIoInputOperation", "JivOperation", form);
    table.addPropertyClass<JivEmulatorIoDriver>("JivEmulatorIoDriver", "JivIoDriver", form);
    table.addPropertyClass<JivTestCameraDriver>("JivTestCameraDriver", "JivCameraDriver", form);
}
