/*
 * TarnColorPicker: the choice of a defect class colour. A TarnDialog without its button
 * row showing 16 fixed swatches in a square grid; one click on a swatch chooses its
 * colour and accepts the dialog. selectedColor() is invalid when none was clicked.
 *
 * Life cycle: one choice: constructed (top-level at a point, or as a child of another
 * TarnDialog), titled, exec()'d, read, destroyed. Thread: GUI thread.
 */
#ifndef TARNCOLORPICKER_H
#define TARNCOLORPICKER_H

#include "gui/toolkit/tarndialog.h"

#include <QButtonGroup>
#include <QColor>
#include <QIcon>
#include <QList>

class QToolButton;

class TARNGUI_EXPORT TarnColorPicker : public TarnDialog
{
    Q_OBJECT

public:
    TarnColorPicker(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                    TarnDialog* parentDialog = nullptr);
    ~TarnColorPicker() override;

    QColor selectedColor() const;
    // A 50 x 50 pixmap of one flat colour.
    static QIcon createIcon(const QColor& color);

    // The swatches, in palette order (for the owner's style and for tests).
    QList<QToolButton*> swatches() const { return _lstButtons; }

private slots:
    void buttonClicked(int id);

private:
    QList<QColor> _lstColors;
    QList<QToolButton*> _lstButtons;
    int _iSelected = -1;
    QButtonGroup _buttonGroup;
};

#endif // TARNCOLORPICKER_H
