/*
 * Keeps a column of checkable buttons whose group ids are their positions in the name list, so an
 * index needs no translation on its way in or out. selectIndex() has an effect only after
 * setNames() has made the buttons, and a further setNames() drops the selection together with the
 * old column.
 */
#include "ui/dialogs/tarnsynchronizationdialog.h"

#include <QLayoutItem>
#include <QPushButton>
#include <QVBoxLayout>

TarnSynchronizationDialog::TarnSynchronizationDialog(const QPoint& targetPoint,
                                                     TarnDialog::TargetPosition targetPosition,
                                                     TarnDialog* parentDialog) :
    TarnDialog(targetPoint, targetPosition, parentDialog)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentWidget"));
    _pLayout = new QVBoxLayout(content);
    _pLayout->setContentsMargins(0, 0, 0, 0);
    _pLayout->setSpacing(0);
    setDialogContent(content);
}

TarnSynchronizationDialog::~TarnSynchronizationDialog() = default;

void TarnSynchronizationDialog::setNames(const QStringList& names)
{
    for (QPushButton* button : std::as_const(_buttons)) {
        _buttonGroup.removeButton(button);
        // Deleting a button also takes its item out of the layout, so the takeAt() loop below
        // finds only the stretches.
        delete button;
    }
    _buttons.clear();
    // The stretches of an earlier call go too, so the column stays centred.
    while (QLayoutItem* item = _pLayout->takeAt(0))
        delete item;
    _pLayout->addStretch();
    for (int i = 0; i < names.size(); ++i) {
        auto* button = new QPushButton(names.at(i));
        button->setObjectName(QStringLiteral("synchronizationButton%1").arg(i));
        button->setCheckable(true);
        _buttonGroup.addButton(button, i);
        _pLayout->addWidget(button);
        _buttons.append(button);
    }
    _pLayout->addStretch();
}

void TarnSynchronizationDialog::selectIndex(int index)
{
    // The group is exclusive by default, so checking this button unchecks the one chosen before.
    if (QAbstractButton* button = _buttonGroup.button(index))
        button->setChecked(true);
}

int TarnSynchronizationDialog::selectedIndex() const
{
    return _buttonGroup.checkedId();
}
