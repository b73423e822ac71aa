/*
 * TarnResolutionConfigDialog: a frameless dialog that asks for the current and the
 * maximum web speed and the length resolution together, placed with its bottom edge
 * centred just above a target point (kept there on every resize). OK is enabled only
 * while accepting is allowed, the current speed is above 0 and the maximum above the
 * current. The opener reads and writes the speeds through the form's spin boxes. No page
 * opens it; it belongs to the plug-in's dialog set.
 *
 * Life cycle: on the opener's stack. Thread: GUI thread. Form texts use the context
 * "ResolutionConfigWidget".
 */
#ifndef TARNRESOLUTIONCONFIGDIALOG_H
#define TARNRESOLUTIONCONFIGDIALOG_H

#include <QDialog>
#include <QPoint>

namespace Ui {
class ResolutionConfigWidget;
}

class TarnResolutionConfigDialog : public QDialog
{
    Q_OBJECT

public:
    explicit TarnResolutionConfigDialog(const QPoint& point, QWidget* parent = nullptr);
    ~TarnResolutionConfigDialog() override;

public slots:
    void setAcceptionState(bool state);

protected:
    void resizeEvent(QResizeEvent* event) override;

private slots:
    void checkOkButton();
    void updateLengthResolution();

private:
    Ui::ResolutionConfigWidget* _ui;
    QPoint _targetPoint;
    bool _bAcceptionState = true;
    double _dWidthValue = 1.0;
};

#endif // TARNRESOLUTIONCONFIGDIALOG_H
