/*
 * Enters the client's twelve pages in the registration table, each under its class name and with
 * "QWidget" as the second name, so that a page can be created from its name as text. A new page
 * needs its include and a row here.
 */
#include "ui/tarnqualonuiregistration.h"

#include "platform/core/registry/jivregistrationtable.h"
#include "ui/tarnbrightnesspage.h"
#include "ui/tarncalibrationpage.h"
#include "ui/tarncroppage.h"
#include "ui/tarndefectclassifierpage.h"
#include "ui/tarndefineoutputspage.h"
#include "ui/tarndetectdefectspage.h"
#include "ui/tarndisplaydefectspage.h"
#include "ui/tarnedgespage.h"
#include "ui/tarnexportsettingspage.h"
#include "ui/tarnhomepage.h"
#include "ui/tarnproductclassifierpage.h"
#include "ui/tarnselectclassifierpage.h"

namespace TarnQualonUi {

// One row per page, in the order the client's page table lists them.
void registerClasses(JivRegistrationTable& table)
{
    // In each row the template argument and the first string carry the same name. The compiler
    // does not compare them, so renaming a class means changing the string as well, together with
    // any place that asks for the page by that text.
    table.addCreatable<TarnHomePage>("TarnHomePage", "QWidget");
    table.addCreatable<TarnBrightnessPage>("TarnBrightnessPage", "QWidget");
    table.addCreatable<TarnCropPage>("TarnCropPage", "QWidget");
    table.addCreatable<TarnEdgesPage>("TarnEdgesPage", "QWidget");
    table.addCreatable<TarnCalibrationPage>("TarnCalibrationPage", "QWidget");
    table.addCreatable<TarnDetectDefectsPage>("TarnDetectDefectsPage", "QWidget");
    table.addCreatable<TarnSelectClassifierPage>("TarnSelectClassifierPage", "QWidget");
    table.addCreatable<TarnDefectClassifierPage>("TarnDefectClassifierPage", "QWidget");
    table.addCreatable<TarnProductClassifierPage>("TarnProductClassifierPage", "QWidget");
    table.addCreatable<TarnDefineOutputsPage>("TarnDefineOutputsPage", "QWidget");
    table.addCreatable<TarnExportSettingsPage>("TarnExportSettingsPage", "QWidget");
    table.addCreatable<TarnDisplayDefectsPage>("TarnDisplayDefectsPage", "QWidget");
}

} // namespace TarnQualonUi
