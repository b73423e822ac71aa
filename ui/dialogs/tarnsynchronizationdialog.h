/*
 * TarnSynchronizationDialog: a pop-up that asks for one choice out of a list of names,
 * shown as a centred column of mutually exclusive toggle buttons ("synchronizationButton0",
 * ...). selectedIndex() is -1 until a button is checked.
 *
 * Life cycle: on the opener's stack; owns the buttons of the last setNames(). Thread: GUI
 * thread.
 */
#ifndef TARNSYNCHRONIZATIONDIALOG_H
#define TARNSYNCHRONIZATIONDIALOG_H

#include "gui/toolkit/tarndialog.h"

#include <QButtonGroup>
#include <QList>

class QPushButton;
class QVBoxLayout;

class TarnSynchronizationDialog : public TarnDialog
{
    Q_OBJECT

public:
    TarnSynchronizationDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                              TarnDialog* parentDialog = nullptr);
    ~TarnSynchronizationDialog() override;

    void setNames(const QStringList& names);
    // An index without a button changes nothing.
    void selectIndex(int index);
    int selectedIndex() const;

private:
    QButtonGroup _buttonGroup;
    QVBoxLayout* _pLayout;
    QList<QPushButton*> _buttons;
};

#endif // TARNSYNCHRONIZATIONDIALOG_H
