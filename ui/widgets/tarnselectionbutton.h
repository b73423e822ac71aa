/*
 * TarnSelectionButton: a TarnPushButton with its title above an exchangeable content
 * widget, the entry of a measurement grid (name above picture) or of any choice that
 * shows more than a text (a rule's measurement display). createButtons() makes one
 * parentless button per measurement, with the measurement's data role as id (never its
 * index) and its picture as content.
 *
 * Life cycle: the content widget belongs to the button; setContent() deletes the one it
 * replaces, and null leaves the frame empty. Thread: GUI thread.
 */
#ifndef TARNSELECTIONBUTTON_H
#define TARNSELECTIONBUTTON_H

#include "gui/models/tarnmeasurementinfo.h"
#include "gui/toolkit/tarnpushbutton.h"

#include <QList>
#include <QPointer>

namespace Ui {
class SelectionButton;
}

class TarnSelectionButton : public TarnPushButton
{
    Q_OBJECT

public:
    explicit TarnSelectionButton(QWidget* parent = nullptr);
    ~TarnSelectionButton() override;

    void updateUiComponents() override;
    void setShowTitle(bool show);
    void setContent(QWidget* content);
    QWidget* content() const { return _pContent; }

    static QList<TarnPushButton*> createButtons(const QList<TarnMeasurementInfo>& infos);

private:
    Ui::SelectionButton* _ui;
    // Guarded: a content widget that its maker deletes must not be deleted again here.
    QPointer<QWidget> _pContent;
};

#endif // TARNSELECTIONBUTTON_H
