/*
 * TarnOutputButton: a TarnPushButton showing one digital output: "Output n" with the
 * 1-based channel number (id + 1; ids are 0-based channels), the output's name and its
 * pulse duration ("Until acknowledged" for 0 and less, milliseconds below one second,
 * whole seconds from one second on). createButtons() makes one parentless button per
 * output, with the channel as id.
 *
 * Thread: GUI thread.
 */
#ifndef TARNOUTPUTBUTTON_H
#define TARNOUTPUTBUTTON_H

#include "core/classification/tarnoutputinfo.h"
#include "gui/toolkit/tarnpushbutton.h"

#include <QList>

namespace Ui {
class OutputButton;
}

class TarnOutputButton : public TarnPushButton
{
    Q_OBJECT

public:
    explicit TarnOutputButton(QWidget* parent = nullptr);
    ~TarnOutputButton() override;

    void updateUiComponents() override;
    void setOutputInfo(const TarnOutputInfo& info);
    TarnOutputInfo outputInfo() const { return _outputInfo; }

    static QList<TarnPushButton*> createButtons(const QList<TarnOutputInfo>& outputs);

private:
    Ui::OutputButton* _ui;
    TarnOutputInfo _outputInfo;
};

#endif // TARNOUTPUTBUTTON_H
