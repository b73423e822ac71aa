/*
 * Wraps the generated form in a TarnDialog and lets the edit's textChanged signal drive the accept
 * state. Text put in by setName() takes the same route as typing, and getName() runs title, name,
 * exec() and read-out in that order.
 */
#include "gui/toolkit/tarnnameselector.h"

#include "ui_tarnnameselector.h"

TarnNameSelector::TarnNameSelector(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition)
    : TarnDialog(targetPoint, targetPosition, nullptr)
    , _ui(new Ui::NameSelector)
{
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("contentWidget"));
    _ui->setupUi(content);
    setDialogContent(content);
    connect(_ui->_peditName, &QLineEdit::textChanged, this, &TarnNameSelector::textChanged);
    setButtonVisible(Yes, false);
    setButtonVisible(No, false);
    setButtonVisible(Cancel, false);
    setButtonVisible(Remove, false);
    setButtonVisible(Ok, true);
}

TarnNameSelector::~TarnNameSelector()
{
    // Frees only the struct of pointers; the widgets belong to the tree under content.
    delete _ui;
}

void TarnNameSelector::setName(const QString& name)
{
    // QLineEdit signals only a real change, so an empty name on an already empty edit leaves the
    // accept state alone.
    _ui->_peditName->setText(name);
    _ui->_peditName->setFocus(Qt::OtherFocusReason);
    _ui->_peditName->selectAll();
}

QString TarnNameSelector::name() const
{
    return _ui->_peditName->text();
}

std::optional<QString> TarnNameSelector::getName(const QString& title, const QString& name)
{
    TarnNameSelector dialog(QPoint(), TarnDialog::TopLeft);
    dialog.setTitle(title);
    dialog.setName(name);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.name();
}

void TarnNameSelector::textChanged(QString text)
{
    setAcceptState(!text.isEmpty());
}
