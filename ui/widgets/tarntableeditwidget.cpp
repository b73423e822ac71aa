/*
 * Turns each way of ending the edit into one ready() signal carrying the row and column given at
 * construction; just the text and the flag differ. The widget neither closes itself nor remembers
 * having reported, so it can report again until its owner removes it.
 */
#include "ui/widgets/tarntableeditwidget.h"
#include "ui_tarntableedit.h"

#include <QKeyEvent>

TarnTableEditWidget::TarnTableEditWidget(int row, int column, const QString& text, QWidget* parent)
    : QFrame(parent), _ui(new Ui::TableEditWidget), _iRow(row), _iColumn(column), _strInitialText(text)
{
    _ui->setupUi(this);
    _ui->_pEdit->setText(text);
    connect(_ui->_pEdit, &QLineEdit::returnPressed, this, &TarnTableEditWidget::editFinish);
    _ui->_pbtnSaveOne->setIcon(QIcon(QStringLiteral(":/icons/saveOne")));
    _ui->_pbtnSaveAll->setIcon(QIcon(QStringLiteral(":/icons/saveAll")));
    connect(_ui->_pbtnSaveOne, &QToolButton::clicked, this, &TarnTableEditWidget::saveOne);
    connect(_ui->_pbtnSaveAll, &QToolButton::clicked, this, &TarnTableEditWidget::saveAll);
    // With the whole code selected, the first typed character replaces it.
    _ui->_pEdit->selectAll();
}

TarnTableEditWidget::~TarnTableEditWidget()
{
    delete _ui;
}

QString TarnTableEditWidget::text() const
{
    return _ui->_pEdit->text();
}

void TarnTableEditWidget::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // The frame passes the focus on to the line edit, so the operator can type without clicking
    // into it first.
    _ui->_pEdit->setFocus(Qt::OtherFocusReason);
}

void TarnTableEditWidget::keyPressEvent(QKeyEvent* event)
{
    QFrame::keyPressEvent(event);
    if (event->key() == Qt::Key_Escape)
        revert();
}

void TarnTableEditWidget::editFinish()
{
    saveOne();
}

void TarnTableEditWidget::saveOne()
{
    emit ready(_iRow, _iColumn, text(), false);
}

void TarnTableEditWidget::saveAll()
{
    emit ready(_iRow, _iColumn, text(), true);
}

void TarnTableEditWidget::revert()
{
    // Sent in the same form as a single save, so the receiver cannot tell an Escape from saving an
    // unchanged code.
    emit ready(_iRow, _iColumn, _strInitialText, false);
}
