/*
 * Keeps OK in step with the checked buttons. Everything that can change the answer ends in
 * checkAcception(), which reads the buttons afresh, so there is no count to maintain.
 */
#include "ui/dialogs/tarnmultiselectiondialog.h"

#include "gui/toolkit/tarnpushbutton.h"

#include <algorithm>

TarnMultiSelectionDialog::TarnMultiSelectionDialog(TarnRuleClassifierConfig* config, const QPoint& target,
                                                   TarnDialog::TargetPosition position, TarnDialog* parentDialog)
    : TarnSelectionDialog(config, target, position, parentDialog)
{
    checkAcception();
}

void TarnMultiSelectionDialog::setAcceptableMode(TarnMultiSelectionDialog::AcceptableMode mode)
{
    _mode = mode;
    checkAcception();
}

void TarnMultiSelectionDialog::setButtons(const QList<TarnPushButton*>& buttons)
{
    TarnSelectionDialog::setButtons(buttons);
    checkAcception();
}

void TarnMultiSelectionDialog::buttonClicked(TarnPushButton* button)
{
    // Which button was clicked does not matter, because all are scanned: unchecking one of two
    // checked buttons leaves OK enabled.
    Q_UNUSED(button);
    checkAcception();
}

void TarnMultiSelectionDialog::checkAcception()
{
    if (_mode == AlwaysAcceptable) {
        setAcceptState(true);
        return;
    }
    // One local list supplies both iterators, so they belong to the same container. An empty list
    // gives false and disables OK.
    const QList<TarnPushButton*> list = buttons();
    setAcceptState(std::any_of(list.cbegin(), list.cend(), [](const TarnPushButton* b) { return b->checked(); }));
}

QList<int> TarnMultiSelectionDialog::selectedIds() const
{
    QList<int> ids;
    // With buttons 4, 7 and 9 in the layout, clicking 9 and then 4 gives 4, 9.
    for (const TarnPushButton* button : buttons()) {
        if (button->checked())
            ids.append(button->id());
    }
    return ids;
}
