/*
 * TarnStateButton: a checkable, numbered tool button. Shows id + 1 as its text, reports
 * every change of its checked state (click or setChecked) as clicked(id) and the mouse
 * entering and leaving as hovered(id, bool). The property `state` is set only by the
 * owner and shown only through style sheets (re-polished on change, no signal).
 * Thread: GUI thread.
 */
#ifndef TARNSTATEBUTTON_H
#define TARNSTATEBUTTON_H

#include "gui/application/tarngui_global.h"

#include <QToolButton>

class TARNGUI_EXPORT TarnStateButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(bool state READ state WRITE setState)

public:
    TarnStateButton(int id, QWidget* parent);
    explicit TarnStateButton(QWidget* parent = nullptr);

    int id() const { return _iId; }
    void setId(int id);
    bool state() const { return _bState; }
    void setState(bool state);

signals:
    void clicked(int id);
    void hovered(int id, bool hover);

private slots:
    void toggled(bool checked);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void init();

    int _iId = -1;
    bool _bState = false;
};

#endif // TARNSTATEBUTTON_H
