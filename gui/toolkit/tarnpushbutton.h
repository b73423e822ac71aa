/*
 * TarnPushButton: the client's own button, a QFrame that paints nothing itself. It shows
 * one exchangeable content widget, keeps an id and a title for its owner and publishes
 * its `pressed` and `checked` states as properties, re-polishing after each change so
 * that style sheets give the states their look.
 *
 * Input: every mouse release the button receives ends with clicked(), also outside the
 * button (implicit grab); a checkable button toggles at the press, so receivers of
 * clicked() already read the new state. No keyboard focus, no keyboard activation.
 * Subclasses show the id or title by overriding updateUiComponents(), which setId() and
 * setTitle() call on every call.
 *
 * Life cycle: the content widget is a child, deleted when replaced and with the button.
 * Thread: GUI thread.
 */
#ifndef TARNPUSHBUTTON_H
#define TARNPUSHBUTTON_H

#include "gui/application/tarngui_global.h"

#include <QFrame>
#include <QString>

class QVBoxLayout;

class TARNGUI_EXPORT TarnPushButton : public QFrame
{
    Q_OBJECT
    Q_PROPERTY(bool pressed READ pressed WRITE setPressed)
    Q_PROPERTY(bool checked READ checked WRITE setChecked)
    Q_PROPERTY(int id READ id WRITE setId)
    Q_PROPERTY(QString title READ title WRITE setTitle)

public:
    explicit TarnPushButton(QWidget* parent = nullptr);
    ~TarnPushButton() override;

    int id() const { return _iId; }
    void setId(int id);
    QString title() const { return _strTitle; }
    void setTitle(const QString& title);
    bool pressed() const { return _bPressed; }
    void setPressed(bool pressed);
    bool checked() const { return _bChecked; }
    void setChecked(bool checked);
    bool checkable() const { return _bCheckable; }
    void setCheckable(bool checkable) { _bCheckable = checkable; }

    QWidget* contentWidget() const { return _pContentWidget; }
    // Takes a new widget (not null, not the current one, which is deleted).
    void setContentWidget(QWidget* widget);

    virtual void updateUiComponents();

signals:
    void clicked();
    void toggled(bool toggle);
    void toggled(int id, bool toggle);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void repolish();

    int _iId = -1;
    QString _strTitle;
    bool _bPressed = false;
    bool _bChecked = false;
    bool _bCheckable = false;
    QVBoxLayout* _pLayout;
    QWidget* _pContentWidget = nullptr;
};

#endif // TARNPUSHBUTTON_H
