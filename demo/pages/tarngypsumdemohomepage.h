/*
 * TarnGypsumDemoHomePage: the demonstration home page of the gypsum board simulator. Title and
 * description follow a change of language.
 */
#ifndef TARNGYPSUMDEMOHOMEPAGE_H
#define TARNGYPSUMDEMOHOMEPAGE_H

#include "demo/pages/tarndemohomepage.h"

class TarnGypsumDemoHomePage : public TarnDemoHomePage
{
    Q_OBJECT

public:
    explicit TarnGypsumDemoHomePage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);

protected:
    void initTexts() override;
};

#endif // TARNGYPSUMDEMOHOMEPAGE_H
