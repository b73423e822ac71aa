/*
 * TarnTableLineEdit: the line edit of the product-code editor. It announces losing the
 * keyboard focus (focusOut()); nothing acts on it, so clicking elsewhere neither saves
 * nor closes the editor: the table closes stale editors itself.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNTABLELINEEDIT_H
#define TARNTABLELINEEDIT_H

#include <QLineEdit>

class TarnTableLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TarnTableLineEdit(QWidget* parent = nullptr);
    ~TarnTableLineEdit() override;

signals:
    void focusOut();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

#endif // TARNTABLELINEEDIT_H
