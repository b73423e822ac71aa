/*
 * Carries the choice from the OR test to the buttons in setButtons() and back in accept().
 */
#include "ui/classifier/tarnshadeclassselectiondialog.h"

#include "core/tarn.h"
#include "ui/classifier/tarnexactmatchchoice.h"

TarnShadeClassSelectionDialog::TarnShadeClassSelectionDialog(TarnOrTest* test, TarnRuleClassifierConfig* config,
                                                             const QPoint& point, TarnDialog::TargetPosition position,
                                                             TarnDialog* parent)
    : TarnMultiSelectionDialog(config, point, position, parent)
    , _pTest(test)
{
}

void TarnShadeClassSelectionDialog::setButtons(const QList<TarnPushButton*>& buttons)
{
    TarnMultiSelectionDialog::setButtons(buttons);
    TarnExactMatchChoice::checkButtons(_pTest, buttons);
    // The base class evaluated the accept state before the test's classes were checked; without
    // this second pass OK could stay disabled although a class is already chosen.
    checkAcception();
}

void TarnShadeClassSelectionDialog::accept()
{
    // Written before QDialog::accept() ends exec(), so the opener finds the new children on
    // return.
    TarnExactMatchChoice::writeChoice(_pTest, Tarn::DefectShadeClassRole, buttons());
    QDialog::accept();
}
