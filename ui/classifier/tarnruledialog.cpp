/*
 * Passes placement and parent on to TarnDialog and stores the configuration pointer without using
 * it.
 */
#include "ui/classifier/tarnruledialog.h"

TarnRuleDialog::TarnRuleDialog(TarnRuleClassifierConfig* config, const QPoint& target,
                               TarnDialog::TargetPosition position, TarnDialog* parentDialog)
    : TarnDialog(target, position, parentDialog)
    , _pConfig(config)
{
}
