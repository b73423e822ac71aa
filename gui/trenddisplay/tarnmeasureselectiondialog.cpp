/*
 * Lets the operator pick one number from a row of texts: the constructor makes a button per choice
 * in the given order, and setMeasure() and measure() find the value again through the button's
 * index.
 */
#include "gui/trenddisplay/tarnmeasureselectiondialog.h"

#include <QHBoxLayout>
#include <QToolButton>

TarnMeasureSelectionDialog::TarnMeasureSelectionDialog(const QPoint& targetPoint,
                                                       TarnDialog::TargetPosition targetPosition,
                                                       TarnDialog* parentDialog, const Choices& choices)
    : TarnDialog(targetPoint, targetPosition, parentDialog), _choices(choices)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentWidget"));
    auto* layout = new QHBoxLayout(content);
    for (const auto& choice : std::as_const(_choices)) {
        auto* button = new QToolButton;
        button->setText(choice.first);
        button->setCheckable(true);
        button->setAutoExclusive(true);
        // clicked also comes for the button already checked, whereas toggled would not, so
        // confirming the present choice closes the dialog too.
        connect(button, &QToolButton::clicked, this, &QDialog::accept);
        layout->addWidget(button);
        _buttons.append(button);
    }
    setDialogContent(content);
    // A click on a choice ends the dialog: no OK or Cancel.
    setButtonsVisible(false);
}

TarnMeasureSelectionDialog::~TarnMeasureSelectionDialog() = default;

int TarnMeasureSelectionDialog::measure() const
{
    for (int i = 0; i < _buttons.size(); ++i) {
        if (_buttons.at(i)->isChecked())
            return _choices.at(i).second;
    }
    return _choices.isEmpty() ? 0 : _choices.last().second;
}

void TarnMeasureSelectionDialog::setMeasure(int value)
{
    if (_buttons.isEmpty())
        return;
    // Takes the choices to be in rising order: of 100, 500 and 1000, a value of 300 checks 500 and
    // 2000 checks 1000.
    for (int i = 0; i < _choices.size(); ++i) {
        if (_choices.at(i).second >= value) {
            _buttons.at(i)->setChecked(true);
            return;
        }
    }
    _buttons.last()->setChecked(true);
}
