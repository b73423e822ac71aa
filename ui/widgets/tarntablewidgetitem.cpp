/*
 * Shows value and placeholder through the same display text and tells them apart by comparing it
 * with _strEmptyText. A placeholder must therefore be a text that no real value uses. The brushes
 * read at construction are the ones put back when the grey text or a state colour ends.
 */
#include "ui/widgets/tarntablewidgetitem.h"

#include "gui/toolkit/tarnguifunctions.h"

// Members are initialised in the order of their declaration, so _initialBackground has to stay
// declared before _currentBackground, which copies it. A role without data gives a brush of style
// NoBrush, which setBrush() recognises later.
TarnTableWidgetItem::TarnTableWidgetItem(const QString& text)
    : QTableWidgetItem(text, QTableWidgetItem::Type),
      _initialBackground(data(Qt::BackgroundRole).value<QBrush>()),
      _currentBackground(_initialBackground),
      _initialForeground(data(Qt::ForegroundRole).value<QBrush>()),
      _placeholderForeground(QColor(0x88, 0x88, 0x88))
{
}

TarnTableWidgetItem::~TarnTableWidgetItem() = default;

void TarnTableWidgetItem::setBrush(int role, const QBrush& brush)
{
    setData(role, brush.style() == Qt::NoBrush ? QVariant() : QVariant(brush));
}

void TarnTableWidgetItem::setEmptyText(const QString& text)
{
    _strEmptyText = text;
    // A cell that already shows a text keeps both it and its colour; the placeholder is just
    // stored for later.
    if (data(Qt::DisplayRole).toString().isEmpty() && !text.isEmpty()) {
        setText(text);
        setBrush(Qt::ForegroundRole, _placeholderForeground);
    }
}

QString TarnTableWidgetItem::itemText() const
{
    const QString shown = text();
    return shown == _strEmptyText ? QString() : shown;
}

void TarnTableWidgetItem::setItemText(const QString& text)
{
    if (!text.isEmpty()) {
        setText(text);
        // Takes away the grey that a placeholder may have left, which would make a real value look
        // like none.
        setBrush(Qt::ForegroundRole, _initialForeground);
    } else if (!_strEmptyText.isEmpty()) {
        setText(_strEmptyText);
        setBrush(Qt::ForegroundRole, _placeholderForeground);
    }
}

void TarnTableWidgetItem::setAcknowledgementState(Tarn::AcknowledgementState state)
{
    _acknowledgementState = state;
    switch (state) {
    case Tarn::NotAcknowledged:
        _currentBackground = QBrush(TarnGui::needsAcknowledgementColor());
        break;
    case Tarn::Acknowledged:
        _currentBackground = QBrush(TarnGui::acknowledgedColor());
        break;
    case Tarn::AcknowledgementNotRequired:
        // For a cell made without a background, setBrush() below then removes the role, and the
        // view's own background shows again.
        _currentBackground = _initialBackground;
        break;
    }
    setBrush(Qt::BackgroundRole, _currentBackground);
}
