/*
 * TarnProductClassifierPage: the rule classifier page of the engine's product classifier
 * ("productRuleClassifier"), page key "productRules", made by class name with its
 * services, without a parent.
 *
 * Life cycle and thread rules: those of TarnRuleClassifierPage.
 */
#ifndef TARNPRODUCTCLASSIFIERPAGE_H
#define TARNPRODUCTCLASSIFIERPAGE_H

#include "ui/classifier/tarnruleclassifierpage.h"

class TarnProductClassifierPage : public TarnRuleClassifierPage
{
    Q_OBJECT

public:
    explicit TarnProductClassifierPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
};

#endif // TARNPRODUCTCLASSIFIERPAGE_H
