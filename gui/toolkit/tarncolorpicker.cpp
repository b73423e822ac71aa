/*
 * Builds a palette of swatch buttons whose id in the button group is the index of their colour. A
 * click goes through the group to buttonClicked(), which stores the index and accepts the dialog;
 * selectedColor() then turns the index back into a colour.
 */
#include "gui/toolkit/tarncolorpicker.h"

#include <QGridLayout>
#include <QPixmap>
#include <QToolButton>
#include <QtMath>

TarnColorPicker::TarnColorPicker(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                                 TarnDialog* parentDialog)
    : TarnDialog(targetPoint, targetPosition, parentDialog)
{
    _lstColors = {QColor(255, 0, 0),     QColor(120, 0, 0),   QColor(127, 0, 255), QColor(255, 0, 127),
                  QColor(0, 0, 255),     QColor(0, 100, 255), QColor(0, 240, 130), QColor(0, 255, 255),
                  QColor(0, 255, 0),     QColor(0, 120, 0),   QColor(255, 255, 0), QColor(255, 255, 150),
                  QColor(0, 0, 0),       QColor(120, 60, 40), QColor(255, 127, 0), QColor(255, 255, 255)};
    for (int i = 0; i < _lstColors.size(); ++i) {
        auto* button = new QToolButton;
        button->setIcon(createIcon(_lstColors.at(i)));
        _buttonGroup.addButton(button, i);
        _lstButtons.append(button);
    }
    connect(&_buttonGroup, &QButtonGroup::idClicked, this, &TarnColorPicker::buttonClicked);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    // The smallest square that holds all swatches: 16 give 4 columns, 17 would give 5. Swatch 6
    // lands in row 1, column 2.
    const int columns = qCeil(std::sqrt(double(_lstButtons.size())));
    for (int i = 0; i < _lstButtons.size(); ++i)
        grid->addWidget(_lstButtons.at(i), i / columns, i % columns);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentWidget"));
    // Installing the layout reparents the swatches to the content widget, which then owns them.
    content->setLayout(grid);
    setDialogContent(content);
    setButtonsVisible(false);
}

TarnColorPicker::~TarnColorPicker() = default;

QColor TarnColorPicker::selectedColor() const
{
    // The index stays -1 until a swatch is clicked, so a closed dialog ends here.
    if (_iSelected < 0 || _iSelected >= _lstColors.size())
        return QColor();
    return _lstColors.at(_iSelected);
}

QIcon TarnColorPicker::createIcon(const QColor& color)
{
    QPixmap pixmap(50, 50);
    pixmap.fill(color);
    return QIcon(pixmap);
}

void TarnColorPicker::buttonClicked(int id)
{
    // Stored before accept(), so the choice is in place when exec() returns.
    _iSelected = id;
    accept();
}
