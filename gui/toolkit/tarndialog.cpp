#include "gui/toolkit/tarndialog.h"

#include "ui_tarndialog.h"

#include <QIcon>
#include <QMouseEvent>

namespace {

// Every live dialog, oldest first, for the host program's instances() and rejectAll().
QList<TarnDialog*>& liveDialogs()
{
    static QList<TarnDialog*> dialogs;
    return dialogs;
}

} // namespace

TarnDialog::TarnDialog(const QPoint& targetPoint, TarnDialog::TargetPosition targetPosition,
                       TarnDialog* parentDialog)
    : QDialog(nullptr)
    , _ui(new Ui::Dialog)
    , _pParentDialog(parentDialog)
    , _targetPoint(targetPoint)
    , _iTargetPosition(int(targetPosition))
{
    _ui->setupUi(this);
    // The form's size is where the dialog starts; unless a caller sizes it, it opens at the
    // size its content asks for (QWidget::setVisible adjusts a window never resized).
    setAttribute(Qt::WA_Resized, false);
    if (_pParentDialog) {
        _pParentDialog->setChildDialog(this);
    } else {
        setModal(true);
        setWindowModality(Qt::ApplicationModal);
    }
    setAttribute(Qt::WA_MouseTracking);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    _ui->_pbtnOk->setDefault(true);

    _buttonGroup.addButton(_ui->_pbtnCancel, Cancel);
    _buttonGroup.addButton(_ui->_pbtnYes, Yes);
    _buttonGroup.addButton(_ui->_pbtnNo, No);
    _buttonGroup.addButton(_ui->_pbtnOk, Ok);
    _buttonGroup.addButton(_ui->_pbtnRemove, Remove);
    connect(&_buttonGroup, &QButtonGroup::idClicked, this, &TarnDialog::acceptButtonClicked);

    _ui->_pbtnClose->setIcon(QIcon(QStringLiteral(":/icons/close")));
    connect(_ui->_pbtnClose, &QToolButton::clicked, this, &TarnDialog::reject);

    _ui->_pbtnCancel->hide();
    _ui->_pbtnYes->hide();
    _ui->_pbtnNo->hide();
    _ui->_pbtnRemove->hide();

    // The window has no frame: the title shows only where the platform lists windows.
    setWindowTitle(tr("Qualon"));
    liveDialogs().append(this);
}

TarnDialog::~TarnDialog()
{
    liveDialogs().removeOne(this);
    // Child dialogs die with the stack below, after this part of the object is gone: they
    // must not tell it.
    QStackedWidget* stack = _ui->_pStackedWidget;
    for (int i = 1; i < stack->count(); ++i)
        disconnect(stack->widget(i), &QObject::destroyed, this, &TarnDialog::removeChild);
    delete _ui;
}

void TarnDialog::setTitle(const QString& title)
{
    _ui->_plblTitle->setText(title);
}

QString TarnDialog::title() const
{
    return _ui->_plblTitle->text();
}

QAbstractButton* TarnDialog::rowButton(int id) const
{
    return _buttonGroup.button(id);
}

void TarnDialog::setButtonVisible(TarnDialog::Result button, bool visible)
{
    if (QAbstractButton* target = rowButton(button))
        target->setVisible(visible);
}

void TarnDialog::setButtonText(TarnDialog::Result button, const QString& text)
{
    if (QAbstractButton* target = rowButton(button))
        target->setText(text);
}

void TarnDialog::setButtonsVisible(bool visible)
{
    _ui->_pButtonFrame->setVisible(visible);
}

void TarnDialog::setDialogContent(QWidget* content)
{
    delete _ui->_pContentWidget;
    _ui->_pContentWidget = content;
    if (content) {
        _ui->_pContentLayout->addWidget(content);
        content->setObjectName(QStringLiteral("contentWidget"));
    }
}

QWidget* TarnDialog::dialogContent() const
{
    return _ui->_pContentWidget;
}

void TarnDialog::setChildDialog(TarnDialog* child)
{
    _ui->_pStackedWidget->addWidget(child);
    _ui->_pStackedWidget->setCurrentWidget(child);
    connect(child, &QObject::destroyed, this, &TarnDialog::removeChild);
}

QList<TarnDialog*> TarnDialog::instances()
{
    return liveDialogs();
}

bool TarnDialog::rejectAll()
{
    if (liveDialogs().isEmpty())
        return true;
    // Newest first, reading the list afresh: a rejection may destroy dialogs on the way.
    for (int i = liveDialogs().size() - 1; i >= 0; --i) {
        if (i < liveDialogs().size())
            liveDialogs().at(i)->reject();
    }
    return false;
}

void TarnDialog::reject()
{
    _iResult = Cancel;
    QDialog::reject();
}

void TarnDialog::setAcceptState(bool enabled)
{
    _ui->_pbtnOk->setEnabled(enabled);
    _ui->_pbtnYes->setEnabled(enabled);
    _ui->_pbtnNo->setEnabled(enabled);
}

void TarnDialog::acceptButtonClicked(int id)
{
    _iResult = id;
    accept();
}

void TarnDialog::removeChild(QObject* child)
{
    QStackedWidget* stack = _ui->_pStackedWidget;
    if (stack->count() < 2)
        return;
    // The object is being destroyed: only its address may be used to find its page.
    for (int i = stack->count() - 1; i > 0; --i) {
        if (static_cast<QObject*>(stack->widget(i)) == child) {
            stack->removeWidget(stack->widget(i));
            return;
        }
    }
}

void TarnDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QRect titleBar(QPoint(0, 0), _ui->_pDialogTitleFrame->size());
    if (!titleBar.contains(event->position().toPoint()))
        return;
    _bDragging = true;
    const QPoint titleTopLeft = mapToGlobal(_ui->_pDialogTitleFrame->pos());
    _dragOffset = event->globalPosition().toPoint() - titleTopLeft;
}

void TarnDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (!_bDragging)
        return;
    const QPoint topLeft = event->globalPosition().toPoint() - _dragOffset;
    if (_pParentDialog)
        _pParentDialog->move(topLeft);
    else
        move(topLeft);
}

void TarnDialog::mouseReleaseEvent(QMouseEvent* event)
{
    Q_UNUSED(event)
    _bDragging = false;
}

void TarnDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (_targetPoint.isNull() || _pParentDialog)
        return;
    const int position = _iTargetPosition;
    if (position < TopLeft || position > Center) {
        _targetPoint = QPoint();
        return;
    }
    const int w = width();
    const int h = height();
    int x = _targetPoint.x();
    int y = _targetPoint.y();
    switch (static_cast<TargetPosition>(position)) {
    case TopLeft:
        break;
    case TopCenter:
        x -= w / 2;
        break;
    case TopRight:
        x -= w;
        break;
    case BottomLeft:
        y -= h;
        break;
    case BottomCenter:
        x -= w / 2;
        y -= h;
        break;
    case BottomRight:
        x -= w;
        y -= h;
        break;
    case Center:
        x -= w / 2;
        y -= h / 2;
        break;
    }
    move(x, y);
    // Placed once: later resizes by the content leave the dialog where it is.
    _targetPoint = QPoint();
}
