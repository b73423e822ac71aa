/*
 * TarnDialog: the base of every pop-up dialog of the client. A frameless dialog that
 * stays on top and draws its own title bar (title and close button, dragged to move the
 * window), a content area that a derived dialog fills (setDialogContent) and a row of
 * five buttons (Remove, Cancel, No, Yes, OK) whose id becomes result().
 *
 * Two ways to open:
 *  - top-level (no parent dialog): application-modal; when first shown it is moved so
 *    that the target point (global coordinates) lands on the chosen corner, edge middle or
 *    centre; a null point keeps Qt's own placement. Placed once only.
 *  - child of another TarnDialog: a page of the parent's stacked widget, shown in place of
 *    the parent's own title, content and buttons until it is destroyed; dragging it moves
 *    the parent's window.
 *
 * Results: every row button ends exec() with QDialog::Accepted and stores its id, so
 * callers showing several buttons read result(); every rejection (close button, Escape,
 * rejectAll(), reject()) stores Cancel and exec() returns QDialog::Rejected. result() is 0
 * until the dialog closes.
 *
 * Life cycle: built on the caller's stack, titled, exec()'d, read, destroyed. Every live
 * dialog is in instances() (oldest first) from the end of its constructor to the start of
 * its destructor. Thread: GUI thread only; nothing locks. Texts use the context
 * "TarnDialog" (the form's own texts "Dialog").
 */
#ifndef TARNDIALOG_H
#define TARNDIALOG_H

#include "gui/application/tarngui_global.h"

#include <QButtonGroup>
#include <QDialog>
#include <QList>
#include <QPoint>

namespace Ui {
class Dialog;
}

class TARNGUI_EXPORT TarnDialog : public QDialog
{
    Q_OBJECT

public:
    // Fixed underlying types: callers may pass values outside the enumerators, which do nothing.
    enum Result : int { Cancel = 2, Yes = 3, No = 4, Ok = 5, Remove = 6 };
    enum TargetPosition : int { TopLeft = 0, TopCenter, TopRight, BottomLeft, BottomCenter, BottomRight, Center };

    TarnDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
               TarnDialog* parentDialog = nullptr);
    ~TarnDialog() override;

    void setTitle(const QString& title);
    QString title() const;
    void setButtonVisible(TarnDialog::Result button, bool visible);
    void setButtonText(TarnDialog::Result button, const QString& text);
    void setButtonsVisible(bool visible);
    void setDialogContent(QWidget* content);
    QWidget* dialogContent() const;

    // Hide QDialog's result code (the value of exec()), which stays QDialog's.
    TarnDialog::Result result() const { return static_cast<TarnDialog::Result>(_iResult); }
    void setResult(TarnDialog::Result result) { _iResult = result; }

    void setChildDialog(TarnDialog* child);

    static QList<TarnDialog*> instances();
    // Rejects every live dialog, newest first; true when there was none.
    static bool rejectAll();

public slots:
    void reject() override;

protected slots:
    void setAcceptState(bool enabled);

private slots:
    void acceptButtonClicked(int id);
    void removeChild(QObject* child);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QAbstractButton* rowButton(int id) const;

    Ui::Dialog* _ui;
    QButtonGroup _buttonGroup;
    int _iResult = 0;
    TarnDialog* _pParentDialog;
    QPoint _targetPoint;
    // Any int: checked against the enumerators at the placement.
    int _iTargetPosition;
    bool _bDragging = false;
    QPoint _dragOffset;
};

#endif // TARNDIALOG_H
