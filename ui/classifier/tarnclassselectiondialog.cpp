/*
 * Offers the configuration's classes as buttons and lets the operator create a class in the middle
 * of the choice. buttonClicked() separates the add button by its id and leaves other clicks to the
 * base class. addNewClassInfo() writes the extended list to the configuration before it selects
 * the new index and accepts, so the index is already valid when the caller reads it.
 */
#include "ui/classifier/tarnclassselectiondialog.h"

#include "core/tarn.h"
#include "gui/toolkit/tarnclassinfobutton.h"
#include "ui/classifier/tarnclasschoices.h"
#include "ui/classifier/tarnclassproperties.h"
#include "ui/classifier/tarnruleclassifierconfig.h"
#include "ui/widgets/tarnselectionbutton.h"

#include <QLabel>
#include <QPixmap>

TarnClassSelectionDialog::TarnClassSelectionDialog(TarnRuleClassifierConfig* config, TarnDialog* parentDialog)
    : TarnSelectionDialog(config, QPoint(), TarnDialog::TopLeft, parentDialog)
{
    initButtons();
}

void TarnClassSelectionDialog::initButtons()
{
    TarnRuleClassifierConfig* config = classifierConfig();
    if (!config)
        return;
    auto* add = new TarnSelectionButton(nullptr);
    add->setShowTitle(false);
    add->setId(addButtonId);
    auto* picture = new QLabel;
    picture->setObjectName(QStringLiteral("addClassButton"));
    picture->setPixmap(QPixmap(QStringLiteral(":/icons/addClass")));
    picture->setAlignment(Qt::AlignCenter);
    picture->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    add->setContent(picture);

    QList<TarnPushButton*> buttons = TarnClassInfoButton::createButtons(
        config->classInfos() << TarnRuleClassifierConfig::createRejectedClassInfo());
    // Relies on createButtons() keeping the list order, which puts the rejected class last. This
    // has to happen before the add button is appended, or last() would give the wrong button its
    // id.
    buttons.last()->setId(Tarn::iRejectedClassIndex);
    buttons.append(add);
    setButtons(buttons);
}

void TarnClassSelectionDialog::buttonClicked(TarnPushButton* button)
{
    if (button->id() == addButtonId) {
        // The add button is no choice of its own; it stays unchecked.
        button->setChecked(false);
        addNewClassInfo();
        return;
    }
    TarnSelectionDialog::buttonClicked(button);
}

void TarnClassSelectionDialog::addNewClassInfo()
{
    TarnRuleClassifierConfig* config = classifierConfig();
    const std::optional<TarnClassInfo> info = TarnClassChoices::newClass(config, tr("Undefined"));
    if (!info)
        return;
    TarnClassProperties properties(QPoint(), TarnDialog::Center, this);
    properties.setEngine(config->engine());
    properties.setClassInfo(*info);
    if (properties.exec() != QDialog::Accepted)
        return;
    QList<TarnClassInfo> classes = config->classInfos();
    TarnClassInfo defined = properties.classInfo();
    // The old size is the index of the appended class: with classes 0, 1 and 2 present, the new
    // one gets priority 3 and id 3 is selected.
    const int index = int(classes.size());
    defined.setPriority(index);
    classes.append(defined);
    config->setClassInfos(classes);
    setSelectedId(index);
    // The qualified call goes directly to QDialog and bypasses any override of accept() in
    // between.
    QDialog::accept();
}
