/*
 * TarnTableEditWidget: the in-place editor of a product-code cell: a line edit with the
 * code and two buttons, save this product's code and save it for this and all following
 * products. It changes no data: it reports the outcome through ready(row, column, text,
 * updateAll) and the table applies it.
 *
 * Ways to end: Return and the save-one button report the current text, the save-all
 * button the current text with updateAll, Escape the text the cell had when the editor
 * was opened. The text is reported as typed, also when empty. Losing the focus reports
 * nothing.
 *
 * Life cycle: made parentless by the product table and handed to the cell, which owns
 * it; the table removes it on its first ready(). Row and column never change; the table
 * ties the report to its product itself. Thread: GUI thread only.
 */
#ifndef TARNTABLEEDITWIDGET_H
#define TARNTABLEEDITWIDGET_H

#include <QFrame>
#include <QString>

namespace Ui {
class TableEditWidget;
}

class TarnTableEditWidget : public QFrame
{
    Q_OBJECT

public:
    TarnTableEditWidget(int row, int column, const QString& text, QWidget* parent = nullptr);
    ~TarnTableEditWidget() override;

    QString text() const;
    int row() const { return _iRow; }
    int column() const { return _iColumn; }

signals:
    void ready(int row, int col, QString text, bool updateAll);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private slots:
    void editFinish();
    void saveOne();
    void saveAll();
    void revert();

private:
    Ui::TableEditWidget* _ui;
    const int _iRow;
    const int _iColumn;
    const QString _strInitialText;
};

#endif // TARNTABLEEDITWIDGET_H
