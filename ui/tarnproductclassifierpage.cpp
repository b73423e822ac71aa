/*
 * Runs the general rule classifier page with a new TarnProductClassifierConfig.
 */
#include "ui/tarnproductclassifierpage.h"

#include "ui/tarnproductclassifierconfig.h"

TarnProductClassifierPage::TarnProductClassifierPage(QWidget* parent)
    : TarnRuleClassifierPage(new TarnProductClassifierConfig, parent)
{
}
