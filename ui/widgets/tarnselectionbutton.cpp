/*
 * Lays out its form in a widget of its own, which then becomes the button's content. The title
 * reaches the label through updateUiComponents(), while setContent() swaps the widget below it.
 * createButtons() fills such buttons from measurement infos.
 */
#include "ui/widgets/tarnselectionbutton.h"

#include "ui_tarnselectionbutton.h"

#include <QLabel>

TarnSelectionButton::TarnSelectionButton(QWidget* parent)
    : TarnPushButton(parent)
    , _ui(new Ui::SelectionButton)
{
    auto* content = new QWidget;
    _ui->setupUi(content);
    setContentWidget(content);
}

TarnSelectionButton::~TarnSelectionButton()
{
    // Frees the form's struct of pointers; the widgets it names are deleted by their Qt parents.
    delete _ui;
}

void TarnSelectionButton::updateUiComponents()
{
    _ui->_plblTitle->setText(title());
}

void TarnSelectionButton::setShowTitle(bool show)
{
    _ui->_plblTitle->setVisible(show);
}

void TarnSelectionButton::setContent(QWidget* content)
{
    // Without this check, setting the present widget again would delete it and then put the
    // deleted widget into the layout.
    if (content == _pContent)
        return;
    delete _pContent;
    _pContent = content;
    // Adding it to the layout gives it a parent in the form, so it goes when the button goes.
    if (content)
        _ui->_pLayout->addWidget(content);
}

QList<TarnPushButton*> TarnSelectionButton::createButtons(const QList<TarnMeasurementInfo>& infos)
{
    QList<TarnPushButton*> buttons;
    for (const TarnMeasurementInfo& info : infos) {
        auto* button = new TarnSelectionButton(nullptr);
        button->setTitle(info.name());
        button->setId(info.role());
        auto* image = new QLabel;
        image->setObjectName(QStringLiteral("measurementImage"));
        image->setPixmap(info.picture());
        // The picture is stretched to whatever size the label gets, without keeping its
        // proportions.
        image->setScaledContents(true);
        image->setAlignment(Qt::AlignCenter);
        image->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        button->setContent(image);
        buttons.append(button);
    }
    return buttons;
}
