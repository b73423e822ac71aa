/*
 * Builds the label once from its form; the colour text enters the style sheet as given, so "red"
 * yields "background: red".
 */
#include "gui/toolkit/tarnclasslabel.h"

#include "ui_tarnclasslabel.h"

TarnClassLabel::TarnClassLabel(const QString& className, const QString& colorName, int classId, QWidget* parent)
    : QFrame(parent)
    , _ui(new Ui::ClassLabel)
    , _iClassId(classId)
{
    _ui->setupUi(this);
    _ui->_plblClassName->setText(className);
    _ui->_pColorBox->setStyleSheet(QStringLiteral("background: %1").arg(colorName));
}

TarnClassLabel::~TarnClassLabel()
{
    delete _ui;
}
