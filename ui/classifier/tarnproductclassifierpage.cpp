/*
 * Builds the product configuration from the given services and hands it, with the same services,
 * to the shared rule classifier page.
 */
#include "ui/classifier/tarnproductclassifierpage.h"

#include "ui/classifier/tarnproductclassifierconfig.h"

TarnProductClassifierPage::TarnProductClassifierPage(const TarnPageServices& services, QWidget* parent)
    : TarnRuleClassifierPage(new TarnProductClassifierConfig(services), services, parent)
{
}
