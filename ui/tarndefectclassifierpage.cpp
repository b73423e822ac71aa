/*
 * Builds the rule classifier page around a newly made defect classifier configuration.
 */
#include "ui/tarndefectclassifierpage.h"

#include "ui/tarndefectclassifierconfig.h"

TarnDefectClassifierPage::TarnDefectClassifierPage(QWidget* parent)
    : TarnRuleClassifierPage(new TarnDefectClassifierConfig, parent)
{
}
