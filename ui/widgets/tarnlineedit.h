/*
 * TarnLineEdit: a line edit that reports every mouse press (clicked()), after its own
 * handling, whatever the button: the export setting editor's read-only folder field opens
 * the folder chooser with it.
 *
 * Thread: GUI thread only.
 */
#ifndef TARNLINEEDIT_H
#define TARNLINEEDIT_H

#include <QLineEdit>

class TarnLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit TarnLineEdit(QWidget* parent = nullptr);
    ~TarnLineEdit() override;

signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

#endif // TARNLINEEDIT_H
