/*
 * TarnGypsumDemoHomePage: the demonstration home page of the gypsum board simulator. Title and
 * description are translated once, when the page is made.
 */
#ifndef TARNGYPSUMDEMOHOMEPAGE_H
#define TARNGYPSUMDEMOHOMEPAGE_H

#include "demo/pages/tarndemohomepage.h"

class TarnGypsumDemoHomePage : public TarnDemoHomePage
{
    Q_OBJECT

public:
    explicit TarnGypsumDemoHomePage(const TarnPageServices& services = TarnPageServices(), QWidget* parent = nullptr);
};

#endif // TARNGYPSUMDEMOHOMEPAGE_H
