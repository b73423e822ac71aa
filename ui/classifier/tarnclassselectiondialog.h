/*
 * TarnClassSelectionDialog: picks the class a rule assigns: one class button per class of
 * the configuration (id = class index), the rejected class (id Tarn::iRejectedClassIndex)
 * and an add button (id -3) that defines a new class on the spot (TarnClassProperties
 * inside this dialog) and picks it. A new class gets an id from the configuration (which
 * refuses when the engine gives none: then nothing opens), is appended as the
 * lowest-priority class and written to the configuration.
 *
 * Life cycle: on the caller's stack; the buttons are built once, at construction, from the
 * configuration of that moment; none without a configuration. Thread: GUI thread only.
 */
#ifndef TARNCLASSSELECTIONDIALOG_H
#define TARNCLASSSELECTIONDIALOG_H

#include "ui/dialogs/tarnselectiondialog.h"

class TarnClassSelectionDialog : public TarnSelectionDialog
{
    Q_OBJECT

public:
    // The id of the add button.
    static constexpr int addButtonId = -3;

    explicit TarnClassSelectionDialog(TarnRuleClassifierConfig* config, TarnDialog* parentDialog = nullptr);

    void buttonClicked(TarnPushButton* button) override;
    void addNewClassInfo();

public slots:
    void initButtons();
};

#endif // TARNCLASSSELECTIONDIALOG_H
