/*
 * TarnTextButton: a TarnPushButton that shows its title as a centred, wrapped text, the
 * entry of a choice grid that has no picture (lanes, export types, storage levels).
 * createButtons() makes one parentless button per text with its index as id.
 *
 * Thread: GUI thread.
 */
#ifndef TARNTEXTBUTTON_H
#define TARNTEXTBUTTON_H

#include "gui/toolkit/tarnpushbutton.h"

#include <QList>
#include <QStringList>

namespace Ui {
class TextButton;
}

class TarnTextButton : public TarnPushButton
{
    Q_OBJECT

public:
    explicit TarnTextButton(QWidget* parent = nullptr);
    ~TarnTextButton() override;

    void updateUiComponents() override;

    static QList<TarnPushButton*> createButtons(const QStringList& texts);

private:
    Ui::TextButton* _ui;
};

#endif // TARNTEXTBUTTON_H
