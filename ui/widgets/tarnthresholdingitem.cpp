/*
 * Paints a spot in one grey level over a background in another; each setter stores its level and
 * colour and requests a repaint.
 */
#include "ui/widgets/tarnthresholdingitem.h"

#include <QPainter>

TarnThresholdingItem::TarnThresholdingItem(QWidget* parent) : QFrame(parent) {}

void TarnThresholdingItem::setBackgroundLevel(int level)
{
    _iBackgroundLevel = level;
    _backgroundColor = QColor(level, level, level, 255);
    setStyleSheet(QStringLiteral("background: %1").arg(_backgroundColor.name()));
    update();
}

void TarnThresholdingItem::setLevel(int level)
{
    _iLevel = level;
    _levelColor = QColor(level, level, level, 255);
    update();
}

void TarnThresholdingItem::paintEvent(QPaintEvent* event)
{
    {
        // The inner scope ends this painter before the base class paints on the same widget.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        // A 60 by 60 widget gives inset 20, a spot 20 wide.
        const int inset = qMin(width(), height()) / 3;
        painter.setBrush(QBrush(_levelColor));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(rect().adjusted(inset, inset, -inset, -inset));
    }
    QFrame::paintEvent(event);
}
