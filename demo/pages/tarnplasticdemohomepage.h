/*
 * TarnPlasticDemoHomePage: the demonstration home page of the plastic film simulator. Its title and
 * description follow a change of language.
 */
#ifndef TARNPLASTICDEMOHOMEPAGE_H
#define TARNPLASTICDEMOHOMEPAGE_H

#include "demo/pages/tarndemohomepage.h"

class TarnPlasticDemoHomePage : public TarnDemoHomePage
{
    Q_OBJECT

public:
    explicit TarnPlasticDemoHomePage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);

protected:
    void initTexts() override;
};

#endif // TARNPLASTICDEMOHOMEPAGE_H
