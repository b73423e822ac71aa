/*
 * TarnSelectionDialog: a grid of large TarnPushButtons from which the operator picks one
 * entry; the click on a button closes the dialog (accepted) and selectedId() is that
 * button's id. Ids carry the meaning of the choice (list index, data role, output channel).
 *
 * Layout: setButtons() takes the buttons over and lays them out row by row in
 * ceil(sqrt(n)) columns; every button becomes checkable. Checked buttons are not
 * exclusive: a caller pre-selects an entry by checking its button before handing the list
 * over, and the last checked button's id is then the selected id. A click on a checked
 * button unchecks it and keeps the selected id. Derived dialogs give a click another
 * meaning by overriding the virtual buttonClicked(TarnPushButton*).
 *
 * Life cycle: built on the stack, titled, given buttons, exec()'d and read only when it
 * returns Accepted. The buttons are children of the content widget and die with the
 * dialog; a later setButtons() deletes the ones it replaces. Thread: GUI thread only.
 */
#ifndef TARNSELECTIONDIALOG_H
#define TARNSELECTIONDIALOG_H

#include "ui/classifier/tarnruledialog.h"

#include <QList>

class QGridLayout;
class TarnPushButton;

class TarnSelectionDialog : public TarnRuleDialog
{
    Q_OBJECT

public:
    TarnSelectionDialog(TarnRuleClassifierConfig* config, const QPoint& target, TarnDialog::TargetPosition position,
                        TarnDialog* parentDialog = nullptr);

    virtual void setButtons(const QList<TarnPushButton*>& buttons);
    virtual void buttonClicked(TarnPushButton* button);

    int selectedId() const { return _iSelectedId; }
    QList<TarnPushButton*> buttons() const { return _lstButtons; }
    void unselectAll();

protected:
    // For choices that are no button of the grid (a class defined on the spot).
    void setSelectedId(int id) { _iSelectedId = id; }

private slots:
    void buttonClicked();

private:
    int _iSelectedId = -1;
    QList<TarnPushButton*> _lstButtons;
    QGridLayout* _pLayout;
};

#endif // TARNSELECTIONDIALOG_H
