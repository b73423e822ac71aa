/*
 * TarnProductCodeDelegate: the delegate of the product table's code column, which makes
 * the code editor (TarnTableEditWidget) when the table opens one on a cell and paints the
 * cells as the standard delegate does.
 *
 * The editor is made on demand for the one cell being edited, from the cell's edit role
 * (the code, empty under the placeholder); it covers the whole cell and fills its
 * background, so the cell's text does not show through. Ending the edit is the editor's and the table's business: the
 * delegate writes nothing back to the model, never rewrites an open editor's text when
 * the cell changes, and leaves keys and focus to the editor (Return, Escape and the
 * buttons report through TarnTableEditWidget::ready(); losing the focus does nothing).
 *
 * Every cell of the column is as tall as the editor needs in the cell's font
 * (sizeHint()), whether an editor is open or not: rows that grew when the editor opens
 * would move the row under the operator's click between the press and the release.
 *
 * Life cycle: owned by the table widget that sets it on the column. Thread: GUI thread only.
 */
#ifndef TARNPRODUCTCODEDELEGATE_H
#define TARNPRODUCTCODEDELEGATE_H

#include <QHash>
#include <QStyledItemDelegate>

class TarnProductCodeDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit TarnProductCodeDelegate(QObject* parent = nullptr);
    ~TarnProductCodeDelegate() override;

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;
    // The standard cell's size, at least as tall as the editor (also for an invalid index).
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // The editor's height for a font, measured once per font.
    mutable QHash<QString, int> _editorHeights;
};

#endif // TARNPRODUCTCODEDELEGATE_H
