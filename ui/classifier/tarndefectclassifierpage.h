/*
 * TarnDefectClassifierPage: the rule classifier page of the engine's defect classifier
 * ("defectRuleClassifier"), page key "defectRules", made by class name with its
 * services, without a parent.
 *
 * Life cycle and thread rules: those of TarnRuleClassifierPage.
 */
#ifndef TARNDEFECTCLASSIFIERPAGE_H
#define TARNDEFECTCLASSIFIERPAGE_H

#include "ui/classifier/tarnruleclassifierpage.h"

class TarnDefectClassifierPage : public TarnRuleClassifierPage
{
    Q_OBJECT

public:
    explicit TarnDefectClassifierPage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
};

#endif // TARNDEFECTCLASSIFIERPAGE_H
