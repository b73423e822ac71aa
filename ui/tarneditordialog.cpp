/*
 * Hands its four constructor arguments to TarnRuleDialog unchanged and adds no behaviour.
 */
#include "ui/tarneditordialog.h"

TarnEditorDialog::TarnEditorDialog(TarnRuleClassifierConfig* config, const QPoint& target,
                                   TarnDialog::TargetPosition position, TarnDialog* parentDialog)
    : TarnRuleDialog(config, target, position, parentDialog)
{
}
