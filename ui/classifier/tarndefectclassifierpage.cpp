/*
 * Builds the defect configuration from the given services and hands it, with the same services, to
 * the shared rule classifier page.
 */
#include "ui/classifier/tarndefectclassifierpage.h"

#include "ui/classifier/tarndefectclassifierconfig.h"

TarnDefectClassifierPage::TarnDefectClassifierPage(const TarnPageServices& services, QWidget* parent)
    : TarnRuleClassifierPage(new TarnDefectClassifierConfig(services), services, parent)
{
}
