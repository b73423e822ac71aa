/*
 * Fills a grid with the buttons handed in and turns a click into an accepted dialog. A click
 * arrives at the slot without an argument, which finds the button, records its id and then calls
 * the virtual overload.
 */
#include "ui/dialogs/tarnselectiondialog.h"

#include "gui/toolkit/tarnpushbutton.h"

#include <QGridLayout>
#include <QWidget>
#include <cmath>

TarnSelectionDialog::TarnSelectionDialog(TarnRuleClassifierConfig* config, const QPoint& target,
                                         TarnDialog::TargetPosition position, TarnDialog* parentDialog)
    : TarnRuleDialog(config, target, position, parentDialog)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentWidget"));
    _pLayout = new QGridLayout(content);
    _pLayout->setContentsMargins(0, 0, 0, 0);
    setDialogContent(content);
}

void TarnSelectionDialog::setButtons(const QList<TarnPushButton*>& buttons)
{
    // The old buttons are deleted before the new list is read, so that list must not contain one
    // of them.
    while (!_lstButtons.isEmpty())
        delete _lstButtons.takeLast();
    const int count = int(buttons.size());
    // Five buttons give ceil(2.24) = 3 columns, so the last one lands in row 1, column 1.
    const int columns = qMax(1, int(std::ceil(std::sqrt(double(count)))));
    for (int i = 0; i < count; ++i) {
        TarnPushButton* button = buttons.at(i);
        button->setCheckable(true);
        connect(button, &TarnPushButton::clicked, this, qOverload<>(&TarnSelectionDialog::buttonClicked));
        _lstButtons.append(button);
        _pLayout->addWidget(button, i / columns, i % columns);
        if (button->checked())
            _iSelectedId = button->id();
    }
}

void TarnSelectionDialog::buttonClicked(TarnPushButton* button)
{
    Q_UNUSED(button);
    QDialog::accept();
}

void TarnSelectionDialog::unselectAll()
{
    for (TarnPushButton* button : std::as_const(_lstButtons))
        button->setChecked(false);
}

void TarnSelectionDialog::buttonClicked()
{
    auto* button = qobject_cast<TarnPushButton*>(sender());
    if (!button)
        return;
    // Recorded before the virtual call, so an override already finds the new selectedId().
    if (button->checked())
        _iSelectedId = button->id();
    buttonClicked(button);
}
