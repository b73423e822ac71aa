/*
 * Fills the base page with the picture, title and description of the plastic film demonstration.
 */
#include "demo/pages/tarnplasticdemohomepage.h"

TarnPlasticDemoHomePage::TarnPlasticDemoHomePage(const TarnPageServices& services, QWidget* parent)
    : TarnDemoHomePage(services, parent)
{
    // The picture is set once, as it does not depend on the language; the texts sit in
    // initTexts(), which the base calls again after a language change.
    setImage(QStringLiteral(":/plastic/icon.jpg"));
    initTexts();
}

void TarnPlasticDemoHomePage::initTexts()
{
    setTitle(tr("Plastic Film"));
    setDescription(tr("This demonstration emulates a back-lit, transcludent film of plastic. In such a setup, defects either attenuate the light that passes through or bend the rays so that they don't hit the camera. In both cases, defects appear darker than the product. If there is a hole, it will be lighter than the normal background. Other detected defect types include gel, dirt, insects, stretches, folds, etc."));
}
