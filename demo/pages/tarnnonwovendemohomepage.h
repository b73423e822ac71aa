/*
 * TarnNonWovenDemoHomePage: the demonstration home page of the non-woven fabric simulator. Title and
 * description follow a change of language.
 */
#ifndef TARNNONWOVENDEMOHOMEPAGE_H
#define TARNNONWOVENDEMOHOMEPAGE_H

#include "demo/pages/tarndemohomepage.h"

class TarnNonWovenDemoHomePage : public TarnDemoHomePage
{
    Q_OBJECT

public:
    explicit TarnNonWovenDemoHomePage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);

protected:
    void initTexts() override;
};

#endif // TARNNONWOVENDEMOHOMEPAGE_H
