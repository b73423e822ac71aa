/*
 * Shows one output on a button: the constructor puts the form on a content widget and hands that
 * to the base button. setOutputInfo() writes name and duration, while updateUiComponents() derives
 * the title from the id alone.
 */
#include "ui/widgets/tarnoutputbutton.h"

#include "ui_tarnoutputbutton.h"

TarnOutputButton::TarnOutputButton(QWidget* parent)
    : TarnPushButton(parent)
    , _ui(new Ui::OutputButton)
{
    auto* content = new QWidget;
    // Named before the form is set up, so the form's own name does not apply.
    content->setObjectName(QStringLiteral("outputContentWidget"));
    _ui->setupUi(content);
    setContentWidget(content);
}

TarnOutputButton::~TarnOutputButton()
{
    delete _ui;
}

void TarnOutputButton::updateUiComponents()
{
    _ui->_plblOutputTitle->setText(tr("Output %1").arg(id() + 1));
}

void TarnOutputButton::setOutputInfo(const TarnOutputInfo& info)
{
    _outputInfo = info;
    _ui->_plblName->setText(info.name());
    const int duration = info.duration();
    // The division drops the rest of a second: 1999 reads "1 s", while 999 still reads "999 ms".
    if (duration <= 0)
        _ui->_plblDuration->setText(tr("Until acknowledged"));
    else if (duration < 1000)
        _ui->_plblDuration->setText(tr("%1 ms").arg(duration));
    else
        _ui->_plblDuration->setText(tr("%1 s").arg(duration / 1000));
}

QList<TarnPushButton*> TarnOutputButton::createButtons(const QList<TarnOutputInfo>& outputs)
{
    QList<TarnPushButton*> buttons;
    for (int i = 0; i < outputs.size(); ++i) {
        auto* button = new TarnOutputButton(nullptr);
        button->setOutputInfo(outputs.at(i));
        // The list position becomes the channel, so outputs must come in channel order.
        button->setId(i);
        buttons.append(button);
    }
    return buttons;
}
