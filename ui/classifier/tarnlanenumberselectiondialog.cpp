/*
 * Edits a rule's lanes by showing one toggle button per lane and leaving both directions of the
 * conversion to TarnExactMatchChoice. The constructor fills the buttons from the test, accept()
 * writes them back, and in between the test is not touched.
 */
#include "ui/classifier/tarnlanenumberselectiondialog.h"

#include "core/tarn.h"
#include "ui/classifier/tarnexactmatchchoice.h"
#include "ui/widgets/tarntextbutton.h"

namespace {

// Lanes 0 to 15 can be chosen; a rule naming a lane beyond them loses it on the next OK.
constexpr int laneCount = 16;

} // namespace

TarnLaneNumberSelectionDialog::TarnLaneNumberSelectionDialog(TarnOrTest* test, TarnRuleClassifierConfig* config,
                                                             const QPoint& point, TarnDialog::TargetPosition position,
                                                             TarnDialog* parent)
    : TarnMultiSelectionDialog(config, point, position, parent)
    , _pTest(test)
{
    QStringList lanes;
    // The label equals the button's index, and the index is what gets stored: the button "2"
    // stands for the value 2.
    for (int i = 0; i < laneCount; ++i)
        lanes.append(QString::number(i));
    TarnMultiSelectionDialog::setButtons(TarnTextButton::createButtons(lanes));
    // Needs the buttons set just above, since it checks them by position.
    TarnExactMatchChoice::checkButtons(_pTest, buttons());
    checkAcception();
}

void TarnLaneNumberSelectionDialog::accept()
{
    // Written before the dialog closes, so a caller that sees it accepted finds the new lanes in
    // the test.
    TarnExactMatchChoice::writeChoice(_pTest, Tarn::LaneIndexRole, buttons());
    QDialog::accept();
}
