#include "ui/classifier/tarnaddmeasurementdialog.h"

#include "gui/toolkit/tarnpushbutton.h"
#include "ui/classifier/tarnruleclassifierconfig.h"

TarnAddMeasurementDialog::TarnAddMeasurementDialog(TarnOrTest* test, TarnRuleClassifierConfig* config,
                                                   const QPoint& point, TarnDialog::TargetPosition position,
                                                   TarnDialog* parent)
    : TarnSelectionDialog(config, point, position, parent)
    , _pTest(test)
{
}

void TarnAddMeasurementDialog::buttonClicked(TarnPushButton* button)
{
    TarnRuleClassifierConfig* config = classifierConfig();
    if (!config || !_pTest) {
        TarnSelectionDialog::buttonClicked(button);
        return;
    }
    TarnDialog* editor = config->createEditor(button->id(), _pTest, this, QPoint(), TarnDialog::Center);
    if (!editor)
        return;
    const bool accepted = editor->exec() == QDialog::Accepted;
    // At once, not later: this dialog may be gone before a deferred deletion, and a child
    // dialog must not outlive the dialog it is shown in.
    delete editor;
    if (accepted)
        QDialog::accept();
    else
        unselectAll();
}
