#include "demo/pages/tarnnonwovendemohomepage.h"

// The picture path names no resource tree of the demonstration (only the plastic film has
// a picture), so the picture area stays empty.
TarnNonWovenDemoHomePage::TarnNonWovenDemoHomePage(const TarnPageServices& services, QWidget* parent)
    : TarnDemoHomePage(services, parent)
{
    setImage(QStringLiteral(":/nonwoven/icon.jpg"));
    initTexts();
}

void TarnNonWovenDemoHomePage::initTexts()
{
    setTitle(tr("Non-woven fabric"));
    setDescription(tr("This demonstration emulates a web of non-woven textile illuminated from its back side. The set-up is in many ways similar to the one used with plastic films. Detected defects include polymer drops, filaments, holes, pulls, metal, etc."));
}
