#include "demo/pages/tarngypsumdemohomepage.h"

// The picture path names no resource tree of the demonstration (only the plastic film has
// a picture), so the picture area stays empty.
TarnGypsumDemoHomePage::TarnGypsumDemoHomePage(const TarnPageServices& services, QWidget* parent)
    : TarnDemoHomePage(services, parent)
{
    setImage(QStringLiteral(":/gypsum/icon.jpg"));
    initTexts();
}

void TarnGypsumDemoHomePage::initTexts()
{
    setTitle(tr("Gypsum Board"));
    setDescription(tr("In this demonstration, a paper-covered gypsum board is inspected in low-angle frontal illumination before it is cut to sheets. In such an illumination, 3D variations cause detectable changes in brightness. The visual contrast of defects however decreases a bit. Detected defects include dirt, paper folds, holes, missing material, cracked edges, and bumps."));
}
