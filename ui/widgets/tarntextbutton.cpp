/*
 * Builds a button around a form label that updateUiComponents() fills from title();
 * createButtons() makes a list of them, numbered from 0.
 */
#include "ui/widgets/tarntextbutton.h"

#include "ui_tarntextbutton.h"

TarnTextButton::TarnTextButton(QWidget* parent)
    : TarnPushButton(parent)
    , _ui(new Ui::TextButton)
{
    auto* content = new QWidget;
    _ui->setupUi(content);
    setContentWidget(content);
}

TarnTextButton::~TarnTextButton()
{
    // Frees the plain form struct, which Qt's parent ownership does not cover.
    delete _ui;
}

void TarnTextButton::updateUiComponents()
{
    _ui->_plblName->setText(title());
}

QList<TarnPushButton*> TarnTextButton::createButtons(const QStringList& texts)
{
    QList<TarnPushButton*> buttons;
    for (int i = 0; i < texts.size(); ++i) {
        auto* button = new TarnTextButton(nullptr);
        button->setId(i);
        button->setTitle(texts.at(i));
        buttons.append(button);
    }
    return buttons;
}
