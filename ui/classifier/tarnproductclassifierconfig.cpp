#include "ui/classifier/tarnproductclassifierconfig.h"

TarnProductClassifierConfig::TarnProductClassifierConfig() : TarnRuleClassifierConfig(QStringLiteral("product")) {}

QList<TarnMeasurementInfo> TarnProductClassifierConfig::measurements() const
{
    return {};
}

TarnDialog* TarnProductClassifierConfig::createEditor(int, TarnOrTest*, TarnDialog*, const QPoint&,
                                                      TarnDialog::TargetPosition)
{
    return nullptr;
}

QWidget* TarnProductClassifierConfig::createDisplay(int, TarnOrTest*)
{
    return nullptr;
}
