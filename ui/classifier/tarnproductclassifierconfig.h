/*
 * TarnProductClassifierConfig: the configuration of the engine's product classifier
 * ("productRuleClassifier"). Product rules test nothing the rule editors can offer, so it
 * lists no measurements and has no editors and no displays; its classes and rules are
 * still edited, kept and applied as in every configuration.
 *
 * Life cycle and thread rules: those of TarnRuleClassifierConfig.
 */
#ifndef TARNPRODUCTCLASSIFIERCONFIG_H
#define TARNPRODUCTCLASSIFIERCONFIG_H

#include "ui/classifier/tarnruleclassifierconfig.h"

class TarnProductClassifierConfig : public TarnRuleClassifierConfig
{
public:
    explicit TarnProductClassifierConfig(const TarnPageServices& services = TarnPageServices());

    QList<TarnMeasurementInfo> measurements() const override;
    TarnDialog* createEditor(int role, TarnOrTest* test, TarnDialog* parent, const QPoint& point,
                             TarnDialog::TargetPosition position) override;
    QWidget* createDisplay(int role, TarnOrTest* test) override;
};

#endif // TARNPRODUCTCLASSIFIERCONFIG_H
