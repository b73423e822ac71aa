#include "ui/classifier/tarndefectclassifierpage.h"

#include "ui/classifier/tarndefectclassifierconfig.h"

TarnDefectClassifierPage::TarnDefectClassifierPage(QWidget* parent)
    : TarnRuleClassifierPage(new TarnDefectClassifierConfig, parent)
{
}
