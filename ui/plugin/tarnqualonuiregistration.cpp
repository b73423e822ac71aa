#include "ui/plugin/tarnqualonuiregistration.h"

#include "gui/application/tarnpageregistration.h"
#include "platform/core/registry/jivregistrationtable.h"
#include "ui/pages/tarnbrightnesspage.h"
#include "ui/pages/tarncalibrationpage.h"
#include "ui/pages/tarncroppage.h"
#include "ui/classifier/tarndefectclassifierpage.h"
#include "ui/pages/tarndefineoutputspage.h"
#include "ui/pages/tarndetectdefectspage.h"
#include "ui/pages/tarndisplaydefectspage.h"
#include "ui/pages/tarnedgespage.h"
#include "ui/pages/tarnexportsettingspage.h"
#include "ui/pages/tarnhomepage.h"
#include "ui/classifier/tarnproductclassifierpage.h"
#include "ui/pages/tarnselectclassifierpage.h"

namespace TarnQualonUi {

// One row per page: its key, the title on its navigation button, its place among the
// pages and its class. These rows are the only list of the pages: the client, its default
// page table and the tests read them from TarnPageManager, and each page's own test pins
// its row. The export settings page is in no default page table: a configuration file
// that wants it names its key in [resourceNames].
void registerClasses(JivRegistrationTable& table)
{
    using Page = TarnPageRegistration;
    Page::add<TarnHomePage>(table, "home", QT_TRANSLATE_NOOP("TarnPageDescriptor", "Home"), 100, "TarnHomePage");
    Page::add<TarnBrightnessPage>(table, "brightness", QT_TRANSLATE_NOOP("TarnPageDescriptor", "Brightness"), 200,
                                  "TarnBrightnessPage");
    Page::add<TarnCropPage>(table, "crop", QT_TRANSLATE_NOOP("TarnPageDescriptor", "Crop"), 300, "TarnCropPage");
    Page::add<TarnEdgesPage>(table, "edges", QT_TRANSLATE_NOOP("TarnPageDescriptor", "Edges"), 400, "TarnEdgesPage");
    Page::add<TarnCalibrationPage>(table, "calibration", QT_TRANSLATE_NOOP("TarnPageDescriptor", "Calibration"), 500,
                                   "TarnCalibrationPage");
    Page::add<TarnDetectDefectsPage>(table, "detectDefects",
                                     QT_TRANSLATE_NOOP("TarnPageDescriptor", "Detect defects"), 600,
                                     "TarnDetectDefectsPage");
    Page::add<TarnSelectClassifierPage>(table, "selectClassifier",
                                        QT_TRANSLATE_NOOP("TarnPageDescriptor", "Classifier"), 700,
                                        "TarnSelectClassifierPage");
    Page::add<TarnDefectClassifierPage>(table, "defectRules", QT_TRANSLATE_NOOP("TarnPageDescriptor", "Defect rules"),
                                        800, "TarnDefectClassifierPage");
    Page::add<TarnProductClassifierPage>(table, "productRules",
                                         QT_TRANSLATE_NOOP("TarnPageDescriptor", "Product rules"), 900,
                                         "TarnProductClassifierPage");
    Page::add<TarnDefineOutputsPage>(table, "defineOutputs", QT_TRANSLATE_NOOP("TarnPageDescriptor", "Outputs"), 1000,
                                     "TarnDefineOutputsPage");
    Page::add<TarnDisplayDefectsPage>(table, "supervise", QT_TRANSLATE_NOOP("TarnPageDescriptor", "Supervise"), 1100,
                                      "TarnDisplayDefectsPage");
    Page::add<TarnExportSettingsPage>(table, "exportSettings",
                                      QT_TRANSLATE_NOOP("TarnPageDescriptor", "Export settings"), 1200,
                                      "TarnExportSettingsPage", TarnPageDescriptor::OnRequest);
}

} // namespace TarnQualonUi
