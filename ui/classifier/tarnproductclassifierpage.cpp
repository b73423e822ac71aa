#include "ui/classifier/tarnproductclassifierpage.h"

#include "ui/classifier/tarnproductclassifierconfig.h"

TarnProductClassifierPage::TarnProductClassifierPage(QWidget* parent)
    : TarnRuleClassifierPage(new TarnProductClassifierConfig, parent)
{
}
