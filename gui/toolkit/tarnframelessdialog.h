/*
 * TarnFramelessDialog: a QDialog without window frame that keeps one of its edges,
 * corners or its centre on a fixed anchor point: at every resize it moves so that the
 * point chosen by `alignment` (AlignCenter by default) lies on the anchor. Right wins
 * over HCenter, Bottom over VCenter; the result is not clamped to the screen.
 *
 * The anchor is in the coordinates in which move() places the dialog (screen for a
 * window, the parent's for an embedded child) and fixed at construction. A new alignment
 * applies at the next resize. Life cycle: like any QDialog. Thread: GUI thread.
 */
#ifndef TARNFRAMELESSDIALOG_H
#define TARNFRAMELESSDIALOG_H

#include "gui/application/tarngui_global.h"

#include <QDialog>
#include <QPoint>

class TARNGUI_EXPORT TarnFramelessDialog : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)

public:
    TarnFramelessDialog(const QPoint& point, QWidget* parent = nullptr);
    ~TarnFramelessDialog() override;

    void setAlignment(const Qt::Alignment& alignment);
    Qt::Alignment alignment() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Data;
    Data* d;
};

#endif // TARNFRAMELESSDIALOG_H
