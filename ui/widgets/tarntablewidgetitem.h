/*
 * TarnTableWidgetItem: a cell of TarnTableWidget with two extras. A placeholder (the
 * empty text) is shown in grey ("#888") while the cell has no text of its own, and never
 * counts as its value: itemText() is empty then. The acknowledgement state colours the
 * cell's background (needs acknowledgement red, acknowledged green, not required the
 * background it had when made).
 *
 * A brush that was not set when the item was made is restored by removing the role
 * again, not by writing an empty brush, which a delegate would paint as no text colour.
 *
 * Life cycle: owned by its table. Thread: GUI thread only.
 */
#ifndef TARNTABLEWIDGETITEM_H
#define TARNTABLEWIDGETITEM_H

#include "gui/application/tarnoutputacknowledgement.h"

#include <QBrush>
#include <QTableWidgetItem>

class TarnTableWidgetItem : public QTableWidgetItem
{
public:
    explicit TarnTableWidgetItem(const QString& text);
    ~TarnTableWidgetItem() override;

    Tarn::AcknowledgementState acknowledgementState() const { return _acknowledgementState; }
    void setAcknowledgementState(Tarn::AcknowledgementState state);

    QString emptyText() const { return _strEmptyText; }
    void setEmptyText(const QString& text);

    // The cell's own text; empty while the placeholder shows.
    QString itemText() const;
    void setItemText(const QString& text);

private:
    void setBrush(int role, const QBrush& brush);

    QBrush _initialBackground;
    QBrush _currentBackground;
    QBrush _initialForeground;
    QBrush _placeholderForeground;
    Tarn::AcknowledgementState _acknowledgementState = Tarn::AcknowledgementNotRequired;
    QString _strEmptyText;
};

#endif // TARNTABLEWIDGETITEM_H
