/*
 * Names the shared configuration "product", which selects the engine's product classifier, and
 * answers each request for measurements, editors or displays with nothing.
 */
#include "ui/classifier/tarnproductclassifierconfig.h"

TarnProductClassifierConfig::TarnProductClassifierConfig(const TarnPageServices& services)
    : TarnRuleClassifierConfig(QStringLiteral("product"), services)
{
}

QList<TarnMeasurementInfo> TarnProductClassifierConfig::measurements() const
{
    return {};
}

TarnDialog* TarnProductClassifierConfig::createEditor(int, TarnOrTest*, TarnDialog*, const QPoint&,
                                                      TarnDialog::TargetPosition)
{
    // Null for every role, so code that works with any configuration has to check the result
    // before running the editor.
    return nullptr;
}

QWidget* TarnProductClassifierConfig::createDisplay(int, TarnOrTest*)
{
    return nullptr;
}
