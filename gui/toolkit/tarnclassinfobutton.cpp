/*
 * Fills a push button with a form that has an icon label and a name label, and redraws both from a
 * class value. createButtons() sets each button's id to its position in the list, so a clicked id
 * indexes that list and is not the class id.
 */
#include "gui/toolkit/tarnclassinfobutton.h"

#include "ui_tarnclassbutton.h"

#include <QPixmap>

TarnClassInfoButton::TarnClassInfoButton(QWidget* parent)
    : TarnPushButton(parent)
    , _ui(new Ui::ClassButton)
{
    auto* content = new QWidget;
    // Named before the form is set up, so the form's own name does not apply.
    content->setObjectName(QStringLiteral("classContentWidget"));
    _ui->setupUi(content);
    setContentWidget(content);
}

TarnClassInfoButton::~TarnClassInfoButton()
{
    // Frees only the form's struct of pointers; the widgets belong to the content widget's tree.
    delete _ui;
}

void TarnClassInfoButton::setClassInfo(const TarnClassInfo& classInfo)
{
    _classInfo = classInfo;
    QPixmap square(25, 25);
    square.fill(classInfo.color());
    _ui->_plblIcon->setPixmap(square);
    _ui->_plblName->setText(classInfo.name());
}

void TarnClassInfoButton::setShowName(bool show)
{
    _ui->_plblName->setVisible(show);
}

QList<TarnPushButton*> TarnClassInfoButton::createButtons(const QList<TarnClassInfo>& classInfos)
{
    QList<TarnPushButton*> buttons;
    for (int i = 0; i < classInfos.size(); ++i) {
        auto* button = new TarnClassInfoButton(nullptr);
        button->setClassInfo(classInfos.at(i));
        button->setId(i);
        buttons.append(button);
    }
    return buttons;
}
